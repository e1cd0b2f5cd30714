#pragma once

#include <QImage>
#include <QSize>

class QVideoFrame;

namespace platform {

// Turns a decoded frame into a picture of the size it will be shown at, in one pass: planar
// and semi-planar YUV frames are converted and scaled down together, reading only the
// samples the smaller picture needs; other formats go through Qt's own conversion.
class VideoFrameConverter
{
public:
    // A picture of `frame` fitted into `maximum` (keeping its shape, never enlarged; an
    // empty or invalid maximum keeps the frame's size). Null when the frame cannot be read.
    static QImage toImage(const QVideoFrame &frame, const QSize &maximum);
};

} // namespace platform
