#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <atomic>

class QAudioOutput;
class QIODevice;
class QTimer;
class QMediaPlayer;

namespace platform {

// The Qt Multimedia side of one AudioPlayerQt, living on the audio thread. The media backend
// changes its pipeline's state synchronously in setSource, play and pause, and such a change
// can wait on the backend's own streaming threads; kept here, that wait never holds up the
// GUI thread. Commands come in queued; the state the GUI side shows comes back as reports.
class AudioPlayerWorker : public QObject
{
    Q_OBJECT
public:
    // The thread every audio player's media player lives on, started on first use.
    static QThread *thread();
    // Readies one media player ahead of the first sound (queued to the audio thread).
    static void warmUp();

    AudioPlayerWorker();

    // Called on the player's own thread as its sound is let go, ahead of the release: an open
    // still queued then makes no media player.
    void markLetGo() { m_letGo = true; }

    // All of these run on the audio thread.
    void open(const QUrl &url, const QByteArray &data);
    void play();
    void pause();
    void seek(quint64 seq, qint64 ms);
    void setVolume(float volume);
    // Gives the media player back and deletes this worker, in two steps: silenced now, let go
    // after what is queued behind it (see finishRelease).
    void release();
    // The second step of release(): run after what was queued behind the release, or as the
    // audio thread ends, whichever comes first. Deletes this worker.
    void finishRelease();
    // Gives the media player back, whose sound failed to start; this worker stays for the
    // commands still to come, which do nothing.
    void abandon();
    // As the audio thread ends: gives the media player back as a release does, but stays, as
    // its sound has not been let go.
    void end();

Q_SIGNALS:
    void statusReported(int status, qint64 durationMs);
    void positionReported(quint64 seq, qint64 ms);
    void errorReported(const QString &message);

private:
    void onStatus();
    void reportPosition();
    // Stops the reports and mutes the media player, if there still is one.
    void silence();
    // Lets go of the media player, if there still is one; `givenUp` when its sound never
    // started.
    void giveBack(bool givenUp);

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    // The bytes the media player reads, where they come through this thread.
    QIODevice *m_device = nullptr;
    // Looks at the position often until the sound has begun, so its start is seen at once.
    QTimer *m_startWatch = nullptr;
    quint64 m_seq = 0;
    std::atomic<bool> m_letGo = false;
};

} // namespace platform
