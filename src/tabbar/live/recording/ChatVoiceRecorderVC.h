#pragma once

#include "VoiceRecorderBaseVC.h"

#include "platform/media/AudioSession.h"

#include <QPointer>

namespace platform {
class Timer;
} // namespace platform

// Records one named WAV file in Documents/TaviAmr, switching the audio session to recording
// while it records and back to playback after.
class ChatVoiceRecorderVC : public VoiceRecorderBaseVC
{
    Q_OBJECT
public:
    explicit ChatVoiceRecorderVC(QObject *parent = nullptr);
    ~ChatVoiceRecorderVC() override;

    // Starts recording into TaviAmr/<name>.wav. False when no recording started (no
    // recorder, no input, the file cannot be written); the audio session then keeps the
    // category it had.
    bool beginRecordByFileName(const QString &name);
    // Sends output to the loudspeaker, returns to playback and stops the recording, if
    // one runs. The delegate is not told.
    void endRecord();

    platform::AudioRecorder *recorder() const { return m_recorder; }
    bool isRecording() const { return m_recorder && m_recorder->isRecording(); }

    // Kept for screens built on this one; nothing here reads them.
    double curCount = 0;
    bool canNotSend = false;
    platform::Timer *timer = nullptr;

private:
    QPointer<platform::AudioRecorder> m_recorder;
};
