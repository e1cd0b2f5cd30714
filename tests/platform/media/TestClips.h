#pragma once

#include <QString>

namespace testclips {

// Why real clips cannot be played here (no ffmpeg, no H.264 or AAC decoder), or empty.
QString unavailableReason();

// A short H.264 clip (with AAC sound when `withSound`) made with ffmpeg's test sources, kept
// for the rest of the process; empty when it could not be made.
QString makeClip(int seconds, int width, int height, int fps, bool withSound = true);

// The same clip of 320 × 240 at 25 pictures a second, with its index first, as servers keep
// videos for streaming: a player reads it from the start on one connection and plays what has
// come before the rest. Empty when it could not be made.
QString makeStreamingClip(int seconds);

// Points the process's sound output at a loopback port that refuses connections, as where no
// sound server answers (a container, a remote desktop): the audio output cannot open.
void refuseSoundServer();

} // namespace testclips
