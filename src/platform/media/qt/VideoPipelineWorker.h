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

Q_SIGNALS:
    void stateReported(quint64 seq, bool playing);
    void readyReported(qint64 durationMs);
    void failureReported(const QString &message);
    void durationReported(qint64 ms);
    void positionReported(quint64 seq, qint64 ms);
    void seekReported(quint64 seq, qint64 ms);
    void bufferReported(float progress);
    void endReported(quint64 seq);
    void stallReported();
    // Playing, but neither a picture nor the clock went on for a while: the data does not come.
    // False once a picture comes again.
    void waitingReported(quint64 seq, bool waiting);
    // The stream broke while nothing played: this pipeline plays no more, and reports nothing
    // further.
    void lostReported();
    void frameReported();

private:
    void onFrame(const QVideoFrame &frame);
    void convertPending();
    void onStatus(int status);
    void onError(const QString &message);
    void takeError(const QString &message);
    void restart();
    void resumeAfterRestart();
    void onLoaded();
    void startWhereAsked();
    void watchProgress();
    void onNoProgress();
    void resumeAfterWait();
    void playFromShown();
    void finishShutdown();

    std::shared_ptr<FrameSlot> m_frames;
    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_sink = nullptr;
    QAudioOutput *m_audio = nullptr;
    // The newest picture not converted yet, and the command number it came under.
    QVideoFrame m_pending;
    quint64 m_pendingSeq = 0;
    quint64 m_seq = 0;
    const Hooks m_hooks;
    int m_handOvers = 0;
    // Where the player goes once it has loaded (0: it stays at the start), whether it went
    // there, and whether a play was asked before.
    qint64 m_startMs = 0;
    bool m_started = false;
    bool m_playWhenReady = false;
    // The player has loaded and knows whether it can seek.
    bool m_loaded = false;
    // Where in the video the newest picture converted belongs, in milliseconds.
    qint64 m_shownMs = -1;
    // Restarts after a stream error that came one after another, and where the last began.
    int m_restarts = 0;
    qint64 m_restartMs = 0;
    QString m_restartMessage;
    bool m_restartQueued = false;
    bool m_awaitingRestartFrame = false;
    bool m_resumeQueued = false;
    // Set while a restart pauses and plays, which the GUI side is not told.
    bool m_restarting = false;
    // A seek whose first picture has not come yet, and where it was asked to go.
    bool m_seekUnshown = false;
    qint64 m_seekMs = 0;
    bool m_ready = false;
    bool m_failed = false;
    bool m_lost = false;
    // Runs while playing and starts again at each picture or step of the clock; when it runs
    // out, the data is late: the pipeline is held paused (unseen by the GUI side) until a
    // picture comes again, so that its clock does not run ahead of what it has.
    QTimer *m_progressWatch = nullptr;
    qint64 m_progressMs = -1;
    bool m_waiting = false;
    bool m_heldForData = false;
    // Held once since the last seek: the clock went on past the picture shown last.
    bool m_clockAhead = false;
};

} // namespace platform
