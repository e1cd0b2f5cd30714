/*
 * Does the voice work with direct calls to opencore-amrnb, Speex, LAME and POSIX files, as the
 * reference that our own voice code is measured against. bareDecode stands alone. BareTalk::run
 * takes a recording through the rest: bareSpeexLoop cleans it in place, LAME encodes the result,
 * and durableWrite stores both. The work and mp3 buffers and the Speex state belong to BareTalk
 * and are used again by the next run.
 */
#include "BareVoice.h"

#include "common/voice/Mp3Encoder.h"
#include "common/voice/SpeexCodec.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <lame/lame.h>

#include <opencore-amrnb/interf_dec.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace barevoice {

void bareDecode(const QByteArray &amr, std::vector<short> &pcm)
{
    // After the 6-byte file header, each 32-byte frame decodes to 160 samples: 326 bytes give 10
    // frames and 1,600 samples. A cut-off last frame is dropped.
    const int frames = int((amr.size() - 6) / 32);
    pcm.resize(size_t(frames) * 160);
    void *decoder = Decoder_Interface_init();
    const auto *frame = reinterpret_cast<const unsigned char *>(amr.constData()) + 6;
    for (int i = 0; i < frames; ++i, frame += 32)
        Decoder_Interface_Decode(decoder, frame, pcm.data() + size_t(i) * 160, 0);
    Decoder_Interface_exit(decoder);
    benchmark::DoNotOptimize(pcm.data());
}

// The preprocessor's console lines, written by the references as ours writes them: the same
// texts, in a category of the same name, to the same message handler. Turning the category off
// (QT_LOGGING_RULES, or the rules set below) turns both off.
Q_LOGGING_CATEGORY(lcSpeexLines, "velmora.voice.speex", QtInfoMsg)

SpeexLinesOff::SpeexLinesOff()
{
    // Filter rules are process-wide and replace those of an earlier call, so objects of this class
    // should not overlap.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.voice.speex.info=false"));
}

SpeexLinesOff::~SpeexLinesOff()
{
    QLoggingCategory::setFilterRules(QString());
}

// The caller owns the state and must destroy it, as BareTalk's destructor does.
SpeexPreprocessState *bareSpeex()
{
    // Set up as the shared preprocessor is.
    SpeexPreprocessState *state
        = speex_preprocess_state_init(SpeexCodec::frameSamples, SpeexCodec::sampleRate);
    int on = 1, suppress = SpeexCodec::noiseSuppressDb;
    float level = SpeexCodec::agcLevel;
    speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
    return state;
}

// Cleans the samples in place, so the buffer must hold blocks * frameSamples of them. The state
// adapts from block to block, so they must run in order.
void bareSpeexLoop(SpeexPreprocessState *state, spx_int16_t *samples, size_t blocks, bool lines)
{
    const int blockBytes = SpeexCodec::frameSamples * 2;
    if (lines)
        qCInfo(lcSpeexLines, "***************maxLen*%d", int(blocks) * blockBytes);
    for (size_t b = 0; b < blocks; ++b) {
        if (lines)
            qCInfo(lcSpeexLines, "***************nRead*%d", blockBytes);
        speex_preprocess_run(state, samples + b * SpeexCodec::frameSamples);
        if (lines)
            qCInfo(lcSpeexLines, "************%d****%d", int(b + 1) * blockBytes, int(b + 1));
    }
    if (lines)
        qCInfo(lcSpeexLines, "speexRawData 完成");
}

void durableWrite(const std::string &path, const void *data, size_t size)
{
    const std::string fresh = path + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const char *at = static_cast<const char *>(data);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n <= 0)
            break;
        at += n;
        size -= size_t(n);
    }
    ::fdatasync(fd);
    ::close(fd);
    ::rename(fresh.c_str(), path.c_str());
}

BareTalk::BareTalk(const QString &where)
    : folder(where.toStdString())
{ }

BareTalk::~BareTalk()
{
    speex_preprocess_state_destroy(speex);
}

void BareTalk::run(const QByteArray &recording, bool lines)
{
    // The cleaned bytes: a 48-byte header's room, then the whole blocks.
    const size_t blockSamples = size_t(SpeexCodec::frameSamples);
    // Two bytes a sample; a tail shorter than a block is left out.
    const size_t blocks = size_t(recording.size()) / (2 * blockSamples);
    work.assign(24 + blocks * blockSamples, 0);
    std::memcpy(work.data() + 24, recording.constData(), blocks * blockSamples * 2);
    bareSpeexLoop(speex, work.data() + 24, blocks, lines);

    lame_global_flags *lame = lame_init();
    lame_set_in_samplerate(lame, Mp3Encoder::inSampleRate);
    lame_set_VBR(lame, vbr_default);
    // Applies the settings above, so it must follow them and precede encoding.
    lame_init_params(lame);
    const int chunk = Mp3Encoder::pcmFrames;
    unsigned char out[Mp3Encoder::mp3BufferBytes(Mp3Encoder::pcmFrames)];
    mp3.clear();
    const size_t skip = size_t(Mp3Encoder::skipBytes) / 2;
    // A frame is two interleaved shorts: 9 shorts after the skip make 4 frames. The comparison
    // keeps the unsigned subtraction from wrapping when there is less than the skip.
    const size_t frames = work.size() > skip ? (work.size() - skip) / 2 : 0;
    for (size_t at = 0; at < frames; at += size_t(chunk)) {
        const int n = int(std::min(frames - at, size_t(chunk)));
        const int got = lame_encode_buffer_interleaved(lame, work.data() + skip + 2 * at, n, out,
                                                       int(sizeof out));
        // LAME reports errors as negative counts, which would put the range's end before its
        // start.
        mp3.insert(mp3.end(), out, out + std::max(0, got));
    }
    // LAME holds back samples between calls; without the flush the end of the sound would be lost.
    const int got = lame_encode_flush(lame, out, int(sizeof out));
    mp3.insert(mp3.end(), out, out + std::max(0, got));
    lame_close(lame);
    durableWrite(folder + "/bare.caf", work.data(), work.size() * sizeof(spx_int16_t));
    durableWrite(folder + "/bare.mp3", mp3.data(), mp3.size());
}

} // namespace barevoice
