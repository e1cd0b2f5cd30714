/*
 * Finds a picture by name among the program's resources and keeps it for later calls. A drawing is
 * preferred and rendered at the screen's scale; only when there is none are pixel files tried.
 * Both ways the image carries a pixel ratio, so callers can lay it out in points.
 */
#include "ImageNamed.h"

#include "Screen.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace platform {

namespace {

QImage render(const QString &name)
{
    const qreal scale = Screen::scale();
    const QString base = ":/images/" + name;
    // A name given with ".png" or "@2x.png", as the phone allows, still finds the drawing of
    // that name: a drawing has no pixel density of its own.
    QString stem = base.endsWith(".png") ? base.chopped(4) : base;
    if (stem.endsWith("@2x"))
        stem.chop(3);
    QString svgPath = stem.endsWith(".svg") ? stem : stem + ".svg";
    if (QFile::exists(svgPath)) {
        QSvgRenderer svg(svgPath);
        if (!svg.isValid())
            return {};
        QSizeF points = svg.defaultSize();
        if (points.isEmpty())
            points = svg.viewBoxF().size();
        QImage image = makeImage(points, scale);
        QPainter painter(&image);
        svg.render(&painter, QRectF(QPointF(0, 0), points));
        return image;
    }
    // The name as given comes first, so one with its ending is found without adding another; a
    // file that does not decode lets the next one try.
    for (const QString &path : {base, base + ".png", base + "@2x.png"}) {
        if (!QFile::exists(path))
            continue;
        QImage image(path);
        if (image.isNull())
            continue;
        image.setDevicePixelRatio(path.endsWith("@2x.png") ? 2.0 : 1.0);
        return image;
    }
    return {};
}

} // namespace

QImage makeImage(const QSizeF &size, qreal scale)
{
    if (scale <= 0)
        scale = Screen::scale();
    // Rounded up so no part is cut off: 10.3 points at scale 2 need 21 pixels. At least one pixel
    // each way keeps the image paintable.
    QImage image(qMax(1, qCeil(size.width() * scale)), qMax(1, qCeil(size.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage's pixels are uninitialised until filled.
    image.fill(Qt::transparent);
    return image;
}

QImage imageNamed(const QString &name)
{
    static QHash<QString, QImage> loaded;
    if (name.isEmpty())
        return {};
    auto it = loaded.constFind(name);
    if (it != loaded.constEnd())
        return it.value();
    const QImage image = render(name);
    if (image.isNull()) {
#ifndef NDEBUG
        qWarning("imageNamed: no picture named \"%s\"", qPrintable(name));
#endif
        // Failures are not kept, so an unknown name is looked up again each time.
        return {};
    }
    loaded.insert(name, image);
    return image;
}

} // namespace platform
