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

// A stream that fails this many times in a row is given up.
constexpr int kMaxRestarts = 3;
// A restart that got this far into the video before the next failure does not count against it.
constexpr qint64 kRestartProgressMs = 1000;
// A seek to the last this-many milliseconds of a clip may rightly end before its picture comes.
constexpr qint64 kSeekNearEndMs = 1000;
// The clock this far ahead of the newest picture: the pictures in between were dropped as late.
constexpr qint64 kBehindMs = 1000;
// No picture for this long while playing: the pipeline is held (the GUI side is told only after
// the data watch), so that its clock runs little past the last picture.
constexpr int kHoldMs = 300;
// Held, this many data watches in a row without data mean the data has stopped: a slow link's
// data comes in bursts, the more so on a busy machine, and a hold let go too early skips what
// its clock ran past.
constexpr int kStillWatches = 3;
// A pipeline being paused that shows no further picture for this long has settled in its pause;
// one that has not settled after kPauseSettleLimitMs goes as it is.
constexpr int kPauseSettleMs = 100;
constexpr int kPauseSettleLimitMs = 1000;

} // namespace

VideoPipelineWorker::VideoPipelineWorker(std::shared_ptr<FrameSlot> frames, Hooks hooks)
    : m_frames(std::move(frames))
    , m_hooks(std::move(hooks))
{ }

VideoPipelineWorker::~VideoPipelineWorker() = default;

bool VideoPipelineWorker::showsPlaying(State state)
{
    switch (state) {
    case State::Playing:
    case State::Holding:
    case State::Held:
    case State::Broken:
    case State::Restarting:
    case State::Refetching:
    case State::Restarted:
        return true;
    default:
        return false;
    }
}

bool VideoPipelineWorker::showsWaiting(State state)
{
    return state == State::Held || state == State::Refetching;
}

void VideoPipelineWorker::setState(State next)
{
    m_state = next;
    // Only a player that plays, starts anew or is held watches its data; one held quietly
    // goes on with the watch it played under.
    if (m_progressWatch) {
        if (next == State::Playing || next == State::Restarting || next == State::Refetching
            || next == State::Held)
            watchProgress();
        else if (next != State::Holding)
            m_progressWatch->stop();
        if (next != State::Playing)
            m_holdWatch->stop();
    }
    Q_EMIT stateReported(m_seq, next);
}

void VideoPipelineWorker::later(State expected, void (VideoPipelineWorker::*step)())
{
    QMetaObject::invokeMethod(
        this,
        [this, expected, step] {
            // Held quietly or said to be held, it is held.
            const auto held = [](State s) {
                return s == State::Holding || s == State::Held;
            };
            if (m_state == expected || (held(m_state) && held(expected)))
                (this->*step)();
        },
        Qt::QueuedConnection);
}

void VideoPipelineWorker::open(const QUrl &url, float volume, qint64 startMs)
{
    m_startMs = startMs > 0 ? startMs : -1;
    m_pictureMs = std::max<qint64>(0, startMs);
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
    m_holdWatch = new QTimer(this);
    m_holdWatch->setSingleShot(true);
    m_holdWatch->setInterval(kHoldMs);
    connect(m_holdWatch, &QTimer::timeout, this, [this] {
        if (m_state == State::Playing)
            hold();
    });
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoPipelineWorker::onFrame);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus s) { onStatus(int(s)); });
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { Q_EMIT durationReported(ms); });
    connect(m_player, &QMediaPlayer::positionChanged, this, &VideoPipelineWorker::onPosition);
    // A player that plays before it has loaded may say it can seek without saying it loaded.
    connect(m_player, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        if (seekable && m_state == State::Preparing)
            later(State::Preparing, &VideoPipelineWorker::onLoaded);
    });
    connect(m_player, &QMediaPlayer::bufferProgressChanged, this, &VideoPipelineWorker::onBuffer);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) { onError(message); });
    m_local = url.isLocalFile();
    m_buffered = m_local;
    m_player->setSource(url);
}

void VideoPipelineWorker::onBuffer(float progress)
{
    // The player's buffer is full once it holds a couple of seconds of the video ahead, or
    // once the whole file has come.
    m_dataCame = true;
    // A file on this machine has all its data at once, whatever the player says of its buffer.
    const bool full = progress >= 1.0f || m_local;
    if (full && !m_buffered && (m_state == State::Holding || m_state == State::Held))
        later(State::Held, &VideoPipelineWorker::playOn);
    m_buffered = full;
    Q_EMIT bufferReported(progress);
}

void VideoPipelineWorker::onStatus(int status)
{
    if (m_state == State::Lost || m_state == State::Failed || m_state == State::Closed)
        return;
    const auto s = QMediaPlayer::MediaStatus(status);
    if (s == QMediaPlayer::BufferingMedia || s == QMediaPlayer::BufferedMedia)
        m_dataCame = true;
    switch (s) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        // The first word of a source that can be read: the GUI side may show it as ready.
        if (m_state == State::Opening) {
            Q_EMIT durationReported(m_player->duration());
            setState(State::Preparing);
        }
        break;
    case QMediaPlayer::StalledMedia:
        Q_EMIT stallReported();
        return;
    case QMediaPlayer::InvalidMedia:
        // A source that never loaded is a failure; after loading, the backend reports this
        // for some seeks in the paused state, which is harmless.
        if (m_state == State::Opening)
            fail(m_player->errorString());
        return;
    default:
        return;
    }
    // Only a player that has loaded knows whether it can seek; it says so right after.
    if (s == QMediaPlayer::LoadedMedia && m_state == State::Preparing)
        later(State::Preparing, &VideoPipelineWorker::onLoaded);
    if (s != QMediaPlayer::EndOfMedia)
        return;
    // Ended before it said it had loaded, a player asked to go elsewhere goes there now: a
    // position asked is never lost.
    if (m_state == State::Preparing && m_startMs >= 0) {
        onLoaded();
        return;
    }
    // A stream whose server went away cannot be read from where a seek put it: the seek brings
    // no picture, and the next play ends at once on the old last picture, with no error from
    // the backend. Ending there would leave the player dead and silent, so it is reported as a
    // stream that cannot be played.
    const qint64 duration = m_player->duration();
    if (m_unshownSeekMs >= 0 && m_handOvers > 0 && duration > 0
        && m_unshownSeekMs + kSeekNearEndMs <= duration) {
        const QString error = m_player->errorString();
        fail(error.isEmpty() ? QStringLiteral("the stream cannot be read again") : error);
        return;
    }
    // A stream that ends well short of its length while it plays broke there: what came could
    // not be read on (an answer spoiled on its way). It is dealt with as any breakage, never
    // shown as played to its end.
    const qint64 reached = std::max(m_pictureMs, m_player->position());
    if (showsPlaying(m_state) && duration > 0 && reached + kSeekNearEndMs <= duration) {
        // Ended, the player has stopped, and takes a position only once paused.
        m_player->pause();
        takeError(QStringLiteral("the stream ended at %1 ms of %2").arg(reached).arg(duration));
        return;
    }
    setState(State::Ended);
    Q_EMIT endReported(m_seq);
}

void VideoPipelineWorker::onError(const QString &message)
{
    takeError(message);
    if (m_hooks.streamError)
        m_hooks.streamError();
}

void VideoPipelineWorker::takeError(const QString &message)
{
    switch (m_state) {
    case State::Opening:
        fail(message);
        return;
    case State::Preparing:
    case State::Paused:
    case State::Ended:
    case State::Holding:
    case State::Held:
        // A stream error while nothing plays (paused, at its end, or held for data) leaves a
        // pipeline whose next play ends at once on the picture shown. It is not a failure to
        // show: the GUI side loads the source anew for the next play, or at once if one is
        // under way, from the picture shown last.
        if ((m_state == State::Holding || m_state == State::Held) && m_shownMs >= 0)
            Q_EMIT positionReported(m_seq, m_shownMs);
        setState(State::Lost);
        return;
    case State::Playing:
    case State::Restarting:
    case State::Refetching:
    case State::Restarted:
        // A stream error while playing stops the picture for good, while the pipeline stays in
        // its playing state and its clock runs on: Qt's GStreamer sink fails the stream when
        // the hand-over of one picture outlasts its wait, as on a machine that starves this
        // thread for a moment. The stream is started anew from the picture shown last; one
        // breakage may bring several reports, which start it once.
        m_restartMessage = message;
        setState(State::Broken);
        later(State::Broken, &VideoPipelineWorker::restart);
        return;
    case State::Broken:
    case State::Lost:
    case State::Failed:
    case State::Closed:
        return;
    }
}

void VideoPipelineWorker::fail(const QString &message)
{
    setState(State::Failed);
    Q_EMIT failureReported(message);
}

void VideoPipelineWorker::restart()
{
    // A stream that breaks again and again before it gets a second further cannot be played
    // here: it is stopped and reported as one that never loaded. A seek whose picture has
    // not come yet is where the user wants to be, not the picture shown before it.
    const qint64 from = m_unshownSeekMs >= 0 ? m_unshownSeekMs : std::max<qint64>(0, m_shownMs);
    if (m_restarts > 0 && from - m_restartMs >= kRestartProgressMs)
        m_restarts = 0;
    if (++m_restarts > kMaxRestarts) {
        m_player->pause();
        fail(m_restartMessage);
        return;
    }
    // A seek while playing starts the stream again, but leaves the pipeline standing at its
    // first picture with its running time gone on; pausing first would wait on a picture the
    // broken stream never brings. So the seek comes first, and once its first picture is in,
    // a pause, the same seek and play set the clock right (resumeAfterRestart). Its picture is
    // watched for as any data is (onNoProgress).
    m_restartMs = from;
    m_pending = QVideoFrame();
    m_pictureMs = from;
    setState(State::Restarting);
    m_player->setPosition(from);
}

void VideoPipelineWorker::resumeAfterRestart()
{
    m_player->pause();
    m_pictureMs = m_restartMs;
    m_player->setPosition(m_restartMs);
    m_player->play();
    setState(State::Playing);
}

void VideoPipelineWorker::onLoaded()
{
    // A loaded player stands stopped and takes a position only once paused; it plays from
    // there if a play was asked meanwhile (from the start, if it cannot seek). The GUI side
    // already shows what was asked.
    if (m_startMs >= 0 && m_player->isSeekable()) {
        m_player->pause();
        m_pictureMs = m_startMs;
        m_player->setPosition(m_startMs);
    }
    m_startMs = -1;
    if (m_playAsked)
        m_player->play();
    setState(m_playAsked ? State::Playing : State::Paused);
}

void VideoPipelineWorker::onFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    ++m_handOvers;
    if (m_hooks.handOver)
        m_hooks.handOver(m_handOvers);
    // Until it has gone where it was asked to start, the player's pictures are of its start.
    if ((m_state == State::Opening || m_state == State::Preparing) && m_startMs >= 0)
        return;
    m_unshownSeekMs = -1;
    // Qt's GStreamer sink hands each picture over from its streaming thread and waits for
    // this call a short while only; a call that outlasts the wait fails the stream, which
    // then stops for good while the clock runs on. So the picture is only kept here and
    // converted once the call has returned; a newer one replaces it. The player is not
    // touched either until then.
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
    if (frame.startTime() >= 0)
        m_pictureMs = std::max(m_pictureMs, frame.startTime() / 1000);
    switch (m_state) {
    case State::Playing:
        watchProgress();
        break;
    case State::Restarting:
    case State::Refetching:
        setState(State::Restarted);
        later(State::Restarted, &VideoPipelineWorker::resumeAfterRestart);
        break;
    case State::Holding:
    case State::Held:
        // Paused, the pipeline shows the first picture that comes; it plays on from there
        // once the player has buffered enough, which it may have said before.
        if (m_buffered)
            later(State::Held, &VideoPipelineWorker::playOn);
        break;
    default:
        break;
    }
}

void VideoPipelineWorker::onPosition(qint64 ms)
{
    // The clock runs on while the pictures that come late are dropped as too late (the data
    // comes slower than the video plays): held, it waits for them.
    if (m_state == State::Playing && ms > m_pictureMs + kBehindMs)
        hold();
    // Until it has gone where it was asked to start, the player's position says nothing.
    const bool loading = m_state == State::Opening || m_state == State::Preparing;
    if (!loading || m_startMs < 0)
        Q_EMIT positionReported(m_seq, ms);
}

void VideoPipelineWorker::onNoProgress()
{
    switch (m_state) {
    case State::Playing:
        // No picture for a while, whether the clock stands or runs on: the data is late.
        hold();
        if (m_state == State::Holding)
            setState(State::Held);
        return;
    case State::Holding:
    case State::Held:
        // Held, it waits for its buffer to fill. Data that stops short of that (a server that
        // stalls, or pictures that fell behind on a busy machine though their data was there)
        // never fills it: once a picture past the hold has come and then no data for a few
        // watches, it plays what came, and is held again where that ends. The backend often
        // says nothing of its buffer until the whole file has come, so on a slow link this is
        // also what ends a wait.
        m_stillWatches = m_dataCame ? 0 : m_stillWatches + 1;
        if (m_stillWatches >= kStillWatches && m_shownMs > m_heldFromMs)
            playOn();
        else if (m_state == State::Holding)
            setState(State::Held);
        else
            watchProgress();
        return;
    case State::Restarting:
    case State::Refetching:
        // A restart reads the stream anew from the keyframe before its picture, which takes a
        // while on a slow link (the player says nothing of it at first): it waits for that
        // data, and the GUI side's limit counts. One whose data then stops for a whole watch
        // found the stream still broken: a pipeline whose source failed (its server went away)
        // takes the seek and brings neither a picture nor another error. It counts as a
        // breakage again, so that one that stays broken is given up as such rather than waited
        // for until the limit.
        if (m_state == State::Restarting)
            setState(State::Refetching);
        else if (m_dataCame)
            watchProgress();
        else
            takeError(m_restartMessage);
        return;
    default:
        return;
    }
}

void VideoPipelineWorker::watchProgress()
{
    m_dataCame = false;
    m_progressWatch->start();
    if (m_state == State::Playing)
        m_holdWatch->start();
}

void VideoPipelineWorker::hold()
{
    // With all its data at hand (a local file, or a buffer said full), the pictures are late
    // because the machine is busy: held, it would only stand still.
    if (m_buffered) {
        watchProgress();
        return;
    }
    // Left playing, the pipeline's clock runs on without pictures, and the pictures that come
    // late are dropped as too late. Paused, it keeps what comes. Pictures may be only late on
    // a busy machine: the GUI side is told it waits once they have stopped for the data watch.
    m_player->pause();
    m_heldFromMs = m_shownMs;
    m_stillWatches = 0;
    setState(State::Holding);
}

void VideoPipelineWorker::playOn()
{
    // A paused or held player goes on from where its clock stood, at most about a second past
    // the last picture after a hold (the pictures in between are lost); going back to that
    // picture would read the file anew from the keyframe before it, on a link that is slow
    // already. The pictures are counted from there.
    m_pictureMs = std::max(m_pictureMs, m_player->position());
    m_player->play();
    setState(State::Playing);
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
    switch (m_state) {
    case State::Opening:
    case State::Preparing:
        // Played before it has loaded, a player that is to start elsewhere would first show
        // its start: it waits until it has loaded.
        m_playAsked = true;
        if (m_player && m_startMs < 0)
            m_player->play();
        break;
    case State::Paused:
    case State::Ended:
        playOn();
        return;
    default:
        // Playing already; held for data, it goes on by itself once a picture comes; the GUI
        // side plays a lost or failed pipeline in a new one.
        break;
    }
    Q_EMIT stateReported(m_seq, m_state);
}

void VideoPipelineWorker::pause(quint64 seq)
{
    m_seq = seq;
    if (m_player)
        m_player->pause();
    if (showsPlaying(m_state)) {
        setState(State::Paused);
        return;
    }
    if (m_state == State::Opening || m_state == State::Preparing)
        m_playAsked = false;
    Q_EMIT stateReported(m_seq, m_state);
}

void VideoPipelineWorker::seek(quint64 seq, qint64 ms)
{
    m_seq = seq;
    m_pending = QVideoFrame();
    m_restarts = 0;
    // A restart under way goes on from where the user asked.
    m_restartMs = ms;
    m_unshownSeekMs = ms;
    // Only the clock going on past where the seek put it is progress.
    m_pictureMs = ms;
    switch (m_state) {
    case State::Opening:
    case State::Preparing:
        // The player takes no position before it has loaded (it buffers, and may show its
        // first pictures, a while before): it goes there once it has.
        m_startMs = ms;
        Q_EMIT seekReported(seq, m_player ? ms : 0);
        return;
    case State::Lost:
    case State::Failed:
    case State::Closed:
        // The GUI side loads the source anew from there.
        Q_EMIT seekReported(seq, ms);
        return;
    default:
        break;
    }
    if (m_hooks.seek)
        m_hooks.seek();
    // A player that ran to its end has stopped; it takes a position only once paused.
    if (m_state == State::Ended)
        m_player->pause();
    m_player->setPosition(ms);
    if (m_state == State::Ended)
        setState(State::Paused);
    else if (m_state == State::Playing)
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
    const bool playing
        = m_player && m_sink && m_player->playbackState() == QMediaPlayer::PlayingState;
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    // Not stopped first: a stop rewinds the pipeline, and a network source reads its start
    // anew with a request of its own. Deleting the player takes the pipeline down as it is.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    // Nothing plays here any more, whatever is still queued.
    m_state = State::Closed;
    if (m_progressWatch) {
        m_progressWatch->stop();
        m_holdWatch->stop();
    }
    // Deleting a player lets go of its audio output and its picture sink, and Qt's GStreamer
    // backend rebuilds the pipeline for each. One that plays is paused for that, played again
    // and flushed with a seek to where it stands, which the network source reads with a new
    // request; one that has settled in a pause is only rebuilt. So a playing pipeline is
    // paused first and let go once its pause has taken: the pause shows one picture, and then
    // none come. One whose data does not come cannot settle, and goes after a while as it is.
    if (playing) {
        auto *settled = new QTimer(this);
        settled->setSingleShot(true);
        settled->setInterval(kPauseSettleMs);
        connect(settled, &QTimer::timeout, this, &VideoPipelineWorker::finishShutdown);
        connect(m_sink, &QVideoSink::videoFrameChanged, settled, qOverload<>(&QTimer::start));
        QTimer::singleShot(kPauseSettleLimitMs, this, &VideoPipelineWorker::finishShutdown);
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
