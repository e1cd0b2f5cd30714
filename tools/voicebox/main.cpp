// Makes the built-in voice clips and their pictures at build time:
//   velmora-voicebox <folder> <voice name>...
// writes <name>.wav for each voice (short sung syllables, 8000 Hz mono, through the
// application's one WAV writer) and Voice_<n>@2x.png for n = 1 .. the number of voices.
#include "platform/core/Wav.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kRate = 8000;

// A few syllables on a voice-like tone: a fundamental with falling harmonics, each syllable
// rising and falling in loudness and gliding in pitch, so every clip sounds different.
QList<qint16> syllables(int index)
{
    const int count = 3 + index % 4;
    const double base = 140.0 + 18.0 * index;
    const int syllableSamples = kRate * 22 / 100;
    const int gapSamples = kRate * 4 / 100;
    QList<qint16> out;
    out.reserve(count * (syllableSamples + gapSamples));
    double phase = 0;
    for (int s = 0; s < count; ++s) {
        const double start = base * (1.0 + 0.12 * ((s * 7 + index) % 5) / 4.0);
        const double glide = (s % 2 ? -0.15 : 0.2) * start;
        for (int i = 0; i < syllableSamples; ++i) {
            const double t = double(i) / syllableSamples;
            phase += 2 * M_PI * (start + glide * t) / kRate;
            const double envelope = std::sin(M_PI * t);
            double v = 0;
            for (int h = 1; h <= 4; ++h)
                v += std::sin(h * phase) / (h * h);
            out.append(qint16(9000.0 * envelope * envelope * v));
        }
        for (int i = 0; i < gapSamples; ++i)
            out.append(0);
    }
    return out;
}

// A rounded square in the clip's own colour with a white sound wave across it.
QImage picture(int index, int count)
{
    const int side = 120;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((index * 360 / count + 340) % 360, 150, 235));
    p.drawRoundedRect(QRectF(4, 4, side - 8, side - 8), 22, 22);
    p.setBrush(Qt::white);
    const int bars = 5 + index % 3;
    const double width = 8;
    const double gap = (side - 40 - bars * width) / (bars - 1);
    for (int b = 0; b < bars; ++b) {
        const double h = 18 + 54 * std::fabs(std::sin(0.9 * b + index));
        p.drawRoundedRect(QRectF(20 + b * (width + gap), (side - h) / 2, width, h), 4, 4);
    }
    p.end();
    return image;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <voice name>...\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    const int count = argc - 2;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i + 2]);
        if (!write(folder + '/' + name + ".wav",
                   platform::Wav::file(syllables(i), kRate, platform::Wav::Form::Standard)))
            return 1;
        if (!picture(i, count).save(folder + QStringLiteral("/Voice_%1@2x.png").arg(i + 1), "PNG"))
            return 1;
    }
    return 0;
}
