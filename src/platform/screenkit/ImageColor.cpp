/*
 * Paints small pictures from colours and recolours existing ones through QPainter's composition
 * modes. Both tinting functions lay down solid colour first and then use the picture's alpha as a
 * mask; they differ in what goes over the colour and in the pixel density of the result. The fill
 * has to come before the mask, since the mask works on what is already painted.
 */
#include "ImageColor.h"

#include "platform/ui/Screen.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

namespace Color {

QImage imageWithColor(const QColor &color)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(color.isValid() ? color : QColor(Qt::transparent));
    return image;
}

QImage tintImage(const QImage &image, const QColor &color)
{
    const QSizeF size = image.deviceIndependentSize();
    // Rounded up so that a fractional size keeps its last row and column: 10.5 points become 11
    // pixels. The minimum of 1 gives a null input a valid transparent pixel.
    QImage result(qMax(1, qCeil(size.width())), qMax(1, qCeil(size.height())),
                  QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(1.0);
    result.fill(Qt::transparent);
    if (image.isNull())
        return result;
    QPainter painter(&result);
    const QRectF all(QPointF(0, 0), size);
    painter.fillRect(all, color);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(all, image);
    // For opaque pixels, white leaves the tint as it is and black turns it black.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(all, image);
    return result;
}

QImage imageTintedWithColor(const QImage &image, const QColor &color)
{
    return imageTintedWithColor(image, color, 0.0);
}

QImage imageTintedWithColor(const QImage &image, const QColor &color, double fraction)
{
    if (!color.isValid())
        return image;
    const qreal scale = platform::Screen::scale() > 0 ? platform::Screen::scale() : 1.0;
    const QSizeF size = image.deviceIndependentSize();
    // At scale 2, 10.5 x 20 points need 21 x 40 pixels.
    QImage result(qMax(1, qCeil(size.width() * scale)), qMax(1, qCeil(size.height() * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(scale);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const QRectF all(QPointF(0, 0), size);
    painter.fillRect(all, color);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(all, image);
    if (fraction > 0) {
        // SourceAtop leaves the masked alpha unchanged, so the shape stays the same whatever the
        // fraction.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.setOpacity(fraction);
        painter.drawImage(all, image);
    }
    return result;
}

QImage imageWithMusicGradient(const QColor &start, const QColor &end)
{
    QImage result(320, 44, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(1.0);
    result.fill(Qt::transparent);
    QLinearGradient gradient(QPointF(0, 0), QPointF(320, 44));
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    gradient.setSpread(QGradient::PadSpread);
    QPainter painter(&result);
    painter.fillRect(result.rect(), gradient);
    return result;
}

} // namespace Color
