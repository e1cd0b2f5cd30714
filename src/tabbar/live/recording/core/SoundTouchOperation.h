#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>

// The effect settings of a voice effect, in the order they are given.
struct sountTouchConfig
{
    qint32 sampleRate = 8000; // Hz; also written into the output header
    qint32 tempoChange = 0; // percent, pitch kept
    qint32 pitch = 0; // semitones, tempo kept
    qint32 rate = 0; // percent, tempo and pitch together
};

// Changes the tempo, pitch and rate of 16-bit little-endian mono PCM through SoundTouch and
// writes the result as a standard 44-byte-header WAV file in Documents/SoundTouch. All the
// work happens in the constructor, on the thread that makes the operation: a caller on the
// GUI thread makes it on a worker. The output path then reaches `action` on the target's
// thread (the GUI thread for a screen), later, and only while the target lives.
class SoundTouchOperation
{
public:
    using Action = std::function<void(const QString &path)>;

    SoundTouchOperation(QObject *target, Action action, const sountTouchConfig &config,
                        const QByteArray &soundFile);

    // Processes voicefileData() and writes the output file.
    void zhuanyin();
    // The output path; removes an older file of that name and makes the folder.
    QString createSavePath() const;
    // "voiceFile" and the whole seconds since 2001-01-01 00:00 UTC on the application clock.
    QString createFileName() const;

    QByteArray voicefileData() const { return m_voicefileData; }
    void setVoicefileData(const QByteArray &data) { m_voicefileData = data; }
    sountTouchConfig MysoundConfig() const { return m_config; }

    // A cancelled operation tells its target nothing. Any thread.
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

    // Appends the processed 16-bit samples of `input` (an odd last byte is no sample) to
    // `output`. False, appending nothing, for settings SoundTouch cannot work with: a sample
    // rate outside 1..192000 Hz, a tempo or rate change outside -95..5000 %, a pitch shift
    // outside -60..60 semitones.
    static bool process(const sountTouchConfig &config, const QByteArray &input,
                        QByteArray &output);
    static bool usable(const sountTouchConfig &config);

private:
    QPointer<QObject> m_target;
    Action m_action;
    sountTouchConfig m_config;
    QByteArray m_voicefileData;
    std::atomic<bool> m_cancelled {false};
};
