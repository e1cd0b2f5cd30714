#pragma once

#include <QImage>
#include <QSizeF>

// Picture operations of the application's own image category. Pictures are QImages whose
// device pixel ratio is their scale, so deviceIndependentSize() is their size in points.
namespace QDV {

// A copy with every pixel changed by `type`, channels read as red, green, blue in that order:
// 1 grey ((77 R + 28 G + 151 B) >> 8), 2 sepia-like (R, G x 0.7, B x 0.4), 3 inverted,
// anything else unchanged. Alpha is left alone; size, scale and format are kept.
QImage grayscale(const QImage &image, int type);
// The picture stretched over a new one of `size` (scale 1).
QImage sizeIMg(const QImage &image, const QSizeF &size);
// The picture fitted into `size` (scale 1), proportions kept, centred on the longer leftover.
QImage imageByScalingToSize(const QImage &image, const QSizeF &size);
// The same fitting by the picture's pixel size, offsets truncated to whole numbers.
QImage scaleToSize(const QImage &image, const QSizeF &size);

} // namespace QDV
