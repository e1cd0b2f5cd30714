#pragma once

#include <QList>
#include <QString>

namespace testclips {

// Why real clips cannot be played here (no ffmpeg, no H.264 or AAC decoder), or empty.
QString unavailableReason();

// A short H.264 clip (with AAC sound when `withSound`) made with ffmpeg's test sources, a
// keyframe every `keyframeSeconds`, kept for the rest of the process; empty when it could not
// be made.
QString makeClip(int seconds, int width, int height, int fps, bool withSound = true,
                 int keyframeSeconds = 1);

// The same clip of 320 × 240 at 25 pictures a second, with its index first, as servers keep
// videos for streaming: a player reads it from the start on one connection and plays what has
// come before the rest. Empty when it could not be made.
QString makeStreamingClip(int seconds, int keyframeSeconds = 1);

// Points the process's sound output at a loopback port that refuses connections, as where no
// sound server answers (a container, a remote desktop): the audio output cannot open.
void refuseSoundServer();

// Loads the media backend in this process, untimed: a player plays a short local clip to its
// first picture, which loads the backend's plugins, its decoders and its sinks. The first load
// of a process takes seconds on a busy machine; a test calls this before any wait it bounds,
// so that no bound includes it. The backend's plugin registry must already be there (the
// suite's setup step makes it): returns why the load failed, or empty (also where clips
// cannot be played here, which the tests skip on their own).
QString loadBackend();

} // namespace testclips

// In a test's initTestCase: loadBackend(), failing the test with its reason.
#define TESTCLIPS_LOAD_BACKEND()                                                                   \
    do {                                                                                           \
        const QString loadFailure = testclips::loadBackend();                                      \
        QVERIFY2(loadFailure.isEmpty(), qPrintable(loadFailure));                                  \
    } while (false)

// Skips the test where clips cannot be played here.
#define TESTCLIPS_SKIP_IF_UNAVAILABLE()                                                            \
    do {                                                                                           \
        if (const QString why = testclips::unavailableReason(); !why.isEmpty())                    \
            QSKIP(qPrintable(why));                                                                \
    } while (false)

namespace testclips {

// Whether a video that stopped getting data said it waits (or showed its spinner) `gapMs`
// after its last picture reached the GUI thread, as its watch has it, however busy the
// machine: once the pictures had stopped for a good part of the watch's time (the last one
// reaches the GUI thread a while after the decoder gave it), and long before the data-wait
// limit. The delay itself is the player benchmark's.
bool waitSaidInTime(qint64 gapMs);

// Whether the pictures shown from `index` on go on from the one before it, as the user sees
// it whatever the machine drops: none goes back before it (a reload from the start would),
// none steps forward by more than the data watch (a video that skips the seconds its clock ran
// on would), and they keep their order. A loaded machine drops late pictures anywhere in a
// clip, so neither the first one's distance nor a count of pictures in a time says anything.
bool goesOnFrom(const QList<qint64> &pictures, qsizetype index);

} // namespace testclips
