#pragma once

#include "platform/media/AudioSession.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {
class AudioRecorder;
class Timer;
} // namespace platform

// The road of a hold-to-talk recording without its views: the recorder, the one-second tick
// on the application's clock, the record category while it runs, and, once it stops, noise
// removal written over the recording and MP3 encoding, both on a worker, whose outcome comes
// back once, on the GUI thread, as processed(). One recording is handled at a time: a new
// one does not start while the last is still being processed.
//
// The owner sets the two paths and the recorder, and decides what a stopped recording is for
// (sending it or not).
class HoldToTalkRecorder : public QObject
{
    Q_OBJECT
public:
    explicit HoldToTalkRecorder(QObject *parent = nullptr);
    ~HoldToTalkRecorder() override;

    // What cleaning and encoding one recording came to.
    struct Outcome
    {
        // The cleaned recording replaced the raw one.
        bool written = false;
        // A new, non-empty MP3 of it stands at the MP3 path.
        bool encoded = false;
    };

    // Starts a recording: the record category, the recorder, the tick from 0. False, with
    // nothing running and the category as it was, while a recording runs or is still being
    // processed, or when the recorder cannot start.
    bool start();
    // Ends the running recording and puts the category back; with `process` the recording is
    // cleaned and encoded on a worker, and processed() follows. Nothing happens when none runs.
    void stop(bool process);
    // The tick: counts seconds; at the tick after the 60th, limitReached() lets the owner end
    // the recording, and a recording the owner left running is stopped and processed.
    void addTime();

    bool isProcessing() const { return m_processing; }

    // Cleans the recording at `raw` (written over it, atomically) and encodes it to `mp3`,
    // whose earlier file is replaced, or removed when the encoding fails; what a worker runs.
    static Outcome process(const QString &raw, const QString &mp3);

    static constexpr int tickMs = 1000;
    static constexpr int maxTicks = 60;

    bool isRecording = false;
    platform::Timer *luyinTimer = nullptr;
    // Seconds counted by the tick.
    int luyinCount = 0;
    QString recordingFilePath;
    QString amrFilePath;
    // The category in force when the recording started, put back when it stops.
    platform::AudioSession::Category oldSessionCategory
        = platform::AudioSession::Category::SoloAmbient;
    QPointer<platform::AudioRecorder> audioRecorder;

Q_SIGNALS:
    // The recording has been counted to its end.
    void limitReached();
    // The stopped recording was cleaned and encoded (or not); the files are final.
    void processed(bool written, bool encoded);

private:
    void dropTimer();

    bool m_processing = false;
};
