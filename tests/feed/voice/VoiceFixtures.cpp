/*
 * Synthesises test sound and measures encoded results. The tone functions compute samples from a
 * formula, so equal arguments give equal input, and the WAV and AMR forms build on the same PCM.
 * The MP3 reader walks frame headers without decoding any audio.
 */
#include "VoiceFixtures.h"

#include "common/voice/VoiceConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

namespace voicefixtures {

QByteArray tonePcm(int frames)
{
    // A 20 ms frame at 8000 Hz is 160 samples of 2 bytes, hence 320 bytes.
    QByteArray pcm(frames * 320, '\0');
    for (int i = 0; i < frames * 160; ++i) {
        const double t = i / 8000.0;
        // A slow 2 Hz swell over two sines; the peak stays below 7500, well inside 16 bits.
        const double v = (0.6 + 0.4 * std::sin(2 * M_PI * 2 * t))
            * (5000 * std::sin(2 * M_PI * 180 * t) + 2500 * std::sin(2 * M_PI * 360 * t));
        qToLittleEndian<qint16>(qint16(v), pcm.data() + 2 * i);
    }
    return pcm;
}

QByteArray recorderTone(double seconds, int rate, int channels)
{
    // Part frames are dropped: 0.5 s at 11025 Hz gives 5512 frames. Each channel gets the same
    // sample.
    const int frames = int(seconds * rate);
    QByteArray pcm(qsizetype(frames) * channels * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double v = (0.6 + 0.4 * std::sin(2 * M_PI * 2 * t))
            * (5000 * std::sin(2 * M_PI * 180 * t) + 2500 * std::sin(2 * M_PI * 360 * t));
        for (int c = 0; c < channels; ++c)
            qToLittleEndian<qint16>(qint16(v), pcm.data() + 2 * (qsizetype(i) * channels + c));
    }
    return pcm;
}

// Splitting at 32000 Hz works because MPEG-1 rates start there and the lower versions end at
// 24000. Without frames the result is 0.
double Mp3Facts::seconds() const
{
    // A layer III frame holds 1152 samples in MPEG-1, 576 in MPEG-2 and 2.5.
    const int perFrame = sampleRate >= 32000 ? 1152 : 576;
    return sampleRate ? double(frames) * perFrame / sampleRate : 0;
}

// Stops at the first bytes that are not a whole layer III frame, so framedBytes short of the file
// size reveals trailing or broken data. It counts a leading ID3 tag, but stays 0 if no frame
// follows.
Mp3Facts mp3Facts(const QByteArray &data)
{
    Mp3Facts facts;
    qsizetype at = 0;
    // The tag size has 7 bits per byte: 0, 0, 2, 1 means 257, so frames start at 267.
    if (data.startsWith("ID3") && data.size() > 10)
        at = 10
            + ((uchar(data[6]) << 21) | (uchar(data[7]) << 14) | (uchar(data[8]) << 7)
               | uchar(data[9]));
    // Bit rates of MPEG-1 and of MPEG-2/2.5 layer III, in kbit/s.
    static const int kbps1[16]
        = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kbps2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    while (at + 4 <= data.size()) {
        const uchar b0 = uchar(data[at]), b1 = uchar(data[at + 1]), b2 = uchar(data[at + 2]);
        const int version = (b1 >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
        if (b0 != 0xff || (b1 & 0xe0) != 0xe0 || version == 1 || ((b1 >> 1) & 3) != 1)
            break;
        static const int base[4] = {44100, 48000, 32000, 0};
        const int index = (b2 >> 2) & 3;
        if (!base[index])
            break;
        const int rate = version == 3 ? base[index]
            : version == 2            ? base[index] / 2
                                      : base[index] / 4;
        const int bitrate = (version == 3 ? kbps1 : kbps2)[b2 >> 4] * 1000;
        if (!bitrate)
            break;
        // For example, 16 kbit/s at 11025 Hz gives 72 * 16000 / 11025 = 104 bytes, plus one if the
        // padding bit is set.
        const int size = (version == 3 ? 144 : 72) * bitrate / rate + ((b2 >> 1) & 1);
        if (at + size > data.size())
            break;
        facts.sampleRate = rate;
        ++facts.frames;
        at += size;
        facts.framedBytes = at;
    }
    return facts;
}

QByteArray toneWav(int frames)
{
    const QByteArray pcm = tonePcm(frames);
    return VoiceConverter::wavHeader(quint32(pcm.size())) + pcm;
}

// The scratch names are fixed, so calls running at the same time need separate directories. Both
// files are removed afterwards.
QByteArray toneAmr(int frames, const QString &scratchDir)
{
    QDir().mkpath(scratchDir);
    const QString wav = scratchDir + "/tone-source.wav";
    const QString amr = scratchDir + "/tone-source.amr";
    writeFile(wav, toneWav(frames));
    VoiceConverter::wavToAmr(wav, amr);
    const QByteArray bytes = readFile(amr);
    QFile::remove(wav);
    QFile::remove(amr);
    return bytes;
}

// True only if the file took every byte; missing parent folders are created first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace voicefixtures
