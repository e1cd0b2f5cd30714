#include "SpeexCodec.h"

#include "VoiceConverter.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

#include <speex/speex_preprocess.h>

namespace {
// The progress lines of each recording; on at the default level.
Q_LOGGING_CATEGORY(lcSpeex, "velmora.voice.speex", QtInfoMsg)
} // namespace

SpeexCodec *SpeexCodec::share()
{
    static SpeexCodec instance;
    return &instance;
}

SpeexCodec::SpeexCodec()
{
    m_state = speex_preprocess_state_init(frameSamples, sampleRate);
    if (!m_state)
        return;
    int denoise = 1;
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
    int suppress = noiseSuppressDb;
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    // The library reads the level as a float; gain control itself stays off, so the level
    // only sits ready.
    float level = agcLevel;
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
}

QByteArray SpeexCodec::preprocessPCM(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    if (!m_state)
        return {};
    // The whole blocks are read straight behind the header and cleaned where they lie: one
    // buffer of the recording's size instead of a copy read in and another handed out.
    QFile file(path);
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : 0;
    qCInfo(lcSpeex, "***************maxLen*%d", int(size));

    constexpr qsizetype blockBytes = frameSamples * 2;
    qsizetype blocks = qsizetype(size / blockBytes);
    QByteArray output = VoiceConverter::wavHeader(quint32(blocks * blockBytes));
    const qsizetype headerSize = output.size();
    output.resize(headerSize + blocks * blockBytes);
    const qint64 got = blocks > 0 ? file.read(output.data() + headerSize, blocks * blockBytes) : 0;
    if (got < blocks * blockBytes) {
        // The file was shorter than it said: only what was read, in whole blocks.
        blocks = qsizetype(std::max<qint64>(got, 0) / blockBytes);
        output.truncate(headerSize + blocks * blockBytes);
        const QByteArray header = VoiceConverter::wavHeader(quint32(blocks * blockBytes));
        std::copy(header.begin(), header.end(), output.begin());
    }
    auto *samples = reinterpret_cast<spx_int16_t *>(output.data() + headerSize);
    // Two lines a block, six thousand a minute: whether they are wanted is asked once.
    const bool lines = lcSpeex().isInfoEnabled();
    for (qsizetype b = 0; b < blocks; ++b) {
        if (lines)
            qCInfo(lcSpeex, "***************nRead*%d", int(blockBytes));
        speex_preprocess_run(m_state, samples + b * frameSamples);
        if (lines)
            qCInfo(lcSpeex, "************%d****%d", int((b + 1) * blockBytes), int(b + 1));
    }
    qCInfo(lcSpeex, "speexRawData 完成");
    return output;
}
