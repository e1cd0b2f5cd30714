#pragma once

#include "MyAudioPlayerDelegate.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <memory>

namespace platform {
class AudioPlayer;
}

// Owns one platform audio player at a time and reports the end of each clip to its
// delegate. Two shared instances: share() plays the voice clips, share1() the prompt
// sound of a push message; they do not disturb each other. Everything runs on the GUI
// thread; a start asked for from another thread is handed to the GUI thread.
class MyAudioPlayer : public QObject
{
    Q_OBJECT
public:
    static MyAudioPlayer *share();
    static MyAudioPlayer *share1();

    explicit MyAudioPlayer(QObject *parent = nullptr);
    ~MyAudioPlayer() override;

    // Starts a local file. False (and state 0) when the file cannot be opened or is not a
    // sound; the previous clip is then stopped as well, without a report.
    bool playWihtUrl(const QUrl &url);
    // Starts the bytes of a file held in memory; `mymp3url` is left as it was.
    bool playWihtfile(const QString &path);
    // Decodes an AMR file at `path` to `path`.wav when that is missing (off the GUI thread),
    // removes the AMR file, and plays the WAV on share1(), whichever instance was asked; a
    // path ending in ".mp3" plays as it is.
    void playByUrlStr(const QString &path);

    void pause();
    void repause();
    // State 0, the player stopped, and the delegate told, every time.
    void stop();
    void seekToTime(double seconds);
    void setVoluem(double volume);

    bool isPlaying() const;
    double getDuration() const;
    double getNowtime() const;
    // 0 before anything played and after stop or a failed start, 1 after a start or
    // repause, 2 after pause. The end of a clip leaves it as it was.
    int getPlayStu() const { return m_audioStau; }
    int audioStau() const { return m_audioStau; }
    // Equal as text to the source last given (a URL given to playWihtUrl is no text).
    bool isThisMp3(const QString &text) const;
    QVariant mymp3url() const { return m_mymp3url; }

    MyAudioPlayerDelegate *delegate() const { return m_delegate; }
    void setDelegate(MyAudioPlayerDelegate *delegate) { m_delegate = delegate; }
    platform::AudioPlayer *player() const { return m_player.get(); }

Q_SIGNALS:
    // A clip started playing (for those who measure or wait for it).
    void didStart(const QUrl &url);

private:
    friend class MyAudioPlayerDelegate;
    // Takes a delegate that is going away out of every player.
    static void delegateGone(MyAudioPlayerDelegate *delegate);
    bool start(platform::AudioPlayer *player);
    void reportEnd();
    void forget(MyAudioPlayerDelegate *delegate);

    int m_audioStau = 0;
    MyAudioPlayerDelegate *m_delegate = nullptr;
    QVariant m_mymp3url;
    std::unique_ptr<platform::AudioPlayer> m_player;
    // Whether the current clip's end (or stop) was already told, so it is told once.
    bool m_endReported = false;
};
