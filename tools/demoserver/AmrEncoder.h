#pragma once

#include <QByteArray>
#include <QList>

namespace demo {

// AMR-NB files from 8000 Hz mono 16-bit samples, through opencore-amr at 12.2 kbit/s.
class AmrEncoder
{
public:
    // The whole file: "#!AMR\n" and one frame per 160 samples (the last one padded).
    static QByteArray encode(const QList<qint16> &samples);
    // Samples of a 16-bit mono PCM WAV file at any rate, brought to 8000 Hz; empty when the
    // data is not such a file.
    static QList<qint16> samplesFromWav(const QByteArray &wav);
    static QList<qint16> resample(const QList<qint16> &samples, int fromRate, int toRate);
};

} // namespace demo
