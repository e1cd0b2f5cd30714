#pragma once

#include "platform/media/AudioPlayer.h"

namespace platform {

class AudioPlayerWorker;
class Timer;

// The audio player on Qt Multimedia: one QMediaPlayer with its own QAudioOutput per sound,
// driven on the audio thread (see AudioPlayerWorker); this side keeps what it last heard.
// A machine without an audio device still loads, plays through and ends a sound on the
// backends that fall back to a silent sink; where the backend refuses, the player reports a
// decode error and stops. So it does, too, when a sound asked to play does not get on (its
// pipeline neither loads nor starts) within startLimitMs: the backend can deadlock while it
// starts a sound, and would then never say so.
class AudioPlayerQt : public AudioPlayer
{
    Q_OBJECT
public:
    // nullptr when the source cannot be opened or is not a known sound.
    static AudioPlayer *make(const QUrl &url, const QByteArray &data);
    // Readies one media player ahead of the first sound.
    static void warmUp();
    ~AudioPlayerQt() override;

    // Long enough for a cold start of the media backend on a busy machine, which takes
    // seconds; counted from the play asked for and anew whenever the media status moves on,
    // until the sound is heard moving. On the application's clock.
    static constexpr int startLimitMs = 8000;

    bool play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    double duration() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    float volume() const override { return m_volume; }
    void setVolume(float volume) override;

private:
    AudioPlayerQt(const QUrl &url, const QByteArray &data, double headerDuration);
    void onStatus(int status, qint64 durationMs);
    void onPosition(quint64 seq, qint64 ms);
    void onError(const QString &message);
    bool isLoaded() const;

    void giveUpStarting();

    AudioPlayerWorker *m_worker = nullptr;
    // Runs while a sound asked to play has not begun.
    Timer *m_startLimit = nullptr;
    double m_headerDuration = -1;
    int m_status = 0;
    qint64 m_durationMs = 0;
    qint64 m_positionMs = 0;
    qint64 m_pendingPosition = -1;
    // Seeks asked for; positions reported from before the latest one are stale.
    quint64 m_seeks = 0;
    float m_volume = 1.0f;
    bool m_playing = false;
    // The sound was heard moving (or reached its end): its pipeline got past its start.
    bool m_begun = false;
    bool m_failed = false;
};

} // namespace platform
