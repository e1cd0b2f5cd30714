#pragma once

#include "platform/media/VideoBackend.h"

#include <QList>
#include <vector>

namespace platform {

// A backend a test drives by hand: it records what it was asked and changes state only when
// the test says so (ready, frames, the end, stalls, time passing, seeks completing).
class VideoBackendFake : public VideoBackend
{
    Q_OBJECT
public:
    struct Seek
    {
        VideoTime time;
        SeekCompletion completion;
    };

    explicit VideoBackendFake(QObject *parent = nullptr);
    ~VideoBackendFake() override;

    // Makes every new backend a fake; the fakes made so far stay reachable by instances().
    static void install();
    static void uninstall();
    static QList<VideoBackendFake *> instances();

    void setSource(const QUrl &url) override;
    QUrl source() const override { return m_source; }
    void play() override;
    void pause() override;
    bool isPlaying() const override { return m_playing; }
    Status status() const override { return m_status; }
    VideoTime currentTime() const override { return m_current; }
    VideoTime duration() const override { return m_duration; }
    VideoTime loadedTime() const override { return m_loaded; }
    void seekToTime(VideoTime time, SeekCompletion completion = {}) override;
    QImage currentFrame() const override { return m_frame; }
    QSize naturalSize() const override { return m_frame.size(); }
    void setFrameSizeHint(const QSize &size) override { m_hint = size; }

    // What the test drives. A play after a failure starts a new load, as the real backend's
    // does: the status goes back to unknown until the test makes it ready or failed again.
    void makeReady(VideoTime duration);
    void makeFailed(const QString &message = QStringLiteral("failed"));
    // Fails each load, the first and every new one, by itself (queued).
    void failEveryLoad(const QString &message);
    void setCurrentTime(VideoTime time) { m_current = time; }
    void setLoadedTime(VideoTime time);
    void showFrame(const QImage &image);
    void playToEnd();
    void stall();
    // Playing, the data stops coming (true) or comes again (false); a pause, the end or a
    // failure ends the wait too.
    void waitForData(bool waiting);
    // Completes the oldest waiting seek (all of them when `all`); false when none waits.
    bool completeSeek(bool all = false);
    // Seeks complete by themselves, queued, as a real player's do (the default).
    void setCompletesSeeks(bool automatic) { m_autoSeek = automatic; }

    // What the test reads.
    const std::vector<VideoTime> &seeks() const { return m_seekLog; }
    int pendingSeeks() const { return int(m_pending.size()); }
    int playCalls() const { return m_playCalls; }
    // Loads started anew after a failure.
    int reloads() const { return m_reloads; }
    int pauseCalls() const { return m_pauseCalls; }
    float heardVolume() const { return m_heard; }
    QSize frameSizeHint() const { return m_hint; }

protected:
    void applyVolume(float effective) override { m_heard = effective; }

private:
    void setPlaying(bool playing);
    void queueFailure();

    QUrl m_source;
    bool m_playing = false;
    Status m_status = Status::Unknown;
    VideoTime m_current = VideoTime::zero();
    VideoTime m_duration;
    VideoTime m_loaded;
    QImage m_frame;
    QSize m_hint;
    std::vector<Seek> m_pending;
    std::vector<VideoTime> m_seekLog;
    bool m_autoSeek = true;
    int m_playCalls = 0;
    int m_reloads = 0;
    QString m_failEveryLoad;
    int m_pauseCalls = 0;
    float m_heard = 1.0f;
};

} // namespace platform
