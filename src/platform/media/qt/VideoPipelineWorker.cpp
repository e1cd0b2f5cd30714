#include "VideoPipelineWorker.h"

#include "platform/media/VideoBackend.h"
#include "platform/media/qt/MediaPlayerMaker.h"
#include "platform/media/qt/VideoFrameConverter.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform {

namespace {

// A stream that fails this many times in a row is given up; a restart that got this far
// into the video before the next failure does not count against it.
constexpr int kMaxRestarts = 3;
constexpr qint64 kProgressMs = 1000;
// A pipeline being paused that shows no further picture for this long has settled in its pause.
constexpr int kPauseSettleMs = 100;

} // namespace

VideoPipelineWorker::VideoPipelineWorker(std::shared_ptr<FrameSlot> frames, Hooks hooks)
    : m_frames(std::move(frames))
    , m_hooks(std::move(hooks))
{ }

VideoPipelineWorker::~VideoPipelineWorker() = default;

void VideoPipelineWorker::open(const QUrl &url, float volume, qint64 startMs)
{
    m_startMs = std::max<qint64>(0, startMs);
    // None once the application's end has begun; every command then does nothing.
    m_player = MediaPlayerMaker::make(this, true);
    if (!m_player)
        return;
    m_sink = new QVideoSink(this);
    m_audio = m_player->audioOutput();
    m_audio->setVolume(volume);
    m_player->setVideoSink(m_sink);
    m_progressWatch = new QTimer(this);
    m_progressWatch->setSingleShot(true);
    m_progressWatch->setInterval(VideoBackend::kDataWatchMs);
    connect(m_progressWatch, &QTimer::timeout, this, &VideoPipelineWorker::onNoProgress);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoPipelineWorker::onFrame);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus s) { onStatus(int(s)); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState s) {
                if (s == QMediaPlayer::PlayingState)
                    watchProgress();
                else
                    m_progressWatch->stop();
                if (!m_restarting)
                    Q_EMIT stateReported(m_seq, s == QMediaPlayer::PlayingState);
            });
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { Q_EMIT durationReported(ms); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (ms > m_progressMs) {
            m_progressMs = ms;
            watchProgress();
        }
        // Until it has gone where it was asked to start, the player's position says nothing.
        if (m_started || m_startMs == 0)
            Q_EMIT positionReported(m_seq, ms);
    });
    connect(m_player, &QMediaPlayer::bufferProgressChanged, this,
            [this](float p) { Q_EMIT bufferReported(p); });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) { onError(message); });
    m_player->setSource(url);
}

void VideoPipelineWorker::onStatus(int status)
{
    if (m_lost)
        return;
    switch (QMediaPlayer::MediaStatus(status)) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        if (!m_ready && !m_failed) {
            m_ready = true;
            m_started = m_startMs == 0;
            Q_EMIT readyReported(m_player->duration());
            watchProgress();
        }
        // Only a player that has loaded knows whether it can seek; it says so right after.
        if (QMediaPlayer::MediaStatus(status) == QMediaPlayer::LoadedMedia && !m_loaded)
            QMetaObject::invokeMethod(this, &VideoPipelineWorker::onLoaded, Qt::QueuedConnection);
        if (QMediaPlayer::MediaStatus(status) == QMediaPlayer::EndOfMedia) {
            m_loaded = true;
            m_waiting = false;
            m_heldForData = false;
            // A stream whose server went away cannot be read from where a seek put it: the
            // seek brings no picture, and the next play ends at once on the old last
            // picture, with no error from the backend. Ending there would leave the player
            // dead and silent, so it is reported as a stream that cannot be played. A seek to
            // the last second may rightly end before its picture comes.
            const qint64 duration = m_player->duration();
            if (m_ready && !m_failed && m_seekUnshown && m_handOvers > 0 && duration > 0
                && m_seekMs + kProgressMs <= duration) {
                m_failed = true;
                const QString error = m_player->errorString();
                Q_EMIT failureReported(
                    error.isEmpty() ? QStringLiteral("the stream cannot be read again") : error);
                break;
            }
            Q_EMIT endReported(m_seq);
        }
        break;
    case QMediaPlayer::StalledMedia:
        Q_EMIT stallReported();
        break;
    case QMediaPlayer::InvalidMedia:
        // A source that never loaded is a failure; after loading, the backend reports this
        // for some seeks in the paused state, which is harmless.
        if (!m_ready && !m_failed) {
            m_failed = true;
            Q_EMIT failureReported(m_player->errorString());
        }
        break;
    default:
        break;
    }
}

void VideoPipelineWorker::onError(const QString &message)
{
    takeError(message);
    if (m_hooks.streamError)
        m_hooks.streamError();
}

void VideoPipelineWorker::takeError(const QString &message)
{
    if (m_failed || m_lost)
        return;
    if (!m_ready) {
        m_failed = true;
        Q_EMIT failureReported(message);
        return;
    }
    // A stream error while nothing plays (paused, at its end, or held for data) leaves a
    // pipeline whose next play ends at once on the picture shown. It is not a failure to show:
    // the GUI side loads the source anew for the next play, or at once if one is under way.
    if (m_heldForData || m_player->playbackState() != QMediaPlayer::PlayingState) {
        m_lost = true;
        m_waiting = false;
        m_heldForData = false;
        m_progressWatch->stop();
        // Held, the clock had run on past the picture shown: the new pipeline goes on from
        // that picture.
        if (m_clockAhead && m_shownMs >= 0)
            Q_EMIT positionReported(m_seq, m_shownMs);
        Q_EMIT lostReported();
        return;
    }
    // A stream error while playing stops the picture for good, while the pipeline stays in
    // its playing state and its clock runs on: Qt's GStreamer sink fails the stream when the
    // hand-over of one picture outlasts its wait, as on a machine that starves this thread
    // for a moment. The stream is started anew from the picture shown last; one breakage
    // may bring several reports, which start it once.
    if (m_restartQueued)
        return;
    m_restartQueued = true;
    m_restartMessage = message;
    QMetaObject::invokeMethod(this, &VideoPipelineWorker::restart, Qt::QueuedConnection);
}

void VideoPipelineWorker::restart()
{
    m_restartQueued = false;
    if (m_failed || m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    // A stream that breaks again and again before it gets a second further cannot be played
    // here: it is stopped and reported as one that never loaded. A seek whose picture has
    // not come yet is where the user wants to be, not the picture shown before it.
    const qint64 from = m_seekUnshown ? m_seekMs : std::max<qint64>(0, m_shownMs);
    if (m_restarts > 0 && from - m_restartMs >= kProgressMs)
        m_restarts = 0;
    if (++m_restarts > kMaxRestarts) {
        m_failed = true;
        m_awaitingRestartFrame = false;
        m_player->pause();
        Q_EMIT failureReported(m_restartMessage);
        return;
    }
    // A seek while playing starts the stream again, but leaves the pipeline standing at its
    // first picture with its running time gone on; pausing first would wait on a picture the
    // broken stream never brings. So the seek comes first, and once its first picture is in,
    // a pause, the same seek and play set the clock right (resumeAfterRestart).
    m_restartMs = from;
    m_pending = QVideoFrame();
    m_awaitingRestartFrame = true;
    m_progressMs = from;
    m_player->setPosition(from);
    // Its picture is watched for as any data is (onNoProgress).
    watchProgress();
}

void VideoPipelineWorker::resumeAfterRestart()
{
    if (!m_resumeQueued)
        return;
    m_resumeQueued = false;
    if (m_failed || m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    // The GUI side keeps seeing the player play throughout.
    m_restarting = true;
    m_player->pause();
    m_progressMs = m_restartMs;
    m_player->setPosition(m_restartMs);
    m_player->play();
    m_restarting = false;
}

void VideoPipelineWorker::onLoaded()
{
    m_loaded = true;
    if (!m_started)
        startWhereAsked();
}

void VideoPipelineWorker::startWhereAsked()
{
    if (m_failed || m_started)
        return;
    m_started = true;
    // A loaded player stands stopped and takes a position only once paused; it plays from
    // there if a play was asked meanwhile (from the start, if it cannot seek). The GUI side
    // already shows what was asked.
    m_restarting = true;
    if (m_player->isSeekable()) {
        m_player->pause();
        m_progressMs = m_startMs;
        m_player->setPosition(m_startMs);
    }
    if (m_playWhenReady)
        m_player->play();
    m_restarting = false;
}

void VideoPipelineWorker::onFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    m_seekUnshown = false;
    // Qt's GStreamer sink hands each picture over from its streaming thread and waits for
    // this call a short while only; a call that outlasts the wait fails the stream, which
    // then stops for good while the clock runs on. So the picture is only kept here and
    // converted once the call has returned; a newer one replaces it.
    const bool queued = m_pending.isValid();
    if (queued) {
        QMutexLocker lock(&m_frames->mutex);
        ++m_frames->produced;
        ++m_frames->dropped;
    }
    m_pending = frame;
    m_pendingSeq = m_seq;
    if (!queued)
        QMetaObject::invokeMethod(this, &VideoPipelineWorker::convertPending, Qt::QueuedConnection);
    if (m_awaitingRestartFrame) {
        m_awaitingRestartFrame = false;
        m_resumeQueued = true;
        QMetaObject::invokeMethod(this, &VideoPipelineWorker::resumeAfterRestart,
                                  Qt::QueuedConnection);
    }
    if (frame.startTime() >= 0)
        m_progressMs = std::max(m_progressMs, frame.startTime() / 1000);
    watchProgress();
    // The player is not touched while the sink waits for this call: it goes on once it has
    // returned.
    if (m_waiting)
        QMetaObject::invokeMethod(this, &VideoPipelineWorker::resumeAfterWait,
                                  Qt::QueuedConnection);
    ++m_handOvers;
    if (m_hooks.handOver)
        m_hooks.handOver(m_handOvers);
}

void VideoPipelineWorker::watchProgress()
{
    if (m_player->playbackState() == QMediaPlayer::PlayingState && !m_failed && !m_lost)
        m_progressWatch->start();
}

void VideoPipelineWorker::onNoProgress()
{
    if (m_failed || m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    // Loading has its own end: the player fails a source it cannot read.
    if (!m_ready) {
        watchProgress();
        return;
    }
    // A thread kept from running for a while may find the clock gone on before it heard so.
    const qint64 now = m_player->position();
    if (now > m_progressMs) {
        m_progressMs = now;
        watchProgress();
        return;
    }
    // A restart whose picture does not come within the watch found the stream still broken:
    // a pipeline whose source failed (its server went away) takes the seek and brings neither
    // a picture nor another error. It counts as a breakage again, so that one that stays
    // broken is given up as such rather than waited for until the data-wait limit.
    if (m_awaitingRestartFrame) {
        m_awaitingRestartFrame = false;
        if (!m_waiting) {
            m_waiting = true;
            Q_EMIT waitingReported(m_seq, true);
        }
        takeError(m_restartMessage);
        return;
    }
    if (m_waiting)
        return;
    m_waiting = true;
    Q_EMIT waitingReported(m_seq, true);
    // A restart waits for a picture of its own and sets the clock right once it comes.
    if (m_restartQueued || m_resumeQueued)
        return;
    // Left playing, the pipeline's clock runs on without pictures, and the pictures that come
    // late are dropped as too late: the video would jump ahead by the whole wait. Paused, it
    // takes the first picture that comes and goes on from the last shown.
    m_heldForData = true;
    m_clockAhead = true;
    m_restarting = true;
    m_player->pause();
    m_restarting = false;
}

void VideoPipelineWorker::resumeAfterWait()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    if (m_heldForData) {
        m_heldForData = false;
        if (!m_failed) {
            m_restarting = true;
            playFromShown();
            m_restarting = false;
        }
    }
    Q_EMIT waitingReported(m_seq, false);
    watchProgress();
}

void VideoPipelineWorker::playFromShown()
{
    // Held for data, its clock and sound had gone on for a while past the last picture, and the
    // pictures up to there would be dropped as late: the video would skip seconds. So it plays
    // from the picture shown last, which the source reads anew from there.
    if (m_clockAhead && m_shownMs >= 0) {
        m_progressMs = m_shownMs;
        m_player->setPosition(m_shownMs);
    }
    m_clockAhead = false;
    m_player->play();
}

void VideoPipelineWorker::convertPending()
{
    const QVideoFrame frame = std::exchange(m_pending, QVideoFrame());
    if (!frame.isValid())
        return;
    QSize hint;
    {
        QMutexLocker lock(&m_frames->mutex);
        hint = m_frames->hint;
    }
    if (m_hooks.conversion)
        m_hooks.conversion();
    QImage image = VideoFrameConverter::toImage(frame, hint);
    if (image.isNull())
        return;
    const QSize natural = frame.size();
    if (image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool notify = false;
    {
        QMutexLocker lock(&m_frames->mutex);
        if (m_frames->waiting)
            ++m_frames->dropped;
        notify = !m_frames->waiting;
        m_frames->image = std::move(image);
        m_frames->natural = natural;
        m_frames->timeMs = frame.startTime() >= 0 ? frame.startTime() / 1000 : -1;
        if (m_frames->timeMs >= 0)
            m_shownMs = m_frames->timeMs;
        m_frames->waiting = true;
        ++m_frames->produced;
    }
    if (frame.startTime() >= 0)
        Q_EMIT positionReported(m_pendingSeq, frame.startTime() / 1000);
    if (notify)
        Q_EMIT frameReported();
}

void VideoPipelineWorker::play(quint64 seq)
{
    m_seq = seq;
    // The GUI side plays a lost pipeline in a new one.
    if (m_lost)
        return;
    // Held for data, it goes on by itself once a picture comes.
    if (m_heldForData)
        return;
    // Played before it has loaded, a player that is to start elsewhere would first show its
    // start: it waits until it has loaded.
    if (!m_started)
        m_playWhenReady = true;
    if (!m_started && m_startMs > 0)
        return;
    if (m_player)
        playFromShown();
}

void VideoPipelineWorker::pause(quint64 seq)
{
    m_seq = seq;
    m_awaitingRestartFrame = false;
    m_resumeQueued = false;
    m_playWhenReady = false;
    m_waiting = false;
    m_heldForData = false;
    if (m_progressWatch)
        m_progressWatch->stop();
    if (m_player)
        m_player->pause();
}

void VideoPipelineWorker::seek(quint64 seq, qint64 ms)
{
    m_seq = seq;
    m_pending = QVideoFrame();
    m_restarts = 0;
    // A restart under way goes on from where the user asked.
    m_restartMs = ms;
    m_seekUnshown = true;
    m_seekMs = ms;
    m_clockAhead = false;
    // Only the clock going on past where the seek put it is progress.
    m_progressMs = ms;
    if (!m_player) {
        Q_EMIT seekReported(seq, 0);
        return;
    }
    // The player takes no position before it has loaded (it buffers, and may show its first
    // pictures, a while before): it goes there once it has.
    if ((!m_started || !m_loaded) && !m_failed) {
        // One that plays already goes on playing from there.
        if (m_started)
            m_playWhenReady = m_player->playbackState() == QMediaPlayer::PlayingState;
        m_startMs = ms;
        m_started = false;
        Q_EMIT seekReported(seq, ms);
        return;
    }
    if (m_hooks.seek)
        m_hooks.seek();
    // A player that ran to its end has stopped; it takes a position only once paused.
    if (m_player->playbackState() == QMediaPlayer::StoppedState && m_ready)
        m_player->pause();
    m_player->setPosition(ms);
    watchProgress();
    Q_EMIT seekReported(seq, ms);
}

void VideoPipelineWorker::setVolume(float volume)
{
    if (m_audio)
        m_audio->setVolume(volume);
}

void VideoPipelineWorker::shutdown()
{
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    // Not stopped first: a stop rewinds the pipeline, and a network source reads its start
    // anew with a request of its own. Deleting the player takes the pipeline down as it is.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    // Nothing plays here any more, whatever is still queued.
    m_failed = true;
    if (m_progressWatch)
        m_progressWatch->stop();
    // Deleting a player lets go of its audio output and its picture sink, and Qt's GStreamer
    // backend rebuilds the pipeline for each. One that plays is paused for that, played again
    // and flushed with a seek to where it stands, which the network source reads with a new
    // request; one that has settled in a pause is only rebuilt. So a playing pipeline is
    // paused first and let go once its pause has taken: the pause shows one picture, and then
    // none come. One whose data does not come cannot settle, and goes after a while as it is.
    if (m_player && m_sink && m_player->playbackState() == QMediaPlayer::PlayingState) {
        auto *settled = new QTimer(this);
        settled->setSingleShot(true);
        settled->setInterval(kPauseSettleMs);
        connect(settled, &QTimer::timeout, this, &VideoPipelineWorker::finishShutdown);
        connect(m_sink, &QVideoSink::videoFrameChanged, settled, qOverload<>(&QTimer::start));
        QTimer::singleShot(kProgressMs, this, &VideoPipelineWorker::finishShutdown);
        m_player->pause();
        return;
    }
    finishShutdown();
}

void VideoPipelineWorker::finishShutdown()
{
    QThread *thread = QThread::currentThread();
    delete this;
    thread->quit();
}

} // namespace platform
