#include "SoundTouchOperation.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Wav.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QtEndian>

#include <SoundTouch.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <type_traits>

Q_LOGGING_CATEGORY(lcVoiceEffects, "velmora.voiceeffects", QtInfoMsg)

// Debian builds SoundTouch for float samples; the 16-bit samples are converted on the way in
// and out, never reinterpreted.
static_assert(std::is_same_v<soundtouch::SAMPLETYPE, float>,
              "SoundTouch is expected in its float-sample build");

namespace {

// Samples converted and handed over per step: small enough that the work buffers stay a
// few kilobytes whatever the length of the clip.
constexpr int kBlock = 4096;
// 2001-01-01 00:00 UTC, the reference date of the output names, in ms since 1970.
constexpr qint64 kReferenceMs = 978'307'200'000;

// Held to the 16-bit range and rounded to the nearest; NaN lands on the low end. Written so
// that the compiler turns the loops over a block into vector code.
inline qint16 toSample(float value)
{
    float scaled = value * 32768.0f;
    scaled = scaled > 32767.0f ? 32767.0f : scaled;
    scaled = scaled >= -32768.0f ? scaled : -32768.0f;
    return qint16(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
}

// Appends what the processor has ready, until it has nothing more.
void drain(soundtouch::SoundTouch &touch, float *buffer, QByteArray &output)
{
    qint16 samples[kBlock];
    for (;;) {
        const uint got = touch.receiveSamples(buffer, kBlock);
        if (got == 0)
            return;
        for (uint i = 0; i < got; ++i)
            samples[i] = toSample(buffer[i]);
        const qsizetype at = output.size();
        output.resize(at + qsizetype(got) * 2);
        qToLittleEndian<qint16>(samples, got, output.data() + at);
    }
}

} // namespace

SoundTouchOperation::SoundTouchOperation(QObject *target, Action action,
                                         const sountTouchConfig &config,
                                         const QByteArray &soundFile)
    : m_target(target)
    , m_action(std::move(action))
    , m_config(config)
    , m_voicefileData(soundFile)
{
    zhuanyin();
}

bool SoundTouchOperation::usable(const sountTouchConfig &config)
{
    return config.sampleRate >= 1 && config.sampleRate <= 192000 && config.tempoChange >= -95
        && config.tempoChange <= 5000 && config.rate >= -95 && config.rate <= 5000
        && config.pitch >= -60 && config.pitch <= 60;
}

bool SoundTouchOperation::process(const sountTouchConfig &config, const QByteArray &input,
                                  QByteArray &output)
{
    if (!usable(config))
        return false;
    const qsizetype samples = input.size() / 2;
    // Room for the whole result at once, so growing it never holds two copies.
    const double factor = 1.0 / ((1.0 + config.tempoChange / 100.0) * (1.0 + config.rate / 100.0));
    output.reserve(output.size() + qsizetype(double(samples) * 2.0 * factor) + 4 * kBlock);
    const qsizetype start = output.size();
    try {
        soundtouch::SoundTouch touch;
        touch.setSampleRate(uint(config.sampleRate));
        touch.setChannels(1);
        touch.setTempoChange(float(config.tempoChange));
        touch.setPitchSemiTones(int(config.pitch));
        touch.setRateChange(float(config.rate));
        touch.setSetting(SETTING_SEQUENCE_MS, 40);
        touch.setSetting(SETTING_SEEKWINDOW_MS, 15);
        touch.setSetting(SETTING_OVERLAP_MS, 6);

        float in[kBlock];
        float out[kBlock];
        qint16 pcm[kBlock];
        for (qsizetype done = 0; done < samples;) {
            const int n = int(std::min<qsizetype>(kBlock, samples - done));
            qFromLittleEndian<qint16>(input.constData() + 2 * done, n, pcm);
            for (int i = 0; i < n; ++i)
                in[i] = float(pcm[i]) * (1.0f / 32768.0f);
            touch.putSamples(in, uint(n));
            done += n;
            drain(touch, out, output);
        }
        // What the processor still holds is the end of the clip.
        touch.flush();
        drain(touch, out, output);
    } catch (const std::exception &e) {
        qCWarning(lcVoiceEffects) << "SoundTouch refused the settings:" << e.what();
        output.truncate(start);
        return false;
    }
    return true;
}

void SoundTouchOperation::zhuanyin()
{
    qCInfo(lcVoiceEffects, "tempoChangeValue:%d  pitchSemiTones:%d  rateChange:%d",
           int(m_config.tempoChange), int(m_config.pitch), int(m_config.rate));
    // The header goes in front once the size is known, in place.
    QByteArray content(44, '\0');
    if (!process(m_config, m_voicefileData, content))
        return;
    const QByteArray header = platform::Wav::makeWavHeader(qint32(content.size() - 44), 1,
                                                           quint32(m_config.sampleRate), 16);
    std::copy(header.cbegin(), header.cend(), content.begin());

    const QString path = createSavePath();
    qCInfo(lcVoiceEffects, "SoundTouch 保存路径 : %s ", qUtf8Printable(path));
    // Atomic as a rename is: a reader finds the old file or the whole new one, never a part.
    // No sync to disk is asked for, as none is for the clip it was made from.
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.voiceFileXXXXXX"));
    if (!part.open() || part.write(content) != content.size() || !part.flush())
        return;
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(path).constData())
        != 0)
        return;
    part.setAutoRemove(false);
    if (isCancelled() || !m_action)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The target is checked where it lives, so one that went away meanwhile hears nothing.
    QMetaObject::invokeMethod(
        app,
        [target = m_target, action = m_action, path] {
            if (target)
                action(path);
        },
        Qt::QueuedConnection);
}

QString SoundTouchOperation::createSavePath() const
{
    const QString folder = QStringLiteral("%1/SoundTouch").arg(platform::Paths::documents());
    const QString path = QStringLiteral("%1/%2.wav").arg(folder, createFileName());
    QFile::remove(path);
    QDir().mkpath(folder);
    return path;
}

QString SoundTouchOperation::createFileName() const
{
    // Truncated towards zero, as the seconds of a time before the reference date are too.
    const qint64 seconds
        = (platform::Clock::instance().currentMSecsSinceEpoch() - kReferenceMs) / 1000;
    return QStringLiteral("voiceFile%1").arg(seconds);
}
