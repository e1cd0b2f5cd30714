/*
 * Pairs a thumbnail with its time and describes both as text, such as "<picture 80 x 45> - 12".
 */
#include "SlideModel.h"

SlideModel::SlideModel(const QImage &image, platform::VideoTime time)
    : image(image)
    , time(time)
{ }

QString SlideModel::description() const
{
    const QString picture = image.isNull()
        ? QStringLiteral("<no picture>")
        : QStringLiteral("<picture %1 x %2>").arg(image.width()).arg(image.height());
    return QStringLiteral("%1 - %2").arg(picture).arg(time.wholeSeconds());
}
