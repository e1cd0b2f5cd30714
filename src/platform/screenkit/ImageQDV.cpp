/*
 * Recolours and resizes pictures in memory. grayscale() edits bytes in a fixed channel order and
 * then restores the input's format and scale. The other functions paint on a transparent canvas
 * from context() whose ratio is 1, so points and pixels coincide there. One of them stretches; the
 * two that fit use the smaller of the width and height factors and centre the result.
 */
#include "ImageQDV.h"

#include <QPainter>
#include <QtDebug>

namespace QDV {

namespace {

QImage context(const QSizeF &size)
{
    // Fractions are cut off, so 10.9 gives 10 pixels, and the minimum of 1 keeps the canvas valid
    // for a painter.
    QImage image(qMax(1, int(size.width())), qMax(1, int(size.height())),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage grayscale(const QImage &image, int type)
{
    if (image.isNull())
        return {};
    // Work on bytes in red, green, blue, alpha order whatever the picture's own layout.
    QImage pixels = image.convertToFormat(QImage::Format_RGBA8888);
    if (type == 1 || type == 2 || type == 3) {
        for (int y = 0; y < pixels.height(); ++y) {
            uchar *p = pixels.scanLine(y);
            for (int x = 0; x < pixels.width(); ++x, p += 4) {
                const uint r = p[0];
                const uint g = p[1];
                const uint b = p[2];
                if (type == 1) {
                    // The weights add up to 256, so white stays 255 after the shift and the sum
                    // cannot overflow a byte. Pure blue gives 151 * 255 >> 8 = 150.
                    const uchar grey = uchar((77 * r + 28 * g + 151 * b) >> 8);
                    p[0] = p[1] = p[2] = grey;
                } else if (type == 2) {
                    // The cast truncates: green 255 becomes 178 and blue 255 becomes 102.
                    p[1] = uchar(g * 0.7);
                    p[2] = uchar(b * 0.4);
                } else {
                    p[0] = uchar(255 - r);
                    p[1] = uchar(255 - g);
                    p[2] = uchar(255 - b);
                }
            }
        }
    }
    QImage result = pixels.convertToFormat(image.format());
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

QImage sizeIMg(const QImage &image, const QSizeF &size)
{
    QImage result = context(size);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    return result;
}

QImage imageByScalingToSize(const QImage &image, const QSizeF &size)
{
    // Also guards the divisions below, since a null picture has no width or height.
    if (image.isNull() || size.isEmpty()) {
        qDebug("could not scale image");
        return {};
    }
    QImage result = context(size);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF own = image.deviceIndependentSize();
    if (own == size) {
        painter.drawImage(QRectF(QPointF(0, 0), size), image);
        return result;
    }
    const qreal fx = size.width() / own.width();
    const qreal fy = size.height() / own.height();
    // A 200 x 100 picture into 100 x 100 has factors 0.5 and 1; 0.5 gives 100 x 50, and the origin
    // moves down by 25.
    const qreal f = qMin(fx, fy);
    const QSizeF scaled = own * f;
    QPointF origin(0, 0);
    if (fx > fy)
        origin.setX((size.width() - scaled.width()) / 2);
    else if (fy > fx)
        origin.setY((size.height() - scaled.height()) / 2);
    painter.drawImage(QRectF(origin, scaled), image);
    return result;
}

QImage scaleToSize(const QImage &image, const QSizeF &size)
{
    QImage result = context(size);
    if (image.isNull())
        return result;
    const float w = float(size.width());
    const float h = float(size.height());
    const float pw = float(image.width());
    const float ph = float(image.height());
    // Pixel counts are used, so the picture's own scale has no effect. 300 x 200 into 100 x 75
    // takes 1/3, leaving 8.33 in height and an offset of 4.
    const float f = qMin(h / ph, w / pw);
    const int x = int((w - pw * f) / 2);
    const int y = int((h - ph * f) / 2);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(x, y, pw * f, ph * f), image);
    return result;
}

} // namespace QDV
