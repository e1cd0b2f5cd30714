/*
 * Picks the maker of a new generator, an installed factory before the media module, and works out
 * the reduced size of its pictures.
 */
#include "ThumbnailGenerator.h"

#include "platform/media/MediaBackends.h"

#include <cmath>

namespace platform {

namespace {
ThumbnailGenerator::Factory &factorySlot()
{
    static ThumbnailGenerator::Factory factory;
    return factory;
}
} // namespace

ThumbnailGenerator *ThumbnailGenerator::create(const QUrl &asset, QObject *parent)
{
    if (const auto &factory = factorySlot())
        return factory(asset, parent);
    MediaBackends *backends = MediaBackends::qt();
    return backends ? backends->makeThumbnailGenerator(asset, parent) : nullptr;
}

void ThumbnailGenerator::setFactory(Factory factory)
{
    factorySlot() = std::move(factory);
}

ThumbnailGenerator::ThumbnailGenerator(const QUrl &asset, QObject *parent)
    : QObject(parent)
    , m_asset(asset)
{ }

ThumbnailGenerator::~ThumbnailGenerator() = default;

QSize ThumbnailGenerator::fittedSize(const QSize &source, const QSize &maximum)
{
    // A zero side would otherwise be a divisor below.
    if (source.isEmpty())
        return source;
    // Starting at 1 rules out enlarging, and the tighter side wins: 400x300 under 200x200 takes
    // min(0.5, 0.67) and becomes 200x150.
    double scale = 1.0;
    if (maximum.width() > 0)
        scale = std::min(scale, double(maximum.width()) / source.width());
    if (maximum.height() > 0)
        scale = std::min(scale, double(maximum.height()) / source.height());
    if (scale >= 1.0)
        return source;
    // Keeps at least one pixel per side: 1000x2 under 100x100 scales by 0.1, and the height of 0.2
    // would round to 0.
    return QSize(std::max(1, int(std::lround(source.width() * scale))),
                 std::max(1, int(std::lround(source.height() * scale))));
}

} // namespace platform
