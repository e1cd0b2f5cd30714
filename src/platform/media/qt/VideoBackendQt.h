#pragma once

#include "platform/media/VideoBackend.h"
#include "platform/media/qt/VideoPipelineWorker.h"

#include <QHash>
#include <memory>

class QThread;
class QTimer;

namespace platform {

class Timer;

// The Qt Multimedia backend: a QMediaPlayer with a QAudioOutput and a QVideoSink on a
// thread of its own. Decoded pictures are converted (and scaled down to the size they are
// shown at) on that thread; the GUI thread only takes the newest one and paints it. A stream
// that breaks while playing is started again from the picture shown last, unseen by the GUI
// side; one that keeps breaking fails as a source that never loaded. A play whose pictures stop
// or fall behind its clock (data that stops, or comes slower than the video plays) waits for
// them (isWaitingForData), held, until enough data has come; so does one asked behind a seek
// that the pipeline has not answered within kDataWatchMs. One wait fails after
// kDataWaitLimitMs, counted from its first showing until a picture comes, across reloads. A play
// after a failure loads the source in a new pipeline and goes on from where the old one was.
// Destroying the backend never waits for the pipeline.
class VideoBackendQt : public VideoBackend
{
    Q_OBJECT
public:
    // `hooks` reach every pipeline of this backend (tests only).
    explicit VideoBackendQt(QObject *parent = nullptr, VideoPipelineWorker::Hooks hooks = {});
    ~VideoBackendQt() override;

    void setSource(const QUrl &url) override;
    QUrl source() const override { return m_source; }
    void play() override;
    void pause() override;
    bool isPlaying() const override { return m_playing; }
    Status status() const override { return m_status; }
    VideoTime currentTime() const override;
    VideoTime duration() const override;
    VideoTime loadedTime() const override;
    void seekToTime(VideoTime time, SeekCompletion completion = {}) override;
    QImage currentFrame() const override { return m_frame; }
    QSize naturalSize() const override { return m_natural; }
    void setFrameSizeHint(const QSize &size) override;

    // Where in the video the newest picture taken belongs; unknown before the first.
    VideoTime currentFrameTime() const;
    // Pictures decoded, and those replaced before the GUI thread took them.
    quint64 framesProduced() const;
    quint64 framesDropped() const;
    // What the pipeline last said it was (a test reads where it stands).
    VideoPipelineWorker::State pipelineState() const { return m_pipeline; }
    // The thread the pipeline runs on (none before a source): a test queues a call behind the
    // commands given so far to know that their reports have come.
    QThread *pipelineThread() const { return m_thread; }

protected:
    void applyVolume(float effective) override;

private:
    void takeFrame();
    void onPipelineState(quint64 seq, VideoPipelineWorker::State state);
    void setPlaying(bool playing);
    void startPipeline(qint64 startMs);
    void stopPipeline();
    void reload();
    void sendPlay();
    void updateWaiting();
    void watchSeek();
    void onSeekUnanswered();
    void giveUpWaiting();
    void fail(const QString &message);

    const VideoPipelineWorker::Hooks m_hooks;
    QUrl m_source;
    QThread *m_thread = nullptr;
    Timer *m_waitLimit = nullptr;
    // Runs while a seek is unanswered: the pipeline's thread stands in the seek until its data
    // comes, and a play asked meanwhile waits behind it.
    QTimer *m_seekWatch = nullptr;
    // A play waits for a picture that the pipeline cannot say is late: behind a seek it did not
    // answer within the watch (its thread stands in it), or of a pipeline loaded anew for the
    // play. It shows as waiting for data until a picture comes.
    bool m_awaitingPicture = false;
    VideoPipelineWorker *m_worker = nullptr;
    std::shared_ptr<VideoPipelineWorker::FrameSlot> m_frames;
    QHash<quint64, SeekCompletion> m_seeks;
    quint64 m_seq = 0;
    // The last play or pause asked, and the last seek.
    quint64 m_stateSeq = 0;
    quint64 m_seekSeq = 0;
    // What the pipeline last said it was, and the newest command it had handled then.
    VideoPipelineWorker::State m_pipeline = VideoPipelineWorker::State::Opening;
    quint64 m_pipelineSeq = 0;
    quint64 m_answered = 0;
    // What the GUI side asked, shown at once: playing, or not.
    bool m_playing = false;
    Status m_status = Status::Unknown;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = -1;
    float m_buffer = 0.0f;
    QImage m_frame;
    QSize m_natural;
    qint64 m_frameTimeMs = -1;
};

} // namespace platform
