#pragma once

#include "platform/media/VideoTime.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <functional>

namespace platform {

// One video being played: the player and its item in one object. Everything here is called
// and reports on the thread that created the backend (the GUI thread). Decoding happens
// elsewhere; the backend keeps the newest picture ready for painting.
class VideoBackend : public QObject
{
    Q_OBJECT
public:
    // Failed: the source could not be loaded, its stream broke while playing and could not be
    // started again, or its data stopped coming for kDataWaitLimitMs while playing; each is
    // reported once, with failed(). A play() after it loads the source anew (Unknown until it
    // is ready or fails again) and goes on from the current time.
    enum class Status { Unknown, ReadyToPlay, Failed };
    // How long a playing video waits for data that does not come before it fails (on the
    // application's clock).
    static constexpr int kDataWaitLimitMs = 30000;
    // How long a playing video goes with neither a new picture nor a step of its clock before
    // it counts as waiting for data (real time: the pictures come on it).
    static constexpr int kDataWatchMs = 1000;
    using SeekCompletion = std::function<void(bool finished)>;
    using Factory = std::function<VideoBackend *(QObject *parent)>;

    // Makes the application's backend (Qt Multimedia) or what a test installed instead; where
    // the media module cannot be loaded, a backend that reports a failure.
    static VideoBackend *create(QObject *parent = nullptr);
    // An empty factory restores the real backend.
    static void setFactory(Factory factory);

    explicit VideoBackend(QObject *parent = nullptr);
    ~VideoBackend() override;

    virtual void setSource(const QUrl &url) = 0;
    virtual QUrl source() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Playing follows the player's state, never its rate setting (Qt keeps 1.0 while paused).
    virtual bool isPlaying() const = 0;
    float rate() const { return isPlaying() ? 1.0f : 0.0f; }
    // Playing and ready, but the pictures stopped because the data does not come (a stalled or
    // slow source), or have not begun in a source loaded anew for the play; false again once
    // they go on, and whenever playing stops.
    bool isWaitingForData() const { return m_waiting; }

    virtual Status status() const = 0;
    virtual VideoTime currentTime() const = 0;
    virtual VideoTime duration() const = 0;
    // The end of what is buffered from the start; unknown while nothing is loaded.
    virtual VideoTime loadedTime() const = 0;
    // Moves playback; the completion runs later on this thread, once.
    virtual void seekToTime(VideoTime time, SeekCompletion completion = {}) = 0;

    // The player's own volume, 0 to 1; what is heard is this times the application volume.
    float volume() const { return m_volume; }
    void setVolume(float volume);

    // The newest decoded picture (null before the first) and its size before any scaling.
    virtual QImage currentFrame() const = 0;
    virtual QSize naturalSize() const = 0;
    // The size the picture is shown at, in device pixels; larger pictures may be scaled
    // down to it before they reach this thread.
    virtual void setFrameSizeHint(const QSize &size) = 0;

Q_SIGNALS:
    void statusChanged();
    void rateChanged();
    void loadedTimeRangesChanged();
    void durationChanged();
    void frameChanged();
    void didPlayToEndTime();
    void playbackStalled();
    void timeJumped();
    void failed(const QString &message);
    void waitingForDataChanged();

protected:
    // Sets what is heard: the player volume times the application volume.
    virtual void applyVolume(float effective) = 0;
    float effectiveVolume() const;
    void reapplyVolume() { applyVolume(effectiveVolume()); }
    void setWaitingForData(bool waiting);

private:
    float m_volume = 1.0f;
    bool m_waiting = false;
};

} // namespace platform
