/*
 * Produces the RGB pictures that the pipeline worker puts into its frame slot. A target size is
 * settled first; planar and semi-planar frames are then mapped, their planes located, and each
 * target pixel is computed from source samples by integer arithmetic. Other pixel formats leave
 * early through Qt and are scaled afterwards. No state is kept between calls, and a null result
 * makes the worker keep the picture it already had.
 */
#include "VideoFrameConverter.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Fixed-point (x 1024) YUV to RGB coefficients: luma gain, then Cr to red, Cb and Cr to
// green, Cb to blue.
struct Coefficients
{
    int y, rv, gu, gv, bu;
    int yOffset;
};

Coefficients coefficientsFor(const QVideoFrameFormat &format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const bool bt709 = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
    if (full)
        return bt709 ? Coefficients {1024, 1613, 192, 479, 1900, 0}
                     : Coefficients {1024, 1436, 352, 731, 1815, 0};
    return bt709 ? Coefficients {1192, 1836, 218, 546, 2163, 16}
                 : Coefficients {1192, 1634, 401, 833, 2066, 16};
}

inline uint pack(int y, int u, int v, const Coefficients &c)
{
    // Expects u and v already centred on zero. Adding 512 rounds to nearest before the shift; the
    // clamp stops an out-of-range channel from spilling into its neighbour's bits.
    const int l = (y - c.yOffset) * c.y;
    const int r = (l + c.rv * v + 512) >> 10;
    const int g = (l - c.gu * u - c.gv * v + 512) >> 10;
    const int b = (l + c.bu * u + 512) >> 10;
    return 0xff000000u | (uint(std::clamp(r, 0, 255)) << 16) | (uint(std::clamp(g, 0, 255)) << 8)
        | uint(std::clamp(b, 0, 255));
}

QSize fitted(const QSize &source, const QSize &maximum)
{
    if (!maximum.isValid() || maximum.isEmpty()
        || (source.width() <= maximum.width() && source.height() <= maximum.height()))
        return source;
    // 1920x1080 into 640x640 gives 640x360. A very flat source, such as 4000x2 into 100x100, would
    // round to height 0, which the scale factors later divide by.
    QSize size = source.scaled(maximum, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(1, 1));
}

} // namespace

QImage VideoFrameConverter::toImage(const QVideoFrame &input, const QSize &maximum)
{
    if (!input.isValid())
        return {};
    const QVideoFrameFormat::PixelFormat pf = input.pixelFormat();
    const bool planar
        = pf == QVideoFrameFormat::Format_YUV420P || pf == QVideoFrameFormat::Format_YV12;
    const bool semiPlanar
        = pf == QVideoFrameFormat::Format_NV12 || pf == QVideoFrameFormat::Format_NV21;
    const QSize source = input.size();
    const QSize target = fitted(source, maximum);
    if (!planar && !semiPlanar) {
        QImage image = input.toImage();
        if (!image.isNull() && image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    // Mapping needs a non-const frame, hence the copy. Once mapped, every way out has to unmap.
    QVideoFrame frame(input);
    if (!frame.map(QVideoFrame::ReadOnly))
        return {};
    const int sw = source.width();
    const int sh = source.height();
    const uchar *yPlane = frame.bits(0);
    const int yStride = frame.bytesPerLine(0);
    const uchar *uPlane = nullptr;
    const uchar *vPlane = nullptr;
    int cStride = frame.bytesPerLine(1);
    int cStep = 1;
    if (planar) {
        // YV12 stores V before U, so the plane numbers swap; both planes are walked with plane 1's
        // stride.
        uPlane = frame.bits(pf == QVideoFrameFormat::Format_YUV420P ? 1 : 2);
        vPlane = frame.bits(pf == QVideoFrameFormat::Format_YUV420P ? 2 : 1);
    } else {
        const uchar *uv = frame.bits(1);
        uPlane = pf == QVideoFrameFormat::Format_NV12 ? uv : uv + 1;
        vPlane = pf == QVideoFrameFormat::Format_NV12 ? uv + 1 : uv;
        cStep = 2;
    }
    if (!yPlane || !uPlane || !vPlane) {
        frame.unmap();
        return {};
    }
    const Coefficients c = coefficientsFor(frame.surfaceFormat());
    const int tw = target.width();
    const int th = target.height();
    QImage image(target, QImage::Format_RGB32);
    const double fx = double(sw) / tw;
    const double fy = double(sh) / th;
    // Shrinking by more than half a size averages four luma samples per pixel, which keeps
    // fine detail from breaking up; otherwise one sample is enough.
    const bool average = fx >= 1.5 || fy >= 1.5;
    std::vector<int> x0(static_cast<size_t>(tw));
    std::vector<int> x1(static_cast<size_t>(tw));
    for (int x = 0; x < tw; ++x) {
        // At 1920 to 640 (fx = 3), pixel 1 samples columns 3 and 5. Unscaled, each pixel maps to
        // its own column.
        x0[size_t(x)] = std::min(sw - 1, int((x + (average ? 0.25 : 0.5)) * fx));
        x1[size_t(x)] = std::min(sw - 1, int((x + 0.75) * fx));
    }
    for (int y = 0; y < th; ++y) {
        const int ya = std::min(sh - 1, int((y + (average ? 0.25 : 0.5)) * fy));
        const int yb = std::min(sh - 1, int((y + 0.75) * fy));
        const int yc = std::min(sh - 1, int((y + 0.5) * fy)) / 2;
        const uchar *rowA = yPlane + qsizetype(ya) * yStride;
        const uchar *rowB = yPlane + qsizetype(yb) * yStride;
        const uchar *uRow = uPlane + qsizetype(yc) * cStride;
        const uchar *vRow = vPlane + qsizetype(yc) * cStride;
        auto *out = reinterpret_cast<uint *>(image.scanLine(y));
        for (int x = 0; x < tw; ++x) {
            const int a = x0[size_t(x)];
            int luma;
            if (average) {
                const int b = x1[size_t(x)];
                luma = (rowA[a] + rowA[b] + rowB[a] + rowB[b] + 2) >> 2;
            } else {
                luma = rowA[a];
            }
            // Chroma has half the luma resolution. Halving before multiplying by the step lands on
            // the start of a pair: columns 3 and 5 give 4 / 2 * 2 = 4 in NV12.
            const int cx = (average ? (a + x1[size_t(x)]) / 2 : a) / 2 * cStep;
            out[x] = pack(luma, int(uRow[cx]) - 128, int(vRow[cx]) - 128, c);
        }
    }
    frame.unmap();
    return image;
}

} // namespace platform
