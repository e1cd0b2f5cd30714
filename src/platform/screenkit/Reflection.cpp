/*
 * Makes mirrored copies of a picture and leaves the original as it is; a null picture gives a null
 * result.
 */
#include "Reflection.h"

#include <QLinearGradient>
#include <QPainter>

namespace Reflection {

QImage reflectionRotatedWithAlpha(const QImage &image, float)
{
    if (image.isNull())
        return {};
    QImage result
        = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(true, false);
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

QImage reflectionWithAlpha(const QImage &image, float alpha)
{
    return reflectionRotatedWithAlpha(image, alpha);
}

QImage reflectionWithHeight(const QImage &image, int)
{
    // The size is taken in points and the result has one pixel for each: 200 × 100 pixels at ratio
    // 2 become 100 × 50. Fractions are cut off, so a side under one point counts as 0.
    const QSizeF size = image.deviceIndependentSize();
    const int H = int(size.height());
    const int W = int(size.width());
    if (H == 0 || W == 0)
        return {};
    QImage result(W, H, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(1.0);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, W, H), image.mirrored(false, true));
    QLinearGradient ramp(QPointF(0, 0), QPointF(0, H));
    ramp.setColorAt(0, QColor(0, 0, 0, 255));
    ramp.setColorAt(1, QColor(0, 0, 0, 0));
    // DestinationIn keeps the colours already drawn and multiplies them by the ramp's alpha, so
    // its black never shows; halfway down about half the opacity is left.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(QRect(0, 0, W, H), ramp);
    return result;
}

} // namespace Reflection
