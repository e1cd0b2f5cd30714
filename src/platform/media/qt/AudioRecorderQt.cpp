/*
 * Records the default microphone into a WAV file. record() prepares the audio source if needed,
 * writes a header for an empty recording and lets the source write into the open file behind it.
 * stop(), or a source that stops with an error, leads to finish(), which rewrites the header with
 * the real size and reports the outcome. The source is kept for the next recording, while each
 * recording gets a file object of its own.
 */
#include "AudioRecorderQt.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>

namespace platform {

AudioRecorderQt::AudioRecorderQt(const QString &filePath, const Settings &settings, QObject *parent)
    : AudioRecorder(filePath, settings, parent)
{ }

AudioRecorderQt::~AudioRecorderQt()
{
    stop();
}

bool AudioRecorderQt::prepareToRecord()
{
    if (m_source)
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(settings().sampleRate);
    format.setChannelCount(settings().channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    if (!QDir().mkpath(QFileInfo(filePath()).absolutePath()))
        return false;
    m_source = new QAudioSource(device, format, this);
    // finish() clears m_recording before it stops the source, so the stop it causes itself does
    // not come back through here.
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (m_recording && state == QAudio::StoppedState && m_source->error() != QAudio::NoError)
            finish(false);
    });
    return true;
}

bool AudioRecorderQt::record()
{
    if (m_recording)
        return true;
    if (!prepareToRecord())
        return false;
    m_file = new QFile(filePath(), this);
    // Unbuffered, so the header is on disk when record() returns and every sample reaches
    // the file as it arrives: a conversion reads the recording while it grows.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || m_file->write(wavHeader(0, settings())) != headerBytes) {
        delete m_file;
        m_file = nullptr;
        return false;
    }
    m_lastSeconds = 0;
    // Set before start(), so that an error stop reported while the source starts already ends the
    // recording.
    m_recording = true;
    m_source->start(m_file);
    return true;
}

void AudioRecorderQt::stop()
{
    if (m_recording)
        finish(true);
}

double AudioRecorderQt::currentTime() const
{
    if (m_recording && m_source)
        return double(m_source->processedUSecs()) / 1e6;
    return m_lastSeconds;
}

void AudioRecorderQt::finish(bool ok)
{
    m_recording = false;
    // Taken before the source stops, since currentTime() answers from it afterwards: 2,500,000
    // microseconds are kept as 2.5.
    m_lastSeconds = m_source ? double(m_source->processedUSecs()) / 1e6 : 0;
    if (m_source)
        m_source->stop();
    bool written = false;
    if (m_file) {
        // A byte count: whatever the file holds beyond the header, and 0 if it is shorter than
        // that.
        const qint64 samples = qMax<qint64>(0, m_file->size() - headerBytes);
        written = m_file->seek(0)
            && m_file->write(wavHeader(quint32(samples), settings())) == headerBytes;
        m_file->close();
        m_file->deleteLater();
        m_file = nullptr;
    }
    Q_EMIT didFinishRecording(ok && written);
}

} // namespace platform
