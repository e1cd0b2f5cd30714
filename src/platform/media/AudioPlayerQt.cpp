/*
 * Plays one source through a QMediaPlayer and a QAudioOutput. make() checks the first 256 bytes
 * before anything is built and hands over the duration found in a WAV head. After that the object
 * follows the backend's status changes: onStatus() applies a parked seek and reports the end, and
 * onError() latches failure. m_playing is this class's own flag, which separates a natural end
 * from a stop.
 */
#include "AudioPlayerQt.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QFile>
#include <QMediaPlayer>

namespace platform {

AudioPlayer *AudioPlayerQt::make(const QUrl &url, const QByteArray &data)
{
    QByteArray head;
    qint64 total = 0;
    if (!url.isEmpty()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        head = file.read(256);
        total = file.size();
    } else {
        head = data.left(256);
        total = data.size();
    }
    if (!looksPlayable(head))
        return nullptr;
    return new AudioPlayerQt(url, data, wavDuration(head, total));
}

AudioPlayerQt::AudioPlayerQt(const QUrl &url, const QByteArray &data, double headerDuration)
    : m_data(data)
    , m_headerDuration(headerDuration)
{
    setUrl(url);
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    // Connected before the source is set, so a failure during setSource() is still latched and
    // play() then answers false.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &AudioPlayerQt::onStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) { onError(message); });
    if (!url.isEmpty()) {
        m_player->setSource(url);
    } else {
        // QBuffer works on m_data itself, not on a copy, so the bytes must stay untouched while
        // the player reads.
        m_buffer = new QBuffer(&m_data, this);
        m_buffer->open(QIODevice::ReadOnly);
        // The backend picks its decoder by name; the bytes have been checked to be a sound.
        m_player->setSourceDevice(m_buffer, QUrl(QStringLiteral("memory.wav")));
    }
}

AudioPlayerQt::~AudioPlayerQt()
{
    // The media player reads from the buffer; it goes first.
    delete m_player;
    m_player = nullptr;
}

bool AudioPlayerQt::play()
{
    if (m_failed)
        return false;
    // onStatus() reports an end only while this is set, so it is raised before the backend starts.
    m_playing = true;
    m_player->play();
    return true;
}

void AudioPlayerQt::pause()
{
    m_playing = false;
    m_player->pause();
}

void AudioPlayerQt::stop()
{
    // Pausing keeps the position, as a stopped phone player does.
    m_playing = false;
    m_player->pause();
}

double AudioPlayerQt::duration() const
{
    const qint64 ms = m_player->duration();
    // The backend may not know the duration before loading; until then the header's value is used,
    // and an unknown one (negative) becomes 0.
    if (ms > 0)
        return ms / 1000.0;
    return m_headerDuration > 0 ? m_headerDuration : 0.0;
}

double AudioPlayerQt::currentTime() const
{
    if (m_pendingPosition >= 0)
        return m_pendingPosition / 1000.0;
    return m_player->position() / 1000.0;
}

void AudioPlayerQt::setCurrentTime(double seconds)
{
    const qint64 ms = qint64(std::max(0.0, seconds) * 1000.0);
    // Before the media is loaded a seek would be lost; it is applied once it is.
    if (isLoaded())
        m_player->setPosition(ms);
    else
        m_pendingPosition = ms;
}

bool AudioPlayerQt::isLoaded() const
{
    // EndOfMedia is not among these, so a seek made after the end is parked until a later loaded
    // status.
    const auto status = m_player->mediaStatus();
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
        || status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::StalledMedia;
}

float AudioPlayerQt::volume() const
{
    return m_output->volume();
}

void AudioPlayerQt::setVolume(float volume)
{
    m_output->setVolume(std::clamp(volume, 0.0f, 1.0f));
}

void AudioPlayerQt::onStatus()
{
    if (m_pendingPosition >= 0 && isLoaded()) {
        m_player->setPosition(m_pendingPosition);
        m_pendingPosition = -1;
    }
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia && m_playing) {
        m_playing = false;
        Q_EMIT didFinishPlaying(true);
    } else if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia) {
        onError(m_player->errorString());
    }
}

void AudioPlayerQt::onError(const QString &message)
{
    // InvalidMedia and errorOccurred can both report one failure; the latch lets a single signal
    // out.
    if (m_failed)
        return;
    m_failed = true;
    m_playing = false;
    Q_EMIT decodeErrorDidOccur(message);
}

} // namespace platform
