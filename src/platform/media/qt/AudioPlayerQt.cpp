/*
 * Drives one sound by queuing commands to a worker on the audio thread and answering queries from
 * the state it last reported. Construction queues the open first, so play, pause and seek reach
 * the worker after it, in the order they were called. Status reports bring the duration and
 * release a held seek, and position reports move the clock and show that the sound has begun. A
 * failure, reported or raised by the start limit, is final for the object: play then returns
 * false.
 */
#include "AudioPlayerQt.h"

#include "AudioPlayerWorker.h"

#include "platform/core/Clock.h"

#include <QMediaPlayer>

namespace platform {

void AudioPlayerQt::warmUp()
{
    AudioPlayerWorker::warmUp();
}

AudioPlayer *AudioPlayerQt::make(const QUrl &url, const QByteArray &data)
{
    double duration = 0;
    // The source is checked before any worker exists, so a refused one costs the audio thread
    // nothing. The check also fills in the duration shown until the media player reports its own.
    if (!inspectSource(url, data, duration))
        return nullptr;
    return new AudioPlayerQt(url, data, duration);
}

AudioPlayerQt::AudioPlayerQt(const QUrl &url, const QByteArray &data, double headerDuration)
    : m_worker(new AudioPlayerWorker)
    , m_startLimit(new Timer(this))
    , m_headerDuration(headerDuration)
    , m_status(QMediaPlayer::LoadingMedia)
{
    setUrl(url);
    m_startLimit->setSingleShot(true);
    m_startLimit->setInterval(startLimitMs);
    connect(m_startLimit, &Timer::timeout, this, &AudioPlayerQt::giveUpStarting);
    // The worker is created without a parent because Qt does not move an object that has one to
    // another thread.
    m_worker->moveToThread(AudioPlayerWorker::thread());
    connect(m_worker, &AudioPlayerWorker::statusReported, this, &AudioPlayerQt::onStatus);
    connect(m_worker, &AudioPlayerWorker::positionReported, this, &AudioPlayerQt::onPosition);
    connect(m_worker, &AudioPlayerWorker::errorReported, this, &AudioPlayerQt::onError);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, url, data] { worker->open(url, data); },
        Qt::QueuedConnection);
}

AudioPlayerQt::~AudioPlayerQt()
{
    // Never waits for the audio thread: the worker lets go of its player there.
    m_worker->disconnect(this);
    // Called directly rather than queued, so an open still waiting on the audio thread sees it. It
    // must come before the release is queued, as the release ends in the worker deleting itself.
    m_worker->markLetGo();
    QMetaObject::invokeMethod(m_worker, &AudioPlayerWorker::release, Qt::QueuedConnection);
}

bool AudioPlayerQt::play()
{
    if (m_failed)
        return false;
    m_playing = true;
    QMetaObject::invokeMethod(m_worker, &AudioPlayerWorker::play, Qt::QueuedConnection);
    // A sound that has begun once resumes without the limit.
    if (!m_begun)
        m_startLimit->start();
    return true;
}

void AudioPlayerQt::pause()
{
    m_playing = false;
    m_startLimit->stop();
    QMetaObject::invokeMethod(m_worker, &AudioPlayerWorker::pause, Qt::QueuedConnection);
}

void AudioPlayerQt::stop()
{
    // Pausing keeps the position, as a stopped phone player does.
    pause();
}

double AudioPlayerQt::duration() const
{
    if (m_durationMs > 0)
        return m_durationMs / 1000.0;
    return m_headerDuration > 0 ? m_headerDuration : 0.0;
}

double AudioPlayerQt::currentTime() const
{
    // A held seek is shown as the current time at once, though the worker has not been told of it
    // yet.
    if (m_pendingPosition >= 0)
        return m_pendingPosition / 1000.0;
    return m_positionMs / 1000.0;
}

void AudioPlayerQt::setCurrentTime(double seconds)
{
    const qint64 ms = qint64(std::max(0.0, seconds) * 1000.0);
    // Before the media is loaded a seek would be lost; it is applied once it is.
    if (!isLoaded()) {
        m_pendingPosition = ms;
        return;
    }
    m_positionMs = ms;
    // The number is raised here, as the lambda is built, so reports already on their way carry an
    // older one and are dropped by onPosition.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, seq = ++m_seeks, ms] { worker->seek(seq, ms); },
        Qt::QueuedConnection);
}

bool AudioPlayerQt::isLoaded() const
{
    return m_status == QMediaPlayer::LoadedMedia || m_status == QMediaPlayer::BufferedMedia
        || m_status == QMediaPlayer::BufferingMedia || m_status == QMediaPlayer::StalledMedia;
}

void AudioPlayerQt::setVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, v = m_volume] { worker->setVolume(v); },
        Qt::QueuedConnection);
}

void AudioPlayerQt::onStatus(int status, qint64 durationMs)
{
    // Duration changes arrive through this report too, and these alone must not restart the start
    // limit.
    const bool movedOn = status != m_status;
    m_status = status;
    m_durationMs = durationMs;
    if (status == QMediaPlayer::EndOfMedia)
        m_begun = true;
    if (m_begun)
        m_startLimit->stop();
    else if (movedOn && m_startLimit->isActive())
        m_startLimit->start();
    if (m_pendingPosition >= 0 && isLoaded()) {
        const qint64 ms = m_pendingPosition;
        // Cleared before the seek, so that currentTime reads m_positionMs again.
        m_pendingPosition = -1;
        setCurrentTime(ms / 1000.0);
    }
    if (status == QMediaPlayer::EndOfMedia && m_playing) {
        // Cleared before the signal, so a slot that calls play again is not undone afterwards.
        m_playing = false;
        Q_EMIT didFinishPlaying(true);
    }
}

void AudioPlayerQt::onPosition(quint64 seq, qint64 ms)
{
    // After a second seek m_seeks is 2, so a report still numbered 1 is ignored and the shown time
    // does not jump back.
    if (seq != m_seeks)
        return;
    m_positionMs = ms;
    if (ms > 0 && m_playing && isLoaded()) {
        m_begun = true;
        m_startLimit->stop();
    }
}

void AudioPlayerQt::onError(const QString &message)
{
    if (m_failed)
        return;
    m_failed = true;
    m_playing = false;
    m_startLimit->stop();
    Q_EMIT decodeErrorDidOccur(message);
}

void AudioPlayerQt::giveUpStarting()
{
    // The media player is let go at once, muted: should it still start, no one hears it.
    QMetaObject::invokeMethod(m_worker, &AudioPlayerWorker::abandon, Qt::QueuedConnection);
    onError(QStringLiteral("The sound did not start within %1 s.").arg(startLimitMs / 1000));
}

} // namespace platform
