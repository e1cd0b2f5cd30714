#pragma once

#include "platform/media/AudioPlayer.h"

class QAudioOutput;
class QBuffer;
class QMediaPlayer;

namespace platform {

// The audio player on Qt Multimedia: one QMediaPlayer with its own QAudioOutput per sound.
// A machine without an audio device still loads, plays through and ends a sound on the
// backends that fall back to a silent sink; where the backend refuses, the player reports a
// decode error and stops.
class AudioPlayerQt : public AudioPlayer
{
    Q_OBJECT
public:
    // nullptr when the source cannot be opened or is not a known sound.
    static AudioPlayer *make(const QUrl &url, const QByteArray &data);
    // Readies one media player ahead of the first sound (GUI thread).
    static void warmUp();
    ~AudioPlayerQt() override;

    bool play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    double duration() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    float volume() const override;
    void setVolume(float volume) override;

private:
    AudioPlayerQt(const QUrl &url, const QByteArray &data, double headerDuration);
    void onStatus();
    void onError(const QString &message);
    bool isLoaded() const;

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QBuffer *m_buffer = nullptr;
    QByteArray m_data;
    double m_headerDuration = -1;
    qint64 m_pendingPosition = -1;
    bool m_playing = false;
    bool m_failed = false;
};

} // namespace platform
