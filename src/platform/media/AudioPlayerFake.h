#pragma once

#include "AudioPlayer.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QThread;

namespace platform {

// A recording audio player for tests: it plays nothing, remembers every call (and the
// thread that started it), and ends or fails when the test says so. It opens exactly what
// the real player opens, so missing and unplayable files fail the same way.
class AudioPlayerFake : public AudioPlayer
{
    Q_OBJECT
public:
    // Every player made from now on is a fake, until uninstall().
    static void install();
    static void uninstall();
    // The fakes still alive, oldest first; the last one made (or nullptr).
    static QList<AudioPlayerFake *> instances();
    static AudioPlayerFake *last();
    // How many fakes were made since install().
    static int createdCount();

    AudioPlayerFake(const QUrl &url, const QByteArray &data, double duration);
    ~AudioPlayerFake() override;

    bool play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    double duration() const override { return m_duration; }
    double currentTime() const override { return m_time; }
    void setCurrentTime(double seconds) override;
    float volume() const override { return m_volume; }
    void setVolume(float volume) override;

    // What the player was asked, in order: "play", "pause", "stop", "seek:<s>", "volume:<v>".
    QStringList calls() const { return m_calls; }
    QThread *playThread() const { return m_playThread; }
    QByteArray data() const { return m_data; }
    void setDuration(double seconds) { m_duration = seconds; }

    // The sound ends by itself (a no-op unless playing).
    void finish();
    // The backend gives up on the source.
    void failDecode(const QString &message = QStringLiteral("undecodable"));

private:
    QByteArray m_data;
    QStringList m_calls;
    QThread *m_playThread = nullptr;
    double m_duration = 0;
    double m_time = 0;
    float m_volume = 1.0f;
    bool m_playing = false;
    bool m_failed = false;
};

} // namespace platform
