#pragma once

#include <QString>

namespace platform {
class AudioPlayer;
} // namespace platform

// The receiver of the end of playback of a PlayViewController.
class PlayViewControllerDelegate
{
public:
    virtual ~PlayViewControllerDelegate() = default;
    // An item ended; progress and duration in seconds.
    virtual void audioPlayerStopByItemId(const QString &itemId, double progress, double duration)
        = 0;
    virtual void audioPlayerDidFinishPlaying(platform::AudioPlayer *player, bool successfully) = 0;
};
