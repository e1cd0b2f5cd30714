/*
 * Composes pictures on transparent bitmaps whose device pixel ratio is 1, so that drawing
 * coordinates are pixels. The framed head picture is made by stretching the source to a fixed
 * size, rounding it through the clipped drawing used for plain rounded pictures, and painting the
 * frame over it. Sizes that come to nothing yield a null picture.
 */
#include "Touxiang.h"

#include "ImageQDV.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/RoundClip.h"

#include <QPainter>
#include <QPainterPath>

namespace Touxiang {

void addRoundedRectToPath(QPainterPath &path, const QRectF &rect, qreal ovalWidth, qreal ovalHeight)
{
    if (ovalWidth == 0 || ovalHeight == 0) {
        path.addRect(rect);
        return;
    }
    // Corners of radius ovalWidth across and ovalHeight down, as arcs of radius 1 in a space
    // scaled by the oval sizes.
    const qreal rx = qMin(ovalWidth, rect.width() / 2);
    // Each radius stops at half its side so that opposite corners meet without overlapping: 12 on
    // a rectangle 20 high becomes 10.
    const qreal ry = qMin(ovalHeight, rect.height() / 2);
    path.addRoundedRect(rect, rx, ry);
}

QImage createRoundedRectImage(const QImage &image, const QSizeF &size, int radius)
{
    const int w = int(size.width());
    const int h = int(size.height());
    // Checked after truncation, so a side of 0.9 counts as 0; a painter cannot work on a null
    // picture.
    if (w <= 0 || h <= 0)
        return {};
    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(1.0);
    // A new QImage holds uninitialised pixels, and those outside the rounded clip are not painted
    // later.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    addRoundedRectToPath(clip, QRectF(0, 0, w, h), radius, radius);
    // The clip affects only what is drawn after it, so it must come before the picture.
    platform::RoundClip::clip(painter, clip);
    painter.drawImage(QRectF(0, 0, w, h), image);
    return result;
}

QImage heCheng(const QImage &image)
{
    const QImage frame = platform::imageNamed(QStringLiteral("bfxq_touxiang"));
    const QSizeF frameSize = frame.deviceIndependentSize();
    const qreal W = 2 * frameSize.width();
    const qreal H = 2 * frameSize.height();
    // A frame picture that failed to load has size 0 and ends here.
    if (W <= 0 || H <= 0)
        return {};
    QImage result(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(1.0);
    result.fill(Qt::transparent);
    const QImage stretched = QDV::sizeIMg(image, QSizeF(84, 54));
    // The radius applies at the source picture's own size and is scaled with it afterwards: a
    // picture 48 wide drawn 96 wide shows corners 24 across.
    const QImage rounded = createRoundedRectImage(stretched, image.deviceIndependentSize(), 12);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is 3 at the left, top and right but 11 at the bottom, since 3 + (H - 14) = H - 11.
    if (!rounded.isNull())
        painter.drawImage(QRectF(3, 3, W - 6, H - 14), rounded);
    // Drawn last, so the frame covers the picture's edges wherever it is opaque.
    painter.drawImage(QRectF(0, 0, W, H), frame);
    painter.end();
    return result.copy(0, 0, int(W), int(H));
}

} // namespace Touxiang
