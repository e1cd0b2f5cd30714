/*
 * Redraws a picture at its device-independent size and lays one even coat of black over it.
 */
#include "Blur.h"

#include <QPainter>
#include <QtMath>

namespace Blur {

QImage blurredImage(const QImage &image, double amount)
{
    const QSizeF size = image.deviceIndependentSize();
    QImage result(qMax(1, qCeil(size.width())), qMax(1, qCeil(size.height())),
                  QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(1.0);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF all(QPointF(0, 0), size);
    painter.drawImage(all, image);
    QColor black(Qt::black);
    // An amount of 5 gives alpha 0.5; 10 or more is capped at solid black, and negatives leave the
    // picture unchanged.
    black.setAlphaF(float(qBound(0.0, amount / 10.0, 1.0)));
    painter.fillRect(all, black);
    return result;
}

} // namespace Blur
