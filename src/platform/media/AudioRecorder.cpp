/*
 * Chooses between an installed factory and the Qt recorder, and turns recorder settings into a WAV
 * header. The factory has no lock, so it must be set and used on one thread.
 */
#include "AudioRecorder.h"

#include "AudioRecorderQt.h"
#include "platform/core/Wav.h"

namespace platform {

namespace {

AudioRecorder::Factory &factory()
{
    static AudioRecorder::Factory f;
    return f;
}

} // namespace

AudioRecorder *AudioRecorder::create(const QString &filePath, const Settings &settings)
{
    if (factory())
        return factory()(filePath, settings);
    return new AudioRecorderQt(filePath, settings);
}

void AudioRecorder::setFactory(Factory f)
{
    factory() = std::move(f);
}

QByteArray AudioRecorder::wavHeader(quint32 sampleBytes, const Settings &settings)
{
    // A rate or channel count below 1 is written as 1, which also keeps a negative value from
    // wrapping to a large unsigned one.
    return platform::Wav::header(sampleBytes, quint32(qMax(1, settings.sampleRate)),
                                 quint16(qMax(1, settings.channels)));
}

AudioRecorder::AudioRecorder(const QString &filePath, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_path(filePath)
    , m_settings(settings)
{ }

AudioRecorder::~AudioRecorder() = default;

} // namespace platform
