#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

// Writes animated GIF pictures for tests and benchmarks, so no picture file has to be kept
// or fetched. Colours are reduced to a fixed 6 x 6 x 6 cube, which keeps the pure colours
// used in tests exact.
class GifWriter
{
public:
    // `delayCs` is the delay the file asks for each frame (hundredths of a second); `loops` is
    // the loop count written in the file (0 = forever), or -1 to write none (play once).
    static QByteArray encode(const QList<QImage> &frames, int delayCs = 10, int loops = 0);

    // Frames of one solid colour each, `size` pixels square.
    static QList<QImage> solidFrames(const QList<QColor> &colours, int size = 16);
};
