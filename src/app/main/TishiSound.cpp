#include "TishiSound.h"

#include "platform/core/Paths.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>

namespace {

void putLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// One bell-like note: a quick attack, an exponential decay and a soft overtone.
void appendNote(QVector<double> &samples, double frequency, double seconds, double gain)
{
    const int rate = TishiSound::sampleRate;
    const int count = int(seconds * rate);
    const int attack = rate / 200; // 5 ms, so the note starts without a click
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        double envelope = std::exp(-t * 9.0);
        if (i < attack)
            envelope *= double(i) / attack;
        const int tail = count - i;
        if (tail < attack)
            envelope *= double(tail) / attack;
        const double wave
            = std::sin(2 * M_PI * frequency * t) + 0.25 * std::sin(2 * M_PI * 2 * frequency * t);
        samples.append(gain * envelope * wave / 1.25);
    }
}

} // namespace

QByteArray TishiSound::wav()
{
    QVector<double> samples;
    appendNote(samples, 1318.5, 0.14, 0.55); // E6
    appendNote(samples, 1760.0, 0.32, 0.55); // A6
    QByteArray pcm;
    pcm.reserve(samples.size() * 2);
    for (double s : samples)
        putLe16(pcm, quint16(qint16(std::lround(qBound(-1.0, s, 1.0) * 32767))));

    QByteArray out;
    out.append("RIFF");
    putLe32(out, quint32(36 + pcm.size()));
    out.append("WAVE");
    out.append("fmt ");
    putLe32(out, 16);
    putLe16(out, 1); // PCM
    putLe16(out, 1); // mono
    putLe32(out, sampleRate);
    putLe32(out, sampleRate * 2);
    putLe16(out, 2);
    putLe16(out, 16);
    out.append("data");
    putLe32(out, quint32(pcm.size()));
    out.append(pcm);
    return out;
}

QString TishiSound::path()
{
    static const QByteArray bytes = wav();
    const QString file = platform::Paths::caches() + "/tishiSound.wav";
    if (QFile(file).size() == bytes.size())
        return file;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return file;
}
