/*
 * Writes real WAV files without a microphone. record() truncates the file to a header stating 0
 * bytes, appendSamples() adds to its end, and stop() adds the preset samples and rewrites the
 * header with the total. m_appended carries the byte count between these calls. Each step opens
 * and closes the file anew, so appended bytes can be read while recording goes on.
 */
#include "AudioRecorderFake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace platform {

namespace {

// A QPointer, so last() turns null once the newest fake is destroyed.
QPointer<AudioRecorderFake> &lastFake()
{
    static QPointer<AudioRecorderFake> fake;
    return fake;
}

} // namespace

void AudioRecorderFake::install()
{
    AudioRecorder::setFactory([](const QString &path, const Settings &settings) {
        return new AudioRecorderFake(path, settings);
    });
}

void AudioRecorderFake::uninstall()
{
    AudioRecorder::setFactory({});
}

AudioRecorderFake *AudioRecorderFake::last()
{
    return lastFake();
}

AudioRecorderFake::AudioRecorderFake(const QString &filePath, const Settings &settings,
                                     QObject *parent)
    : AudioRecorder(filePath, settings, parent)
{
    lastFake() = this;
}

AudioRecorderFake::~AudioRecorderFake() = default;

bool AudioRecorderFake::prepareToRecord()
{
    m_calls.append(QStringLiteral("prepare"));
    return !m_unavailable && QDir().mkpath(QFileInfo(filePath()).absolutePath());
}

bool AudioRecorderFake::record()
{
    m_calls.append(QStringLiteral("record"));
    if (m_unavailable)
        return false;
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(wavHeader(0, settings())) != headerBytes)
        return false;
    m_recording = true;
    m_appended = 0;
    return true;
}

bool AudioRecorderFake::appendSamples(const QByteArray &samples)
{
    if (!m_recording)
        return false;
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
        || file.write(samples) != samples.size())
        return false;
    m_appended += samples.size();
    return true;
}

void AudioRecorderFake::stop()
{
    m_calls.append(QStringLiteral("stop"));
    if (!m_recording)
        return;
    m_recording = false;
    // The samples written while recording stay; the header learns the whole size.
    QFile file(filePath());
    bool ok = file.open(QIODevice::ReadWrite);
    // Placed by the count, not by the file's end: with 320 bytes appended, the preset samples
    // start at 48 + 320 = 368.
    ok = ok && file.resize(headerBytes + m_appended) && file.seek(headerBytes + m_appended);
    ok = ok && file.write(m_samples) == m_samples.size();
    // The header comes last, and only if the samples went in; 320 appended and 160 preset bytes
    // state 480.
    ok = ok && file.seek(0)
        && file.write(wavHeader(quint32(m_appended + m_samples.size()), settings())) == headerBytes;
    Q_EMIT didFinishRecording(ok);
}

double AudioRecorderFake::currentTime() const
{
    const Settings s = settings();
    // Two bytes a sample: 16000 bytes of 8000 Hz mono are 1 second. Preset samples count even
    // before stop().
    return double(m_appended + m_samples.size()) / (2.0 * s.channels * s.sampleRate);
}

} // namespace platform
