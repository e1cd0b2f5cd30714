/*
 * Picks who makes a player and judges sources by their first bytes. Both create calls turn away a
 * non-local URL or empty data, then go through make(), which prefers an installed factory over the
 * Qt player. The factory is shared state, read and replaced under one mutex. inspectSource() gives
 * a factory the same verdict and header duration that the Qt player works out for itself.
 */
#include "AudioPlayer.h"

#include "AudioPlayerQt.h"
#include "platform/core/Wav.h"

#include <QFile>
#include <QMutex>

namespace platform {

namespace {
QMutex factoryMutex;
AudioPlayer::Factory &factory()
{
    static AudioPlayer::Factory f;
    return f;
}

AudioPlayer *make(const QUrl &url, const QByteArray &data)
{
    // The factory is copied under the lock and called after its release, so it may itself call
    // setFactory() without deadlock.
    AudioPlayer::Factory f;
    {
        QMutexLocker lock(&factoryMutex);
        f = factory();
    }
    if (f)
        return f(url, data);
    return AudioPlayerQt::make(url, data);
}
} // namespace

AudioPlayer *AudioPlayer::create(const QUrl &fileUrl)
{
    if (!fileUrl.isLocalFile())
        return nullptr;
    return make(fileUrl, {});
}

AudioPlayer *AudioPlayer::createWithData(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    return make({}, data);
}

void AudioPlayer::setFactory(Factory f)
{
    QMutexLocker lock(&factoryMutex);
    factory() = std::move(f);
}

void AudioPlayer::warmUp()
{
    {
        QMutexLocker lock(&factoryMutex);
        if (factory())
            return;
    }
    AudioPlayerQt::warmUp();
}

bool AudioPlayer::looksPlayable(const QByteArray &head)
{
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return true;
    if (head.startsWith("ID3") || head.startsWith("OggS") || head.startsWith("fLaC"))
        return true;
    // An MP4 file opens with a 4-byte box size, so its mark sits at offset 4.
    if (head.size() >= 8 && head.mid(4, 4) == "ftyp")
        return true;
    // An MPEG audio frame sync.
    return head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
}

bool AudioPlayer::canOpenFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return looksPlayable(file.read(64));
}

bool AudioPlayer::inspectSource(const QUrl &url, const QByteArray &data, double &headerDuration)
{
    QByteArray head = data.left(256);
    qint64 total = data.size();
    if (!url.isEmpty()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        head = file.read(256);
        total = file.size();
    }
    if (!looksPlayable(head))
        return false;
    headerDuration = wavDuration(head, total);
    return true;
}

double AudioPlayer::wavDuration(const QByteArray &head, qint64 totalSize)
{
    Wav::Layout layout;
    if (!Wav::readHeader(head, layout) || layout.byteRate == 0)
        return -1;
    // A header written before the recording ended may state more than is there.
    const qint64 present = std::max<qint64>(0, totalSize - layout.dataOffset);
    // At 16000 bytes a second, a 48-byte head stating 32000 bytes in a 16048-byte file gives
    // min(32000, 16000) / 16000 = 1 second.
    return double(std::min<qint64>(layout.dataSize, present)) / layout.byteRate;
}

AudioPlayer::AudioPlayer(QObject *parent)
    : QObject(parent)
{ }

AudioPlayer::~AudioPlayer() = default;

} // namespace platform
