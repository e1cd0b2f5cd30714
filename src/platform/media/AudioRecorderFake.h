#pragma once

#include "AudioRecorder.h"

#include <QList>
#include <QStringList>

namespace platform {

// A recorder for tests: no microphone. It writes the WAV header when recording starts, the
// samples the test appends while it records straight through to the file, and the samples
// set for the stop when it stops; it remembers every call.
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
    // Writes samples to the end of the file now, as a microphone would while recording;
    // false when not recording or the file cannot be written.
    bool appendSamples(const QByteArray &samples);
    // prepareToRecord() and record() answer false, as without a microphone.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    // What the recorder was asked, in order: "prepare", "record", "stop".
    QStringList calls() const { return m_calls; }

private:
    QByteArray m_samples;
    qint64 m_appended = 0;
    QStringList m_calls;
    bool m_recording = false;
    bool m_unavailable = false;
};

} // namespace platform
