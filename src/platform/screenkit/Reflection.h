#pragma once

#include <QImage>

// Mirrored pictures. The alpha and height arguments are taken and, as the application has
// them, change nothing.
namespace Reflection {

// The picture mirrored left to right at its size in whole pixels.
QImage reflectionRotatedWithAlpha(const QImage &image, float alpha);
QImage reflectionWithAlpha(const QImage &image, float alpha);
// The picture upside down, fading from opaque at the top row to clear at the bottom row;
// no picture when it is less than one point high.
QImage reflectionWithHeight(const QImage &image, int height);

} // namespace Reflection
