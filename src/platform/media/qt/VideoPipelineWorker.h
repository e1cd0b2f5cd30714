#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <QVideoFrame>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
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

    explicit VideoPipelineWorker(std::shared_ptr<FrameSlot> frames);
    ~VideoPipelineWorker() override;

    // All of these run on the worker's thread.
    void open(const QUrl &url, float volume);
    void play(quint64 seq);
    void pause(quint64 seq);
    void seek(quint64 seq, qint64 ms);
    void setVolume(float volume);
    // Stops the pipeline, deletes this worker and ends the thread.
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
    void frameReported();

private:
    void onFrame(const QVideoFrame &frame);
    void convertPending();
    void onStatus(int status);

    std::shared_ptr<FrameSlot> m_frames;
    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_sink = nullptr;
    QAudioOutput *m_audio = nullptr;
    // The newest picture not converted yet, and the command number it came under.
    QVideoFrame m_pending;
    quint64 m_pendingSeq = 0;
    quint64 m_seq = 0;
    bool m_ready = false;
    bool m_failed = false;
};

} // namespace platform
