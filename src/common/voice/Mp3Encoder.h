#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Encodes a recorded voice question to MP3 with LAME: the PCM after the recording's first
// 4096 bytes, read as interleaved 16-bit stereo frames at 11025 Hz, in LAME's default
// variable bit rate.
class Mp3Encoder
{
public:
    // Writes `mp3Path` from `pcmPath`, replacing it. False, with no output file left, when
    // the recording cannot be read, the output cannot be written or the encoder reports an
    // error. Paths may hold any characters.
    static bool encodeFile(const QString &pcmPath, const QString &mp3Path);
    // The same from the bytes of a whole recording held in memory, into `mp3`, which the
    // caller commits or drops. False when the encoder or writing fails.
    static bool encode(const QByteArray &recording, QIODevice &mp3);

    static constexpr int inSampleRate = 11025;
    static constexpr qint64 skipBytes = 4096;
    // Frames of 4 bytes read and encoded at a time.
    static constexpr int pcmFrames = 8192;
    // LAME's own bound for the MP3 bytes of `frames` frames, so an encode never runs short.
    static constexpr int mp3BufferBytes(int frames) { return frames + frames / 4 + 7200; }
};
