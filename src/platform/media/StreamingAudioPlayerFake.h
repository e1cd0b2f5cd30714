#pragma once

#include "StreamingAudioPlayer.h"

#include <QPointer>
#include <QStringList>

namespace platform {

// A streaming player for tests: it plays nothing, remembers every call, and moves through
// buffering, playing and the end of an item when the test says so.
class StreamingAudioPlayerFake : public StreamingAudioPlayer
{
    Q_OBJECT
public:
    // Every player made through create() is a fake until uninstall().
    static void install();
    static void uninstall();
    static StreamingAudioPlayerFake *last();

    explicit StreamingAudioPlayerFake(QObject *parent = nullptr);
    ~StreamingAudioPlayerFake() override;

    // Starts the item in the buffering state with its duration unknown.
    void playNow(const QUrl &url, const QString &itemId) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seekToTime(double seconds) override;
    double duration() const override { return m_itemActive ? m_duration : 0.0; }
    double progress() const override { return m_itemActive ? m_progress : 0.0; }
    int state() const override { return m_state; }
    QString currentItemId() const override { return m_itemId; }

    QUrl url() const { return m_url; }
    // What the player was asked, in order: "playNow:<id>", "pause", "resume", "stop",
    // "seek:<seconds>".
    QStringList calls() const { return m_calls; }
    QList<double> seeks() const { return m_seeks; }

    // The stream: its duration becomes known (it starts playing), time passes, it buffers
    // again, it ends by itself, it breaks off.
    void setDuration(double seconds);
    void setProgress(double seconds) { m_progress = seconds; }
    void startBuffering();
    void finishItem();
    void fail(int errorCode);

private:
    void setState(int state);
    void endItem(int reason);

    QUrl m_url;
    QString m_itemId;
    QStringList m_calls;
    QList<double> m_seeks;
    double m_duration = 0;
    double m_progress = 0;
    int m_state = Ready;
    bool m_itemActive = false;
    bool m_started = false;
};

} // namespace platform
