/*
 * Runs a recording through one Speex preprocessor state, block by block, and returns the result as
 * WAV bytes. The constructor sets that state up once, and preprocessPCM() holds the mutex
 * throughout because each block it runs changes the state.
 */
#include "SpeexCodec.h"

#include "VoiceConverter.h"

#include <QFile>
#include <QLoggingCategory>

#include <cstring>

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
    // Without a state the result is wholly empty, whereas a file that cannot be opened still gives
    // a WAV header over zero samples.
    if (!m_state)
        return {};
    QByteArray input;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        input = file.readAll();
    qCInfo(lcSpeex, "***************maxLen*%d", int(input.size()));

    constexpr qsizetype blockBytes = frameSamples * 2;
    // Only whole blocks are kept: with blocks of 320 bytes, an input of 1000 bytes gives 3 blocks
    // and the last 40 bytes are dropped.
    const qsizetype blocks = input.size() / blockBytes;
    QByteArray output = VoiceConverter::wavHeader(quint32(blocks * blockBytes));
    const qsizetype headerSize = output.size();
    output.resize(headerSize + blocks * blockBytes);
    spx_int16_t work[frameSamples];
    for (qsizetype b = 0; b < blocks; ++b) {
        std::memcpy(work, input.constData() + b * blockBytes, blockBytes);
        qCInfo(lcSpeex, "***************nRead*%d", int(blockBytes));
        // The library filters in place, so the block is copied into work before and out of it
        // after.
        speex_preprocess_run(m_state, work);
        std::memcpy(output.data() + headerSize + b * blockBytes, work, blockBytes);
        qCInfo(lcSpeex, "************%d****%d", int((b + 1) * blockBytes), int(b + 1));
    }
    qCInfo(lcSpeex, "speexRawData 完成");
    return output;
}
