#pragma once

#include <QByteArray>
#include <QString>

// Sound files made on the spot for the voice tests and benchmarks.
namespace voicefixtures {

// `frames` frames (20 ms each) of a voiced tone, 16-bit mono at 8000 Hz, no header.
QByteArray tonePcm(int frames);
// The same in the application's WAV form.
QByteArray toneWav(int frames);
// The same encoded to an AMR file through the real encoder (written via `scratchDir`).
QByteArray toneAmr(int frames, const QString &scratchDir);
// `seconds` of a voiced tone as the hold-to-talk recorder takes it: 16-bit interleaved
// samples at `rate` and `channels`, no header.
QByteArray recorderTone(double seconds, int rate = 11025, int channels = 2);

// What the frame headers of an MP3 (MPEG-1, 2 or 2.5 layer III, after an ID3 tag if any) say.
struct Mp3Facts
{
    int frames = 0;
    int sampleRate = 0;
    // Bytes up to the end of the last whole frame.
    qsizetype framedBytes = 0;
    double seconds() const;
};
Mp3Facts mp3Facts(const QByteArray &mp3);

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

} // namespace voicefixtures
