/*
 * Holds what the video backends share: choosing the implementation, combining the volumes and
 * announcing changes of the waiting flag. A change of either the player's or the application's
 * volume ends in the subclass's applyVolume().
 */
#include "VideoBackend.h"

#include "platform/media/ApplicationVolume.h"
#include "platform/media/MediaBackends.h"
#include "platform/media/VideoBackendFake.h"

#include <QtMath>

namespace platform {

namespace {
VideoBackend::Factory &factorySlot()
{
    static VideoBackend::Factory factory;
    return factory;
}
} // namespace

VideoBackend *VideoBackend::create(QObject *parent)
{
    if (const auto &factory = factorySlot())
        return factory(parent);
    if (MediaBackends *backends = MediaBackends::qt())
        return backends->makeVideoBackend(parent);
    // Without the module nothing plays: a backend that fails each load, once its owner
    // listens.
    auto *failing = new VideoBackendFake(parent);
    failing->failEveryLoad(QStringLiteral("the media module is missing"));
    return failing;
}

void VideoBackend::setFactory(Factory factory)
{
    factorySlot() = std::move(factory);
}

VideoBackend::VideoBackend(QObject *parent)
    : QObject(parent)
{
    // Only connected here, not applied: applyVolume() is pure virtual and has no implementation to
    // call until the subclass is constructed. Using this as context ends the connection with the
    // object.
    connect(&ApplicationVolume::share(), &ApplicationVolume::volumeChanged, this,
            [this] { reapplyVolume(); });
}

VideoBackend::~VideoBackend() = default;

void VideoBackend::setVolume(float volume)
{
    // NaN has no order, so clamping cannot be relied on to remove it; the previous volume stays.
    if (qIsNaN(volume))
        return;
    m_volume = qBound(0.0f, volume, 1.0f);
    reapplyVolume();
}

void VideoBackend::setWaitingForData(bool waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    Q_EMIT waitingForDataChanged();
}

float VideoBackend::effectiveVolume() const
{
    // A player at 0.5 under an application volume of 0.5 is heard at 0.25.
    return m_volume * ApplicationVolume::share().volume();
}

} // namespace platform
