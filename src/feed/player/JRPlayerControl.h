#pragma once

#include <QMetaObject>
#include <QUrl>
#include <functional>

class QObject;

namespace platform {
class VideoBackend;
} // namespace platform

// What the control overlay may ask of the player view it controls: the media, play and
// pause, the overlay's auto-hide timer, and the player item's events. The player view
// implements it, so the overlay never needs the player view's class.
class JRPlayerControl
{
public:
    enum class ItemEvent { DidPlayToEndTime, PlaybackStalled, TimeJumped };

    virtual ~JRPlayerControl() = default;

    virtual platform::VideoBackend *player() const = 0;
    virtual platform::VideoBackend *playerItem() const = 0;
    virtual QUrl asset() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Starts and stops the auto-hide timer of the overlay.
    virtual void addTimer() = 0;
    virtual void removeTimer() = 0;
    // Calls `handler` at each `event` of the player's own item, while `receiver` lives.
    virtual QMetaObject::Connection observeItem(ItemEvent event, QObject *receiver,
                                                std::function<void()> handler)
        = 0;
};
