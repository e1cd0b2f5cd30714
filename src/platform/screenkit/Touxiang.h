#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainterPath;

// Head pictures set into the speech-bubble frame "bfxq_touxiang", and rounded pictures.
namespace Touxiang {

// The picture set into the frame: twice the frame's size, the picture rounded inside it.
QImage heCheng(const QImage &image);
// A w x h bitmap (each truncated) with the picture stretched over it, clipped to a rectangle
// whose corners are quarter ellipses of radius `radius`; 0 gives plain corners.
QImage createRoundedRectImage(const QImage &image, const QSizeF &size, int radius);
// Adds `rect` with corners that are quarter ellipses of the two oval sizes; a 0 oval size
// adds the plain rectangle.
void addRoundedRectToPath(QPainterPath &path, const QRectF &rect, qreal ovalWidth,
                          qreal ovalHeight);

} // namespace Touxiang
