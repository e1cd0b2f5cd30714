/*
 * Imitates a video player with plain fields that the test changes, setting a field before emitting
 * its own signal. Seeks wait in a queue and by default complete through the event loop, which also
 * carries the failures of a backend told to fail every load. Tests that rely on either must let
 * events run.
 */
#include "VideoBackendFake.h"

#include <QPointer>

namespace platform {

namespace {
QList<QPointer<VideoBackendFake>> &made()
{
    static QList<QPointer<VideoBackendFake>> list;
    return list;
}
} // namespace

VideoBackendFake::VideoBackendFake(QObject *parent)
    : VideoBackend(parent)
{
    // Takes the application volume as it stands now; applyVolume() runs only on a later change.
    m_heard = effectiveVolume();
    made().append(this);
}

VideoBackendFake::~VideoBackendFake() = default;

void VideoBackendFake::install()
{
    made().clear();
    VideoBackend::setFactory([](QObject *parent) { return new VideoBackendFake(parent); });
}

void VideoBackendFake::uninstall()
{
    VideoBackend::setFactory({});
    made().clear();
}

QList<VideoBackendFake *> VideoBackendFake::instances()
{
    QList<VideoBackendFake *> alive;
    for (const auto &p : made())
        if (p)
            alive.append(p);
    return alive;
}

void VideoBackendFake::setSource(const QUrl &url)
{
    m_source = url;
}

void VideoBackendFake::setPlaying(bool playing)
{
    // Comes before the early return, so a pause ends the wait even when nothing was playing.
    if (!playing)
        setWaitingForData(false);
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT rateChanged();
}

void VideoBackendFake::play()
{
    ++m_playCalls;
    // A failed load starts over as Unknown, while the current time is left where it was.
    if (m_status == Status::Failed) {
        ++m_reloads;
        m_status = Status::Unknown;
        Q_EMIT statusChanged();
        // Null means no automatic failure; an empty but non-null message still fails the load.
        if (!m_failEveryLoad.isNull())
            queueFailure();
    }
    setPlaying(true);
}

void VideoBackendFake::failEveryLoad(const QString &message)
{
    m_failEveryLoad = message;
    queueFailure();
}

void VideoBackendFake::queueFailure()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked when the event runs: if the load has become ready or failed meanwhile, this
            // failure is dropped.
            if (m_status == Status::Unknown)
                makeFailed(m_failEveryLoad);
        },
        Qt::QueuedConnection);
}

void VideoBackendFake::pause()
{
    ++m_pauseCalls;
    setPlaying(false);
}

void VideoBackendFake::seekToTime(VideoTime time, SeekCompletion completion)
{
    m_seekLog.push_back(time);
    m_pending.push_back({time, std::move(completion)});
    // Each seek queues one completion of whichever seek is then oldest; if the test has already
    // completed them all, it does nothing.
    if (m_autoSeek) {
        QPointer<VideoBackendFake> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->completeSeek();
            },
            Qt::QueuedConnection);
    }
}

bool VideoBackendFake::completeSeek(bool all)
{
    bool any = false;
    do {
        if (m_pending.empty())
            return any;
        // Taken out before the signal and the completion run, since either may start another seek
        // and change the vector. With `all`, such a new seek is completed in this loop too.
        Seek seek = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        m_current = seek.time;
        any = true;
        Q_EMIT timeJumped();
        if (seek.completion)
            seek.completion(true);
    } while (all);
    return any;
}

void VideoBackendFake::makeReady(VideoTime duration)
{
    m_duration = duration;
    m_status = Status::ReadyToPlay;
    Q_EMIT durationChanged();
    Q_EMIT statusChanged();
}

void VideoBackendFake::makeFailed(const QString &message)
{
    m_status = Status::Failed;
    // The playing flag is left alone, so if it was set, the next play() reloads without emitting
    // rateChanged().
    setWaitingForData(false);
    Q_EMIT statusChanged();
    Q_EMIT failed(message);
}

void VideoBackendFake::setLoadedTime(VideoTime time)
{
    m_loaded = time;
    Q_EMIT loadedTimeRangesChanged();
}

void VideoBackendFake::showFrame(const QImage &image)
{
    m_frame = image;
    Q_EMIT frameChanged();
}

void VideoBackendFake::playToEnd()
{
    // Set first, so slots on rateChanged() and didPlayToEndTime() already read the end position.
    m_current = m_duration;
    setPlaying(false);
    Q_EMIT didPlayToEndTime();
}

void VideoBackendFake::stall()
{
    // Only the signal is sent; status, playing and waiting stay as they are.
    Q_EMIT playbackStalled();
}

void VideoBackendFake::waitForData(bool waiting)
{
    // Asking for a wait while paused or not ready counts as false, and also ends a wait in
    // progress.
    setWaitingForData(waiting && m_playing && m_status == Status::ReadyToPlay);
}

} // namespace platform
