#pragma once

#include "AudioRecorder.h"

#include <QList>
#include <QStringList>

namespace platform {

// A recorder for tests: no microphone. It writes the WAV header when recording starts and
// the samples the test gave it when the recording stops, and remembers every call.
class AudioRecorderFake : public AudioRecorder
{
    Q_OBJECT
public:
    // Every recorder made through AudioRecorder::create() is a fake until uninstall().
    static void install();
    static void uninstall();
    static AudioRecorderFake *last();

    AudioRecorderFake(const QString &filePath, const Settings &settings = {},
                      QObject *parent = nullptr);
    ~AudioRecorderFake() override;

    bool prepareToRecord() override;
    bool record() override;
    void stop() override;
    bool isRecording() const override { return m_recording; }
    double currentTime() const override;

    // The samples the next stop() writes after the header.
    void setSamples(const QByteArray &samples) { m_samples = samples; }
    // prepareToRecord() and record() answer false, as without a microphone.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    // What the recorder was asked, in order: "prepare", "record", "stop".
    QStringList calls() const { return m_calls; }

private:
    QByteArray m_samples;
    QStringList m_calls;
    bool m_recording = false;
    bool m_unavailable = false;
};

} // namespace platform
