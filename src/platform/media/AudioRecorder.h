#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

namespace platform {

// What a recorder records: 16-bit samples at this rate and channel count.
struct AudioRecorderSettings
{
    int sampleRate = 8000;
    int channels = 1;
};

// The phone's audio recorder: records the microphone as 16-bit PCM into one WAV file in
// the application's form (a 48-byte header whose format chunk is 20 bytes long, then the
// samples). A recorder is made for one file and its settings; prepare, record and stop
// may be repeated, each recording replacing the file. Every call belongs to the thread
// that made the recorder (the GUI thread).
class AudioRecorder : public QObject
{
    Q_OBJECT
public:
    using Settings = AudioRecorderSettings;
    using Factory
        = std::function<AudioRecorder *(const QString &filePath, const Settings &settings)>;

    // The application's recorder (Qt Multimedia) or what a test installed; nullptr where the
    // media module cannot be loaded.
    static AudioRecorder *create(const QString &filePath, const Settings &settings = {});
    // An empty factory restores the real recorder.
    static void setFactory(Factory factory);

    // The application's WAV header for `sampleBytes` bytes of samples.
    static QByteArray wavHeader(quint32 sampleBytes, const Settings &settings);
    static constexpr int headerBytes = 48;

    AudioRecorder(const QString &filePath, const Settings &settings, QObject *parent = nullptr);
    ~AudioRecorder() override;

    QString filePath() const { return m_path; }
    Settings settings() const { return m_settings; }

    // Readies the input; false when there is none or the file cannot be written.
    virtual bool prepareToRecord() = 0;
    // Starts recording into the file (prepares first when needed).
    virtual bool record() = 0;
    // Ends the recording and completes the file; nothing happens when not recording.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
    // Seconds of the running (or last) recording.
    virtual double currentTime() const = 0;

Q_SIGNALS:
    // The file is complete (true) or the recording broke off (false).
    void didFinishRecording(bool successfully);

private:
    QString m_path;
    Settings m_settings;
};

} // namespace platform
