/*
 * Turns speech samples into an AMR file and reads such samples out of WAV data. samplesFromWav()
 * walks the chunks, takes the 16-bit mono samples and passes them to resample(), whose 8000 Hz
 * result is what encode() expects. The functions share no state, and failure shows as an empty
 * list or a file with just the header.
 */
#include "AmrEncoder.h"

#include <QtEndian>
#include <cmath>

extern "C" {
#include <opencore-amrnb/interf_enc.h>
}

namespace demo {

QByteArray AmrEncoder::encode(const QList<qint16> &samples)
{
    QByteArray out("#!AMR\n");
    // The 0 turns discontinuous transmission off, so silence is coded as ordinary frames.
    void *state = Encoder_Interface_init(0);
    if (!state)
        return out;
    short frame[160];
    unsigned char packet[64];
    // 200 samples make two frames: the second holds 40 samples and 120 zeros.
    for (qsizetype at = 0; at < samples.size(); at += 160) {
        for (int i = 0; i < 160; ++i)
            frame[i] = at + i < samples.size() ? samples.at(at + i) : 0;
        const int bytes = Encoder_Interface_Encode(state, MR122, frame, packet, 0);
        if (bytes > 0)
            out.append(reinterpret_cast<const char *>(packet), bytes);
    }
    Encoder_Interface_exit(state);
    return out;
}

QList<qint16> AmrEncoder::samplesFromWav(const QByteArray &wav)
{
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return {};
    int rate = 0;
    int channels = 0;
    int bits = 0;
    qsizetype at = 12;
    // Chunks are walked because others may stand between "fmt " and "data". The format has to come
    // first, or channels is still 0 and the data is refused.
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && body + 16 <= wav.size()) {
            channels = qFromLittleEndian<quint16>(wav.constData() + body + 2);
            rate = int(qFromLittleEndian<quint32>(wav.constData() + body + 4));
            bits = qFromLittleEndian<quint16>(wav.constData() + body + 14);
        } else if (id == "data") {
            if (channels != 1 || bits != 16 || rate <= 0)
                return {};
            // espeak-ng streams may leave the data size unset; take what is there.
            const qsizetype end = size == 0 || body + qsizetype(size) > wav.size()
                ? wav.size()
                : body + qsizetype(size);
            QList<qint16> samples;
            samples.reserve((end - body) / 2);
            for (qsizetype i = body; i + 1 < end; i += 2)
                samples.append(qFromLittleEndian<qint16>(wav.constData() + i));
            return resample(samples, rate, 8000);
        }
        // RIFF chunks are padded to even length: a size of 3 takes up 4 bytes.
        at = body + qsizetype(size) + (size & 1);
    }
    return {};
}

QList<qint16> AmrEncoder::resample(const QList<qint16> &samples, int fromRate, int toRate)
{
    if (fromRate == toRate || samples.isEmpty())
        return samples;
    // A box filter as wide as one output sample, then linear interpolation: plain, but
    // enough to keep speech clear at telephone quality.
    const double step = double(fromRate) / toRate;
    // From 16000 to 8000 Hz step is 2 and half is 1, so three samples are averaged. When going up,
    // half is 0 and nothing is smoothed.
    const int half = std::max(0, int(step / 2));
    QList<double> smooth(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        double sum = 0;
        int n = 0;
        for (qsizetype j = std::max<qsizetype>(0, i - half);
             j <= std::min<qsizetype>(samples.size() - 1, i + half); ++j, ++n)
            sum += samples.at(j);
        // n is smaller at both ends, where the window is cut off, so the average stays true.
        smooth[i] = sum / n;
    }
    const qsizetype count = qsizetype(samples.size() / step);
    QList<qint16> out;
    out.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        const double pos = k * step;
        const qsizetype i = qsizetype(pos);
        const double frac = pos - double(i);
        const double a = smooth.at(i);
        // The last sample has no right neighbour and is used for both ends.
        const double b = i + 1 < smooth.size() ? smooth.at(i + 1) : a;
        out.append(qint16(std::clamp(a + (b - a) * frac, -32768.0, 32767.0)));
    }
    return out;
}

} // namespace demo
