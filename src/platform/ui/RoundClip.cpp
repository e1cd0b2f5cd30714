#include "RoundClip.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace platform::RoundClip {

void clip(QPainter &painter, const QPainterPath &shape)
{
    // The raster engine keeps how much of each pixel an antialiased clip covers.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
}

QRegion coverage(const QPainterPath &shape)
{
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

} // namespace platform::RoundClip
