#pragma once

#include "platform/media/StreamingAudioPlayer.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <functional>

class PlayViewControllerDelegate;

namespace platform {
class AudioPlayer;
class Timer;
} // namespace platform

// Plays one audio address through a streaming player: resumes it at a given second once
// its duration is known, reports the progress thirty times a second and forwards the end of
// playback to its delegate. It builds no views.
class PlayViewController
    : public platform::ViewController
    , public platform::StreamingAudioPlayerDelegate
{
    Q_OBJECT
public:
    using Progress = std::function<void(double progress, double duration)>;

    // Periods of the progress and resume timers.
    static constexpr int kProgressMs = 1000 / 30;
    static constexpr int kResumeMs = 1000 / 60;

    explicit PlayViewController(QObject *parent = nullptr);
    ~PlayViewController() override;

    platform::StreamingAudioPlayer *audioPlayer() const { return m_audioPlayer; }
    // Replaces the player (the old one is told nothing more).
    void setAudioPlayer(platform::StreamingAudioPlayer *player);
    // Not owned.
    PlayViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(PlayViewControllerDelegate *delegate) { m_delegate = delegate; }
    Progress playPro() const { return m_playPro; }
    void setPlayPro(Progress block) { m_playPro = std::move(block); }

    // Plays `url` now; a resume second above 0 is sought once the duration is known, and
    // replaces any second still waiting (0 cancels it).
    void playWithUrl(const QString &url, double curTime);
    void pause();
    void repause();
    // Stops the player and both timers.
    void stop();
    void seekToTime(double seconds);
    bool isPlaying() const;
    bool isPause() const;
    int getState() const;

    void scheduled();
    void scheduledByms();
    void updateControls() { }

    platform::Timer *timer() const { return m_timer; }
    platform::Timer *kjTimer() const { return m_kjTimer; }
    // The second the resume timer waits to seek to.
    double resumeSecond() const { return m_resumeSecond; }

    // The audio-player delegate's end of playback, forwarded.
    void audioPlayerDidFinishPlaying(platform::AudioPlayer *player, bool successfully);

    // The streaming player's reports.
    void audioPlayerStateChanged(platform::StreamingAudioPlayer *player, int state,
                                 int previous) override;
    void audioPlayerUnexpectedError(platform::StreamingAudioPlayer *player, int errorCode) override;
    void audioPlayerDidStartPlaying(platform::StreamingAudioPlayer *player,
                                    const QString &itemId) override;
    void audioPlayerDidFinishBuffering(platform::StreamingAudioPlayer *player,
                                       const QString &itemId) override;
    void audioPlayerDidFinishPlaying(platform::StreamingAudioPlayer *player, const QString &itemId,
                                     int stopReason, double progress, double duration) override;

private:
    QPointer<platform::StreamingAudioPlayer> m_audioPlayer;
    PlayViewControllerDelegate *m_delegate = nullptr;
    Progress m_playPro;
    platform::Timer *m_timer = nullptr;
    platform::Timer *m_kjTimer = nullptr;
    double m_resumeSecond = 0;
};
