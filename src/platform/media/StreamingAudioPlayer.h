#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

class StreamingAudioPlayer;

// The receiver of a streaming player's reports. Not owned by the player.
class StreamingAudioPlayerDelegate
{
public:
    virtual ~StreamingAudioPlayerDelegate();

    virtual void audioPlayerStateChanged(StreamingAudioPlayer *player, int state, int previous) = 0;
    virtual void audioPlayerUnexpectedError(StreamingAudioPlayer *player, int errorCode) = 0;
    virtual void audioPlayerDidStartPlaying(StreamingAudioPlayer *player, const QString &itemId)
        = 0;
    virtual void audioPlayerDidFinishBuffering(StreamingAudioPlayer *player, const QString &itemId)
        = 0;
    // `progress` and `duration` in seconds, as they stood when the item ended.
    virtual void audioPlayerDidFinishPlaying(StreamingAudioPlayer *player, const QString &itemId,
                                             int stopReason, double progress, double duration)
        = 0;
};

// The phone's streaming audio player: plays an HTTP or file address as a queue item with an
// id, and reports its state, errors and the start and end of items to its delegate. Every
// call and every report belongs to the thread that made the player (the GUI thread).
class StreamingAudioPlayer : public QObject
{
    Q_OBJECT
public:
    // The state numbers as screens read them: 3 playing, 5 paused.
    enum State {
        Ready = 0,
        Running = 1,
        Buffering = 2,
        Playing = 3,
        Stopped = 4,
        Paused = 5,
        Error = 6,
        Disposed = 7,
    };
    // Why an item ended.
    enum StopReason {
        NoReason = 0,
        EndOfFile = 1, // played to its end
        UserAction = 2, // stop()
        Replaced = 3, // another item was played now
        Failed = 4, // the stream broke off
    };
    enum ErrorCode {
        NoError = 0,
        DataSourceError = 1, // the address cannot be read
        StreamParseError = 2, // what arrived is no sound the player knows
        AudioSystemError = 3, // no sound output
        OtherError = 4,
    };

    using Factory = std::function<StreamingAudioPlayer *(QObject *parent)>;

    // The application's player (Qt Multimedia) or what a test installed; nullptr where the
    // media module cannot be loaded.
    static StreamingAudioPlayer *create(QObject *parent = nullptr);
    // An empty factory restores the real player.
    static void setFactory(Factory factory);

    explicit StreamingAudioPlayer(QObject *parent = nullptr);
    ~StreamingAudioPlayer() override;

    StreamingAudioPlayerDelegate *delegate() const { return m_delegate; }
    void setDelegate(StreamingAudioPlayerDelegate *delegate) { m_delegate = delegate; }

    // Plays `url` now, ending the current item (reason Replaced).
    virtual void playNow(const QUrl &url, const QString &itemId) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the current item (reason UserAction).
    virtual void stop() = 0;
    // Seconds; ignored while the duration is not known.
    virtual void seekToTime(double seconds) = 0;
    // Seconds; 0 while not known.
    virtual double duration() const = 0;
    virtual double progress() const = 0;
    virtual int state() const = 0;
    virtual QString currentItemId() const = 0;

protected:
    StreamingAudioPlayerDelegate *m_delegate = nullptr;
};

} // namespace platform
