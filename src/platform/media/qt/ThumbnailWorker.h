#pragma once

#include "platform/media/VideoTime.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <atomic>
#include <deque>
#include <optional>

class QMediaPlayer;
class QTimer;
class QVideoFrame;
class QVideoSink;

namespace platform {

// Decodes the pictures of ThumbnailGeneratorQt on a thread of its own: one paused player
// without sound, moved from time to time, each picture taken from the first frame shown
// after the move.
class ThumbnailWorker : public QObject
{
    Q_OBJECT
public:
    explicit ThumbnailWorker(const QUrl &asset);
    ~ThumbnailWorker() override;

    // Called on the generator's thread as it goes, ahead of the shutdown: a first request still
    // queued then opens no player.
    void markLetGo() { m_letGo = true; }

    // These run on the worker's thread.
    void request(quint64 request, const VideoTime &time, const QSize &maximum);
    void cancelAll();
    void shutdown();

Q_SIGNALS:
    void answered(quint64 request, platform::VideoTime requested, qint64 actualMs, QImage image,
                  QString error);

private:
    struct Job
    {
        quint64 request;
        VideoTime requested;
        qint64 ms;
        QSize maximum;
    };
    enum class State { Closed, Loading, Ready, Busy, Failed };

    void open();
    void next();
    void onFrame(const QVideoFrame &frame, quint64 generation);
    void finish(QImage image, qint64 actualMs, const QString &error);
    void failAll(const QString &error);

    QUrl m_asset;
    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_sink = nullptr;
    QTimer *m_deadline = nullptr;
    QTimer *m_settle = nullptr;
    State m_state = State::Closed;
    QString m_error;
    qint64 m_durationMs = 0;
    std::deque<Job> m_queue;
    std::optional<Job> m_current;
    QImage m_candidate;
    qint64 m_candidateMs = -1;
    // Moves made so far; a frame carries the count current when the decoder handed it over,
    // so frames of an earlier move are told apart from the one asked for.
    std::atomic<quint64> m_generation = 0;
    std::atomic<bool> m_letGo = false;
    // The last picture given and the position it was asked at: asking the same position
    // again shows no new frame, so it is answered from here.
    QImage m_lastImage;
    qint64 m_lastMs = -1;
    qint64 m_lastActualMs = -1;
};

} // namespace platform
