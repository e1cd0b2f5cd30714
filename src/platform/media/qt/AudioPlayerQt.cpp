#include "AudioPlayerQt.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QThread>

namespace platform {

namespace {
// Making a media player with its audio output costs several milliseconds (the backend
// builds its sink), too much for a tap. Finished players are kept for the next sound.
struct Engine
{
    QMediaPlayer *player = nullptr;
    QAudioOutput *output = nullptr;
};
constexpr int keptEngines = 2;

QList<Engine> &idleEngines()
{
    // Kept for the life of the process; only the GUI thread touches it.
    static auto *engines = new QList<Engine>;
    return *engines;
}

// Players given back and not yet emptied (held here until they are).
QList<Engine> &leavingEngines()
{
    static auto *engines = new QList<Engine>;
    return *engines;
}

bool onGuiThread()
{
    return QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

Engine takeEngine()
{
    if (onGuiThread() && !idleEngines().isEmpty())
        return idleEngines().takeLast();
    Engine engine;
    engine.player = new QMediaPlayer;
    engine.output = new QAudioOutput(engine.player);
    engine.player->setAudioOutput(engine.output);
    return engine;
}

// Empties a finished player and keeps it for the next sound, or lets it go.
void park(Engine engine)
{
    engine.player->stop();
    engine.player->setSource(QUrl());
    if (onGuiThread() && idleEngines().size() < keptEngines) {
        engine.output->setVolume(1.0f);
        idleEngines().append(engine);
    } else {
        engine.player->deleteLater();
    }
}

// `readsDevice`: the player reads a device its owner is about to delete, so it must let go
// of it at once.
void giveBack(Engine engine, QObject *owner, bool readsDevice)
{
    engine.player->disconnect(owner);
    if (readsDevice || !onGuiThread()) {
        park(engine);
        return;
    }
    // Emptying a player tears down its pipeline, which takes milliseconds; a sound that
    // replaces this one would wait for that before it starts. It is silenced now and
    // emptied once the event loop is back.
    engine.output->setVolume(0.0f);
    leavingEngines().append(engine);
    QMetaObject::invokeMethod(
        engine.player,
        [player = engine.player] {
            QList<Engine> &leaving = leavingEngines();
            for (qsizetype i = 0; i < leaving.size(); ++i) {
                if (leaving[i].player == player) {
                    park(leaving.takeAt(i));
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}
} // namespace

void AudioPlayerQt::warmUp()
{
    if (onGuiThread() && idleEngines().isEmpty())
        idleEngines().append(takeEngine());
}

AudioPlayer *AudioPlayerQt::make(const QUrl &url, const QByteArray &data)
{
    double duration = 0;
    if (!inspectSource(url, data, duration))
        return nullptr;
    return new AudioPlayerQt(url, data, duration);
}

AudioPlayerQt::AudioPlayerQt(const QUrl &url, const QByteArray &data, double headerDuration)
    : m_data(data)
    , m_headerDuration(headerDuration)
{
    setUrl(url);
    const Engine engine = takeEngine();
    m_player = engine.player;
    m_output = engine.output;
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &AudioPlayerQt::onStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) { onError(message); });
    if (!url.isEmpty()) {
        m_player->setSource(url);
    } else {
        m_buffer = new QBuffer(&m_data, this);
        m_buffer->open(QIODevice::ReadOnly);
        // The backend picks its decoder by name; the bytes have been checked to be a sound.
        m_player->setSourceDevice(m_buffer, QUrl(QStringLiteral("memory.wav")));
    }
}

AudioPlayerQt::~AudioPlayerQt()
{
    // The media player lets go of the buffer before the buffer goes.
    giveBack({m_player, m_output}, this, m_buffer != nullptr);
}

bool AudioPlayerQt::play()
{
    if (m_failed)
        return false;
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
    if (m_failed)
        return;
    m_failed = true;
    m_playing = false;
    Q_EMIT decodeErrorDidOccur(message);
}

} // namespace platform
