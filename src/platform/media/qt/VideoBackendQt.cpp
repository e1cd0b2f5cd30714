#include "VideoBackendQt.h"

#include "platform/core/Clock.h"
#include "platform/media/VideoThreads.h"

#include <QThread>
#include <QTimer>

namespace platform {

VideoBackendQt::VideoBackendQt(QObject *parent, VideoPipelineWorker::Hooks hooks)
    : VideoBackend(parent)
    , m_hooks(std::move(hooks))
    , m_frames(std::make_shared<VideoPipelineWorker::FrameSlot>())
{
    m_waitLimit = new Timer(this);
    m_waitLimit->setSingleShot(true);
    m_waitLimit->setInterval(kDataWaitLimitMs);
    connect(m_waitLimit, &Timer::timeout, this, &VideoBackendQt::giveUpWaiting);
    // Real time, as the pipeline's own watch.
    m_seekWatch = new QTimer(this);
    m_seekWatch->setSingleShot(true);
    m_seekWatch->setInterval(kDataWatchMs);
    connect(m_seekWatch, &QTimer::timeout, this, &VideoBackendQt::onSeekUnanswered);
}

VideoBackendQt::~VideoBackendQt()
{
    stopPipeline();
}

void VideoBackendQt::stopPipeline()
{
    if (!m_worker)
        return;
    // The worker stops its pipeline and ends its thread on its own time.
    disconnect(m_worker, nullptr, this, nullptr);
    QMetaObject::invokeMethod(m_worker, &VideoPipelineWorker::shutdown, Qt::QueuedConnection);
    VideoThreads::retire(m_thread);
    m_worker = nullptr;
    m_thread = nullptr;
}

void VideoBackendQt::setSource(const QUrl &url)
{
    if (m_worker)
        return;
    m_source = url;
    startPipeline(0);
}

void VideoBackendQt::reload()
{
    // The old pipeline may still hand a picture to its slot: the new one gets a slot of its
    // own, with the size asked and the counts so far.
    auto frames = std::make_shared<VideoPipelineWorker::FrameSlot>();
    {
        QMutexLocker lock(&m_frames->mutex);
        frames->hint = m_frames->hint;
        frames->produced = m_frames->produced;
        frames->taken = m_frames->taken;
        frames->dropped = m_frames->dropped;
    }
    stopPipeline();
    m_frames = std::move(frames);
    // Seeks the old pipeline never answered are over, unfinished.
    for (SeekCompletion &done : m_seeks) {
        if (done)
            QMetaObject::invokeMethod(
                this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
    }
    m_seeks.clear();
    m_seekWatch->stop();
    m_status = Status::Unknown;
    m_buffer = 0.0f;
    const qint64 from = m_durationMs > 0 ? std::min(m_positionMs, m_durationMs) : m_positionMs;
    startPipeline(from);
    Q_EMIT statusChanged();
    Q_EMIT loadedTimeRangesChanged();
}

void VideoBackendQt::startPipeline(qint64 startMs)
{
    m_thread = VideoThreads::start(QStringLiteral("velmora-video"));
    m_worker = new VideoPipelineWorker(m_frames, m_hooks);
    m_worker->moveToThread(m_thread);
    m_pipeline = VideoPipelineWorker::State::Opening;
    m_answered = m_seq;

    connect(m_worker, &VideoPipelineWorker::stateReported, this, &VideoBackendQt::onPipelineState);
    connect(m_worker, &VideoPipelineWorker::failureReported, this, &VideoBackendQt::fail);
    connect(m_worker, &VideoPipelineWorker::durationReported, this, [this](qint64 ms) {
        if (ms <= 0 || ms == m_durationMs)
            return;
        m_durationMs = ms;
        Q_EMIT durationChanged();
    });
    connect(m_worker, &VideoPipelineWorker::positionReported, this, [this](quint64 seq, qint64 ms) {
        if (seq >= m_seekSeq)
            m_positionMs = ms;
    });
    connect(m_worker, &VideoPipelineWorker::seekReported, this, [this](quint64 seq, qint64 ms) {
        const bool newest = seq >= m_seekSeq;
        m_answered = std::max(m_answered, seq);
        if (newest) {
            m_positionMs = ms;
            m_seekWatch->stop();
        }
        SeekCompletion done = m_seeks.take(seq);
        if (newest)
            Q_EMIT timeJumped();
        if (done)
            done(newest);
    });
    connect(m_worker, &VideoPipelineWorker::bufferReported, this, [this](float progress) {
        m_buffer = progress;
        Q_EMIT loadedTimeRangesChanged();
    });
    connect(m_worker, &VideoPipelineWorker::endReported, this, [this](quint64 seq) {
        if (seq < m_seekSeq)
            return;
        if (m_durationMs > 0)
            m_positionMs = m_durationMs;
        if (seq >= m_stateSeq)
            setPlaying(false);
        Q_EMIT didPlayToEndTime();
    });
    connect(m_worker, &VideoPipelineWorker::stallReported, this, &VideoBackend::playbackStalled);
    connect(m_worker, &VideoPipelineWorker::frameReported, this, &VideoBackendQt::takeFrame);

    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, url = m_source, v = effectiveVolume(), startMs] {
            w->open(url, v, startMs);
        },
        Qt::QueuedConnection);
}

void VideoBackendQt::onPipelineState(quint64 seq, VideoPipelineWorker::State state)
{
    using State = VideoPipelineWorker::State;
    m_pipeline = state;
    m_pipelineSeq = seq;
    m_answered = std::max(m_answered, seq);
    if (state == State::Preparing && m_status == Status::Unknown) {
        m_status = Status::ReadyToPlay;
        updateWaiting();
        Q_EMIT statusChanged();
    }
    // A pipeline whose stream broke while it played no more: a play under way, held for data,
    // goes on from where it was in a new one; that load shows as one and fails in its own
    // time if the source does not answer. Otherwise the next play loads it anew.
    if (state == State::Lost) {
        if (m_playing) {
            reload();
            m_awaitingPicture = true;
            sendPlay();
        }
        return;
    }
    // A report from before the last play or pause asked says nothing of what is shown; nor
    // does one of a pipeline that has not loaded, which plays as soon as it can.
    if (seq < m_stateSeq || state == State::Opening || state == State::Preparing
        || state == State::Failed)
        return;
    setPlaying(VideoPipelineWorker::showsPlaying(state));
    updateWaiting();
}

void VideoBackendQt::fail(const QString &message)
{
    // Reported once: a source that never loaded, a stream that broke for good, or data that
    // stopped coming.
    if (m_status == Status::Failed)
        return;
    m_status = Status::Failed;
    // Nothing plays until a play loads the source anew.
    setPlaying(false);
    Q_EMIT statusChanged();
    Q_EMIT failed(message);
}

void VideoBackendQt::watchSeek()
{
    if (m_seekSeq > m_answered)
        m_seekWatch->start();
}

void VideoBackendQt::onSeekUnanswered()
{
    // Only a play waits; one asked later starts the watch again.
    if (m_seekSeq <= m_answered || !m_playing)
        return;
    m_awaitingPicture = true;
    updateWaiting();
}

void VideoBackendQt::updateWaiting()
{
    // A report from before the last play or pause asked says nothing of this play.
    const bool pipelineWaits
        = m_pipelineSeq >= m_stateSeq && VideoPipelineWorker::showsWaiting(m_pipeline);
    // Only a play that is ready waits for data; a failure ends the wait for good.
    const bool waiting
        = m_playing && m_status == Status::ReadyToPlay && (pipelineWaits || m_awaitingPicture);
    // One wait has one limit, counted from its first showing until a picture comes, across
    // the reloads and restarts it goes through meanwhile; it ends only with the play.
    if (waiting && !m_waitLimit->isActive())
        m_waitLimit->start();
    setWaitingForData(waiting);
}

void VideoBackendQt::giveUpWaiting()
{
    if (!m_playing || !m_worker)
        return;
    // The pipeline is left paused; a play loads the source anew, as after any failure.
    const quint64 seq = ++m_seq;
    m_stateSeq = seq;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, seq] { w->pause(seq); }, Qt::QueuedConnection);
    fail(QStringLiteral("no data came for %1 seconds").arg(kDataWaitLimitMs / 1000));
}

void VideoBackendQt::setPlaying(bool playing)
{
    if (!playing) {
        m_awaitingPicture = false;
        m_waitLimit->stop();
    }
    if (m_playing != playing) {
        m_playing = playing;
        Q_EMIT rateChanged();
    }
    updateWaiting();
}

void VideoBackendQt::play()
{
    if (!m_worker)
        return;
    // A failed or lost pipeline never plays again: the source is tried anew.
    // The play waits for the new pipeline's first picture, under the limit of the wait it may
    // be in already.
    if (m_status == Status::Failed || m_pipeline == VideoPipelineWorker::State::Lost) {
        reload();
        m_awaitingPicture = true;
    }
    sendPlay();
    setPlaying(true);
    watchSeek();
}

void VideoBackendQt::sendPlay()
{
    const quint64 seq = ++m_seq;
    m_stateSeq = seq;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, seq] { w->play(seq); }, Qt::QueuedConnection);
}

void VideoBackendQt::pause()
{
    if (!m_worker)
        return;
    const quint64 seq = ++m_seq;
    m_stateSeq = seq;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, seq] { w->pause(seq); }, Qt::QueuedConnection);
    setPlaying(false);
}

VideoTime VideoBackendQt::currentTime() const
{
    return VideoTime::fromMSecs(m_positionMs);
}

VideoTime VideoBackendQt::duration() const
{
    return m_durationMs > 0 ? VideoTime::fromMSecs(m_durationMs) : VideoTime();
}

VideoTime VideoBackendQt::loadedTime() const
{
    if (m_durationMs <= 0)
        return {};
    return VideoTime::fromMSecs(qint64(double(m_durationMs) * m_buffer));
}

void VideoBackendQt::seekToTime(VideoTime time, SeekCompletion completion)
{
    if (!m_worker) {
        if (completion)
            QMetaObject::invokeMethod(
                this, [completion] { completion(false); }, Qt::QueuedConnection);
        return;
    }
    qint64 ms = std::max<qint64>(0, time.toMSecs());
    if (m_durationMs > 0)
        ms = std::min(ms, m_durationMs);
    const quint64 seq = ++m_seq;
    m_seekSeq = seq;
    m_positionMs = ms;
    if (completion)
        m_seeks.insert(seq, std::move(completion));
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, seq, ms] { w->seek(seq, ms); }, Qt::QueuedConnection);
    watchSeek();
}

void VideoBackendQt::setFrameSizeHint(const QSize &size)
{
    QMutexLocker lock(&m_frames->mutex);
    m_frames->hint = size;
}

void VideoBackendQt::applyVolume(float effective)
{
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, effective] { w->setVolume(effective); }, Qt::QueuedConnection);
}

void VideoBackendQt::takeFrame()
{
    {
        QMutexLocker lock(&m_frames->mutex);
        if (!m_frames->waiting)
            return;
        m_frame = std::move(m_frames->image);
        m_frames->image = QImage();
        m_natural = m_frames->natural;
        m_frameTimeMs = m_frames->timeMs;
        m_frames->waiting = false;
        ++m_frames->taken;
    }
    Q_EMIT frameChanged();
    // A picture moves: the wait is over, and the pipeline watches its data itself again (once
    // the seek whose pictures these are was answered). The one a held pipeline shows as it
    // stands does not move.
    if (m_answered >= m_seekSeq) {
        m_awaitingPicture = false;
        if (m_playing && !VideoPipelineWorker::showsWaiting(m_pipeline))
            m_waitLimit->stop();
        updateWaiting();
    }
}

VideoTime VideoBackendQt::currentFrameTime() const
{
    return m_frameTimeMs >= 0 ? VideoTime::fromMSecs(m_frameTimeMs) : VideoTime();
}

quint64 VideoBackendQt::framesProduced() const
{
    QMutexLocker lock(&m_frames->mutex);
    return m_frames->produced;
}

quint64 VideoBackendQt::framesDropped() const
{
    QMutexLocker lock(&m_frames->mutex);
    return m_frames->dropped;
}

} // namespace platform
