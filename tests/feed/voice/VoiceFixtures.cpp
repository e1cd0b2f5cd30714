#include "VoiceFixtures.h"

#include "feed/voice/codec/VoiceConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

namespace voicefixtures {

QByteArray tonePcm(int frames)
{
    QByteArray pcm(frames * 320, '\0');
    for (int i = 0; i < frames * 160; ++i) {
        const double t = i / 8000.0;
        const double v = (0.6 + 0.4 * std::sin(2 * M_PI * 2 * t))
            * (5000 * std::sin(2 * M_PI * 180 * t) + 2500 * std::sin(2 * M_PI * 360 * t));
        qToLittleEndian<qint16>(qint16(v), pcm.data() + 2 * i);
    }
    return pcm;
}

QByteArray toneWav(int frames)
{
    const QByteArray pcm = tonePcm(frames);
    return VoiceConverter::wavHeader(quint32(pcm.size())) + pcm;
}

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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace voicefixtures
