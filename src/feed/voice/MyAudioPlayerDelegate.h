#pragma once

namespace platform {
class AudioPlayer;
}

// The receiver of a MyAudioPlayer's end-of-clip report. The player does not own it; a
// delegate that goes away takes itself out of every player first.
class MyAudioPlayerDelegate
{
public:
    virtual ~MyAudioPlayerDelegate();
    // The clip ended by itself, was stopped, or turned out unplayable after it started.
    // `player` is the platform player concerned (nullptr when there was none).
    virtual void audioPlayerDidFinish(platform::AudioPlayer *player) = 0;
};
