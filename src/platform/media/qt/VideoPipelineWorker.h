#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <QVideoFrame>
#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QTimer;
class QVideoSink;

namespace platform {

// The Qt Multimedia player of one VideoBackendQt, living on its own thread. Commands come
// in queued and carry the number the GUI side gave them; every report carries the number
// of the last command handled, so the GUI side can tell stale reports from fresh ones.
class VideoPipelineWorker : public QObject
{
    Q_OBJECT
public:
    // Where the player stands. Each state is entered in setState() alone and reported to the
    // GUI side from there.
    enum class State {
        // The source loads; nothing was heard of it yet.
        Opening,
        // It buffers (the GUI side is told it is ready) but has not loaded: it takes no
        // position yet. A play asked meanwhile plays from the start, if that is where it goes.
        Preparing,
        // Loaded and still: before the first play, or paused.
        Paused,
        Playing,
        // Playing as the GUI side sees it, but paused here: the pictures fell behind because
        // the data did not come. It goes on by itself once it has. Holding: not told yet.
        Holding,
        Held,
        // The stream broke while playing: it is started anew from the picture shown last,
        // unseen by the GUI side. Broken: a restart is on its way (further reports of the same
        // breakage are one); Restarting: its first picture is awaited; Refetching: it is late,
        // while its data comes, and the GUI side is told it waits; Restarted: it came, and the
        // clock is set right next.
        Broken,
        Restarting,
        Refetching,
        Restarted,
        Ended,
        // The stream broke while nothing played: this pipeline plays no more, and the GUI
        // side loads the source anew.
        Lost,
        // Reported failed once: it plays no more.
        Failed,
        // Shut down: every command does nothing.
        Closed,
    };
    Q_ENUM(State)

    // The newest picture, handed from this thread to the GUI thread. Only one picture waits
    // at a time: a newer one replaces it and counts as dropped.
    struct FrameSlot
    {
        QMutex mutex;
        QImage image;
        QSize natural;
        // Where in the video the picture belongs, in milliseconds; -1 when not known.
        qint64 timeMs = -1;
        QSize hint;
        bool waiting = false;
        quint64 produced = 0;
        quint64 taken = 0;
        quint64 dropped = 0;
    };

    // Calls made on the worker's thread at the points where a starved thread hurts, so that a
    // test can make any machine behave as a loaded one. The application sets none.
    struct Hooks
    {
        // During the hand-over of picture `number` of the pipeline (counting from 1), while
        // the sink waits for it.
        std::function<void(int number)> handOver;
        // Before each picture's conversion.
        std::function<void()> conversion;
        // Once a stream error was dealt with, so that a test knows it came.
        std::function<void()> streamError;
        // Before a loaded player takes a seek, where the backend may stand until its source
        // answers (its own time-out, on a server that stalls).
        std::function<void()> seek;
    };

    VideoPipelineWorker(std::shared_ptr<FrameSlot> frames, Hooks hooks);
    ~VideoPipelineWorker() override;

    // All of these run on the worker's thread.
    // Loads `url`; a play or a seek asked before it has loaded goes on from `startMs`.
    void open(const QUrl &url, float volume, qint64 startMs);
    void play(quint64 seq);
    void pause(quint64 seq);
    void seek(quint64 seq, qint64 ms);
    void setVolume(float volume);
    // Lets go of the pipeline (a playing one once paused), deletes this worker and ends the
    // thread.
    void shutdown();

    // Whether the GUI side shows a player in `state` playing, and waiting for data.
    static bool showsPlaying(State state);
    static bool showsWaiting(State state);

Q_SIGNALS:
    // The state entered, or a command handled. `durationMs` is known from Preparing on.
    void stateReported(quint64 seq, platform::VideoPipelineWorker::State state);
    void failureReported(const QString &message);
    void durationReported(qint64 ms);
    void positionReported(quint64 seq, qint64 ms);
    void seekReported(quint64 seq, qint64 ms);
    void bufferReported(float progress);
    void endReported(quint64 seq);
    void stallReported();
    void frameReported();

private:
    void setState(State next);
    void onStatus(int status);
    void onError(const QString &message);
    void onFrame(const QVideoFrame &frame);
    void onPosition(qint64 ms);
    void onBuffer(float progress);
    void onNoProgress();
    void convertPending();
    void takeError(const QString &message);
    void fail(const QString &message);
    void restart();
    void resumeAfterRestart();
    void onLoaded();
    void startWhereAsked();
    void watchProgress();
    void hold();
    void playOn();
    // Runs `step` on this thread once the current call has returned, unless the state has
    // changed meanwhile.
    void later(State expected, void (VideoPipelineWorker::*step)());
    void finishShutdown();

    std::shared_ptr<FrameSlot> m_frames;
    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_sink = nullptr;
    QAudioOutput *m_audio = nullptr;
    const Hooks m_hooks;
    State m_state = State::Opening;
    // The number of the last command handled.
    quint64 m_seq = 0;
    // The newest picture not converted yet, and the command number it came under.
    QVideoFrame m_pending;
    quint64 m_pendingSeq = 0;
    int m_handOvers = 0;
    // Opening and Preparing: where the player goes once it has loaded (0: it stays at the
    // start), and whether a play was asked.
    qint64 m_startMs = 0;
    bool m_playAsked = false;
    // Where in the video the newest picture converted belongs, in milliseconds.
    qint64 m_shownMs = -1;
    // Held: the picture shown when it was, and the data watches since without data.
    qint64 m_heldFromMs = -1;
    int m_stillWatches = 0;
    // Where a seek whose first picture has not come yet was asked to go; -1 none.
    qint64 m_unshownSeekMs = -1;
    // Where the pictures got to: the newest handed over, or where the player was put. Playing,
    // the watch runs out when no picture comes for kDataWatchMs.
    qint64 m_pictureMs = 0;
    QTimer *m_progressWatch = nullptr;
    QTimer *m_holdWatch = nullptr;
    // The player's buffer is full (as a local file's always is): held for data, it plays on.
    bool m_local = false;
    bool m_buffered = false;
    // The player said something of its buffer since the watch started: data comes (or came).
    bool m_dataCame = false;
    // Restarts after a stream error that came one after another, where the last began, and
    // the error that broke it.
    int m_restarts = 0;
    qint64 m_restartMs = 0;
    QString m_restartMessage;
};

} // namespace platform
