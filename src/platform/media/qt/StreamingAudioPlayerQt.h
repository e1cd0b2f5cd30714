#pragma once

#include "platform/media/StreamingAudioPlayer.h"

#include <QMediaPlayer>

class QAudioOutput;

namespace platform {

// The streaming player on Qt Multimedia: one QMediaPlayer with its audio output, whose
// loading, buffering and playing are reported in the phone player's states.
class StreamingAudioPlayerQt : public StreamingAudioPlayer
{
    Q_OBJECT
public:
    explicit StreamingAudioPlayerQt(QObject *parent = nullptr);
    ~StreamingAudioPlayerQt() override;

    void playNow(const QUrl &url, const QString &itemId) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seekToTime(double seconds) override;
    double duration() const override;
    double progress() const override;
    int state() const override { return m_state; }
    QString currentItemId() const override { return m_itemId; }

private:
    void onStatus(QMediaPlayer::MediaStatus status);
    void onPlaybackState(QMediaPlayer::PlaybackState state);
    void onError(QMediaPlayer::Error error);
    void updateState();
    void setState(int state);
    void finishItem(int reason);

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QString m_itemId;
    int m_state = Ready;
    bool m_itemActive = false;
    bool m_started = false;
    bool m_buffered = false;
    bool m_wantPlay = false;
};

} // namespace platform
