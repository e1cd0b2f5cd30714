#pragma once

#include "platform/media/AudioRecorder.h"

#include <QPointer>

class QAudioSource;
class QFile;

namespace platform {

// The recorder on Qt Multimedia: the default microphone through a QAudioSource that
// writes its samples straight after the header; the header learns its sizes at stop().
class AudioRecorderQt : public AudioRecorder
{
    Q_OBJECT
public:
    AudioRecorderQt(const QString &filePath, const Settings &settings, QObject *parent = nullptr);
    ~AudioRecorderQt() override;

    bool prepareToRecord() override;
    bool record() override;
    void stop() override;
    bool isRecording() const override { return m_recording; }
    double currentTime() const override;

private:
    void finish(bool ok);

    QAudioSource *m_source = nullptr;
    QFile *m_file = nullptr;
    bool m_recording = false;
    double m_lastSeconds = 0;
};

} // namespace platform
