#pragma once

#include <QColor>
#include <QImage>

// Pictures made from colours (the application's colour category of pictures).
namespace Color {

// A 1 x 1 picture (scale 1) filled with the colour.
QImage imageWithColor(const QColor &color);
// The colour where the picture has ink, with the picture multiplied over it (scale 1).
QImage tintImage(const QImage &image, const QColor &color);
// imageTintedWithColor(color, 0).
QImage imageTintedWithColor(const QImage &image, const QColor &color);
// No (invalid) colour: the picture itself. Else the colour kept only where the picture has
// ink, and the picture drawn over it again at `fraction` when above 0 (screen scale).
QImage imageTintedWithColor(const QImage &image, const QColor &color, double fraction);
// A 320 x 44 picture with a linear gradient from (0, 0) to (320, 44), padded beyond.
QImage imageWithMusicGradient(const QColor &start, const QColor &end);

} // namespace Color

// The second category that declares the one-pixel picture; it is the same operation.
namespace ImageWithColor {
inline QImage imageWithColor(const QColor &color)
{
    return Color::imageWithColor(color);
}
} // namespace ImageWithColor
