/*
 * Computes the chime as floating-point samples, one note appended after the other, then converts
 * them to 16-bit PCM and wraps them as WAV. path() builds these bytes once per process and leaves
 * a file of the same size in the caches folder untouched.
 */
#include "TishiSound.h"

#include "platform/core/Paths.h"
#include "platform/core/Wav.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace {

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
        // The last 110 samples fade out linearly, as the decay alone would leave the note audible
        // at its cut.
        if (tail < attack)
            envelope *= double(tail) / attack;
        const double wave
            = std::sin(2 * M_PI * frequency * t) + 0.25 * std::sin(2 * M_PI * 2 * frequency * t);
        // The two sines together stay within 1.25, so the division keeps the peak within `gain`.
        samples.append(gain * envelope * wave / 1.25);
    }
}

} // namespace

QByteArray TishiSound::wav()
{
    QVector<double> samples;
    appendNote(samples, 1318.5, 0.14, 0.55); // E6
    appendNote(samples, 1760.0, 0.32, 0.55); // A6
    QList<qint16> pcm;
    pcm.reserve(samples.size());
    for (double s : samples)
        pcm.append(qint16(std::lround(qBound(-1.0, s, 1.0) * 32767)));
    return platform::Wav::file(pcm, sampleRate, platform::Wav::Form::Standard);
}

QString TishiSound::path()
{
    static const QByteArray bytes = wav();
    const QString file = platform::Paths::caches() + "/tishiSound.wav";
    if (QFile(file).size() == bytes.size())
        return file;
    // The target is replaced only on commit, so a failed write leaves no half-written file there.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return file;
}
