#pragma once

#include <QImage>

// The darkening the application calls blurring: nothing is blurred.
namespace Blur {

// The picture (scale 1, its size) with black at alpha amount / 10 (at most 1) over it.
QImage blurredImage(const QImage &image, double amount);

} // namespace Blur
