#pragma once

#include <QString>

namespace testclips {

// Why real clips cannot be played here (no ffmpeg, no H.264 or AAC decoder), or empty.
QString unavailableReason();

// A short H.264 clip (with AAC sound when `withSound`) made with ffmpeg's test sources, kept
// for the rest of the process; empty when it could not be made.
QString makeClip(int seconds, int width, int height, int fps, bool withSound = true);

} // namespace testclips
