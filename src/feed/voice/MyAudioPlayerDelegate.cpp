/*
 * Makes a dying delegate clear itself from the live players.
 */
#include "MyAudioPlayerDelegate.h"

#include "MyAudioPlayer.h"

MyAudioPlayerDelegate::~MyAudioPlayerDelegate()
{
    MyAudioPlayer::delegateGone(this);
}
