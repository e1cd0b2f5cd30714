#include "RoundClip.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

namespace platform::RoundClip {

void clip(QPainter &painter, const QPainterPath &shape)
{
    // The raster engine keeps how much of each pixel an antialiased clip covers.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
}

namespace {

int rastered = 0;

QRegion rasterCoverage(const QPainterPath &shape)
{
    ++rastered;
    const QRect area = shape.boundingRect().toAlignedRect();
    if (area.isEmpty())
        return {};
    QImage covered(area.size(), QImage::Format_Alpha8);
    covered.fill(0);
    {
        QPainter painter(&covered);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-area.topLeft());
        painter.fillPath(shape, Qt::black);
    }
    // One rectangle a run of touched pixels, row by row: the banded order a region keeps.
    std::vector<QRect> runs;
    const int width = covered.width();
    for (int y = 0; y < covered.height(); ++y) {
        const uchar *line = covered.constScanLine(y);
        int x = 0;
        while (x < width) {
            while (x < width && line[x] == 0)
                ++x;
            const int start = x;
            while (x < width && line[x] != 0)
                ++x;
            if (x > start)
                runs.emplace_back(area.x() + start, area.y() + y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
    return region;
}

} // namespace

QRegion coverage(const QPainterPath &shape)
{
    // Rows of a list give their rounded views the same few shapes over and over, and a cell
    // that is filled sets its frames again: rastering the outline each time cost a cell more
    // than laying out its text. Widgets live on the GUI thread, and so does this.
    struct Kept
    {
        QPainterPath shape;
        QRegion region;
    };
    static std::vector<Kept> kept;
    constexpr std::size_t keptMost = 32;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].shape == shape) {
            // The latest first, so that a list's few shapes stay found at once.
            std::rotate(kept.begin(), kept.begin() + i, kept.begin() + i + 1);
            return kept.front().region;
        }
    }
    QRegion region = rasterCoverage(shape);
    if (kept.size() == keptMost)
        kept.pop_back();
    kept.insert(kept.begin(), {shape, region});
    return region;
}

int coveragesRastered()
{
    return rastered;
}

} // namespace platform::RoundClip
