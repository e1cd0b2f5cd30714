#pragma once

#include <QByteArray>
#include <QString>

// The prompt sound played when a push message arrives: a short two-note chime made by the
// application itself, written once as a WAV file and played from there.
class TishiSound
{
public:
    // Path of the sound file, written first if it is missing or damaged; empty when it
    // cannot be written.
    static QString path();
    // The whole WAV file: 16-bit mono PCM at sampleRate().
    static QByteArray wav();
    static constexpr int sampleRate = 22050;
};
