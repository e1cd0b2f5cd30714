#include "AudioRecorder.h"

#include "AudioRecorderQt.h"

#include <QtEndian>
#include <cstring>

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
    QByteArray header(headerBytes, '\0');
    auto *p = reinterpret_cast<uchar *>(header.data());
    const quint16 channels = quint16(qMax(1, settings.channels));
    const quint32 rate = quint32(qMax(1, settings.sampleRate));
    std::memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(sampleBytes + 40, p + 4);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    qToLittleEndian<quint32>(20, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(channels, p + 22);
    qToLittleEndian<quint32>(rate, p + 24);
    qToLittleEndian<quint32>(rate * channels * 2, p + 28);
    qToLittleEndian<quint16>(quint16(channels * 2), p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    std::memcpy(p + 40, "data", 4);
    qToLittleEndian<quint32>(sampleBytes, p + 44);
    return header;
}

AudioRecorder::AudioRecorder(const QString &filePath, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_path(filePath)
    , m_settings(settings)
{ }

AudioRecorder::~AudioRecorder() = default;

} // namespace platform
