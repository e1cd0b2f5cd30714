#pragma once

namespace platform {
class AudioPlayer;
}

// What a comment row is to the voice-clip player: the player tells the row that last took
// control when its clip ends (or stops, or could not be had), and the row shows its idle
// speaker icon again. The player does not own the row; a row that goes away takes itself
// out of the player first.
class TaviPlayViewControllerDelegate
{
public:
    virtual ~TaviPlayViewControllerDelegate();
    virtual void audioPlayerDidFinish(platform::AudioPlayer *player) = 0;
};
