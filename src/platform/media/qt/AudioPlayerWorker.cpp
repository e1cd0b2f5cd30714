#include "AudioPlayerWorker.h"

#include "AudioPlayerQt.h"
#include "MediaPlayerMaker.h"

#include "platform/core/Clock.h"
#include "platform/media/VideoThreads.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <utility>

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
    // Kept for the life of the process; only the audio thread touches it.
    static auto *engines = new QList<Engine>;
    return *engines;
}

// A kept player, or a new one; none once the application's end has begun, when no player
// starts a sound any more.
Engine takeEngine()
{
    if (VideoThreads::ending())
        return {};
    if (!idleEngines().isEmpty())
        return idleEngines().takeLast();
    Engine engine;
    engine.player = MediaPlayerMaker::make(nullptr, true);
    if (engine.player)
        engine.output = engine.player->audioOutput();
    return engine;
}

// Empties a finished player and keeps it for the next sound, or lets it go.
void park(Engine engine)
{
    engine.player->stop();
    engine.player->setSource(QUrl());
    if (idleEngines().size() < keptEngines) {
        engine.output->setVolume(1.0f);
        idleEngines().append(engine);
    } else {
        delete engine.player;
    }
}

// Whether a player's pipeline has got past its start: loaded and, when it plays, moving (or
// ended, or failed). Until then its streaming threads may be stuck: the backend can deadlock
// while it links a sound's output, and tearing such a pipeline down waits for them forever.
bool settled(const QMediaPlayer *player)
{
    if (player->error() != QMediaPlayer::NoError)
        return true;
    switch (player->mediaStatus()) {
    case QMediaPlayer::LoadingMedia:
        return false;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::InvalidMedia:
        return true;
    default:
        return player->playbackState() != QMediaPlayer::PlayingState || player->position() > 0;
    }
}

// Players let go before they settled: each is parked once it settles. One that has not
// within a sound's start limit counts as stuck and is never torn down; the others still
// starting when the application ends are.
QList<QMediaPlayer *> &unsettledPlayers()
{
    static auto *players = new QList<QMediaPlayer *>;
    return *players;
}

QList<QMediaPlayer *> &stuckPlayers()
{
    static auto *players = new QList<QMediaPlayer *>;
    return *players;
}

// Workers whose sound holds a media player, released or not.
QList<AudioPlayerWorker *> &openWorkers()
{
    static auto *workers = new QList<AudioPlayerWorker *>;
    return *workers;
}

// Workers released whose second step has not run yet. It is queued behind what came after
// the release, which may be the audio thread's last step: that step runs them first.
QList<AudioPlayerWorker *> &releasedWorkers()
{
    static auto *workers = new QList<AudioPlayerWorker *>;
    return *workers;
}

QObject *audioContext();

// Parks a player that no sound uses any more, at once when it has settled, else once it does.
// `device` (the bytes it plays, or nullptr) stays until the player has let go of it. A player
// whose sound was given up for not starting counts as stuck at once.
void letGo(Engine engine, QIODevice *device, bool givenUp)
{
    auto *watch = new QObject(engine.player);
    if (device)
        device->setParent(watch);
    const QPointer<QObject> watched(watch);
    auto parkNow = [engine, watched] {
        park(engine); // deletes the watch with the player when the player goes
        delete watched.data();
    };
    if (settled(engine.player)) {
        parkNow();
        return;
    }
    QMediaPlayer *player = engine.player;
    (givenUp ? stuckPlayers() : unsettledPlayers()).append(player);
    auto parkOnceSettled = [player, parkNow] {
        // Parked after this signal is handled, not inside it.
        if (settled(player)
            && (unsettledPlayers().removeOne(player) || stuckPlayers().removeOne(player)))
            QMetaObject::invokeMethod(audioContext(), parkNow, Qt::QueuedConnection);
    };
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, watch, parkOnceSettled);
    QObject::connect(player, &QMediaPlayer::positionChanged, watch, parkOnceSettled);
    QObject::connect(player, &QMediaPlayer::playbackStateChanged, watch, parkOnceSettled);
    QObject::connect(player, &QMediaPlayer::errorOccurred, watch, parkOnceSettled);
    if (!givenUp)
        Timer::singleShot(AudioPlayerQt::startLimitMs, watch, [player] {
            if (unsettledPlayers().removeOne(player))
                stuckPlayers().append(player);
        });
}

constexpr int startWatchMs = 2;

// Lives on the audio thread, so that what is queued to it runs there.
QObject *audioContext()
{
    static QObject *context = [] {
        auto *object = new QObject;
        object->moveToThread(AudioPlayerWorker::thread());
        return object;
    }();
    return context;
}

// The kept players go and the thread ends while the application's media backend still
// stands: a player made or torn down after it is gone reaches freed plugin data. So do the
// players still starting and those of sounds never let go (the application's shared players
// outlive it); stuck ones are left alone, as their teardown would never end. Run once the end
// has begun: what is still queued makes no new player and starts none, as the application
// waits for this step, and a first player, which loads the backend, takes seconds.
void endAudioThread()
{
    QThread *audio = AudioPlayerWorker::thread();
    QMetaObject::invokeMethod(
        audioContext(),
        [] {
            for (AudioPlayerWorker *worker : std::exchange(releasedWorkers(), {}))
                worker->finishRelease();
            for (AudioPlayerWorker *worker : std::exchange(openWorkers(), {}))
                worker->end();
            for (const Engine &engine : std::exchange(idleEngines(), {}))
                delete engine.player;
            qDeleteAll(std::exchange(unsettledPlayers(), {}));
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // Joined with the media threads, after what is queued before this.
    VideoThreads::retire(audio);
}
} // namespace

QThread *AudioPlayerWorker::thread()
{
    // Kept for the life of the application: it holds the kept players.
    static QThread *audio = [] {
        QThread *started = VideoThreads::start(QStringLiteral("audio"));
        VideoThreads::atEnd(endAudioThread);
        return started;
    }();
    return audio;
}

void AudioPlayerWorker::warmUp()
{
    QMetaObject::invokeMethod(
        audioContext(),
        [] {
            if (!idleEngines().isEmpty())
                return;
            if (const Engine engine = takeEngine(); engine.player)
                idleEngines().append(engine);
        },
        Qt::QueuedConnection);
}

AudioPlayerWorker::AudioPlayerWorker()
    : m_startWatch(new QTimer(this))
{
    m_startWatch->setInterval(startWatchMs);
    connect(m_startWatch, &QTimer::timeout, this, &AudioPlayerWorker::reportPosition);
}

void AudioPlayerWorker::open(const QUrl &url, const QByteArray &data)
{
    // No one would hear it; and a first player loads the media backend, which takes seconds.
    if (m_letGo)
        return;
    const Engine engine = takeEngine();
    if (!engine.player)
        return;
    m_player = engine.player;
    m_output = engine.output;
    openWorkers().append(this);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &AudioPlayerWorker::onStatus);
    connect(m_player, &QMediaPlayer::durationChanged, this, &AudioPlayerWorker::onStatus);
    connect(m_player, &QMediaPlayer::positionChanged, this, &AudioPlayerWorker::reportPosition);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) { Q_EMIT errorReported(message); });
    // A file of the machine is read through this thread, as bytes in memory are. The backend
    // deadlocks when a decoder announces its stream while setSource still seeks the new
    // pipeline to its start; read here, no byte reaches a decoder before setSource returns.
    // What is not a plain file (a pipe, a server's address) the backend reads itself.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        auto *file = new QFile(path, this);
        if (file->open(QIODevice::ReadOnly) && !file->isSequential()) {
            m_device = file;
            m_player->setSourceDevice(file, url);
            return;
        }
        delete file;
    }
    if (!url.isEmpty()) {
        m_player->setSource(url);
    } else {
        auto *buffer = new QBuffer(this);
        buffer->setData(data);
        buffer->open(QIODevice::ReadOnly);
        m_device = buffer;
        // The backend picks its decoder by name; the bytes have been checked to be a sound.
        m_player->setSourceDevice(buffer, QUrl(QStringLiteral("memory.wav")));
    }
}

void AudioPlayerWorker::play()
{
    if (!m_player || VideoThreads::ending())
        return;
    m_player->play();
    m_startWatch->start();
}

void AudioPlayerWorker::pause()
{
    if (!m_player)
        return;
    m_startWatch->stop();
    m_player->pause();
    reportPosition();
}

void AudioPlayerWorker::seek(quint64 seq, qint64 ms)
{
    if (!m_player)
        return;
    m_seq = seq;
    m_player->setPosition(ms);
    Q_EMIT positionReported(m_seq, ms);
}

void AudioPlayerWorker::setVolume(float volume)
{
    if (m_output)
        m_output->setVolume(volume);
}

void AudioPlayerWorker::release()
{
    // Emptying a player tears down its pipeline, which takes milliseconds; a sound queued
    // right behind this one would wait for that before it starts. It is silenced now and
    // emptied after what is queued.
    silence();
    releasedWorkers().append(this);
    QMetaObject::invokeMethod(this, &AudioPlayerWorker::finishRelease, Qt::QueuedConnection);
}

void AudioPlayerWorker::finishRelease()
{
    releasedWorkers().removeOne(this);
    giveBack(false);
    // Takes the step still queued, when the thread's end ran it first, with it.
    delete this;
}

void AudioPlayerWorker::abandon()
{
    silence();
    giveBack(true);
}

void AudioPlayerWorker::end()
{
    silence();
    giveBack(false);
}

void AudioPlayerWorker::giveBack(bool givenUp)
{
    openWorkers().removeOne(this);
    const Engine engine {std::exchange(m_player, nullptr), std::exchange(m_output, nullptr)};
    if (engine.player)
        letGo(engine, std::exchange(m_device, nullptr), givenUp);
}

void AudioPlayerWorker::silence()
{
    m_startWatch->stop();
    if (!m_player)
        return;
    m_player->disconnect(this);
    m_output->setVolume(0.0f);
}

void AudioPlayerWorker::onStatus()
{
    if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia)
        Q_EMIT errorReported(m_player->errorString());
    Q_EMIT statusReported(m_player->mediaStatus(), m_player->duration());
}

void AudioPlayerWorker::reportPosition()
{
    // A kept player given a new source still tells where its last sound was; nothing of this
    // one has played before it is loaded.
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    const qint64 ms = status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia
        ? 0
        : m_player->position();
    if (ms > 0 || m_player->playbackState() != QMediaPlayer::PlayingState)
        m_startWatch->stop();
    Q_EMIT positionReported(m_seq, ms);
}

} // namespace platform
