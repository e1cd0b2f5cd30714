/*
 * Turns raw PCM into MP3 through one shared loop, encodeFrom(), which reads a block, encodes it
 * and writes the result until the input runs dry. encodeFile() and encode() differ only in where
 * the bytes come from and go to; both must move past the skipped bytes first, since the loop
 * starts wherever the input stands.
 */
#include "Mp3Encoder.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <algorithm>
#include <lame/lame.h>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcMp3, "velmora.voice.mp3", QtInfoMsg)

namespace {

struct LameCloser
{
    void operator()(lame_global_flags *flags) const { lame_close(flags); }
};

} // namespace

namespace {

// Encodes what `pcm` holds from where it stands to its end into `mp3`.
bool encodeFrom(QIODevice &pcm, QIODevice &mp3)
{
    // The owner closes the encoder on every return path below.
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame)
        return false;
    // Settings must come before lame_init_params(). The channel count stays at LAME's default of
    // two, which the interleaved call below relies on.
    lame_set_in_samplerate(lame.get(), Mp3Encoder::inSampleRate);
    lame_set_VBR(lame.get(), vbr_default);
    if (lame_init_params(lame.get()) < 0) {
        qCWarning(lcMp3) << "encoder parameters refused";
        return false;
    }

    std::vector<short> samples(size_t(Mp3Encoder::pcmFrames) * 2);
    // For 8192 frames this is 8192 + 2048 + 7200 = 17440 bytes.
    std::vector<unsigned char> out(size_t(Mp3Encoder::mp3BufferBytes(Mp3Encoder::pcmFrames)));
    const qint64 frameBytes = 2 * qint64(sizeof(short));
    for (;;) {
        const qint64 got = pcm.read(reinterpret_cast<char *>(samples.data()),
                                    qint64(samples.size() * sizeof(short)));
        if (got < 0) {
            qCWarning(lcMp3) << "read failed";
            return false;
        }
        // Bytes that don't fill a frame are left out: 4098 bytes read give 1024 frames and drop 2
        // bytes.
        const int frames = int(got / frameBytes);
        // No whole frame means the end of the input, so the flush draws out what LAME still holds;
        // it is written below before the loop returns.
        const int written = frames == 0
            ? lame_encode_flush(lame.get(), out.data(), int(out.size()))
            : lame_encode_buffer_interleaved(lame.get(), samples.data(), frames, out.data(),
                                             int(out.size()));
        if (written < 0) {
            qCWarning(lcMp3) << "encoder error" << written;
            return false;
        }
        // Zero bytes is normal here, as LAME may buffer input before it emits anything.
        if (written > 0
            && mp3.write(reinterpret_cast<const char *>(out.data()), written) != written)
            return false;
        if (frames == 0)
            return true;
    }
}

} // namespace

bool Mp3Encoder::encodeFile(const QString &pcmPath, const QString &mp3Path)
{
    // The files are opened by Qt, so a home folder of any name works.
    if (pcmPath.isEmpty() || mp3Path.isEmpty())
        return false;
    QFile pcm(pcmPath);
    if (!pcm.open(QIODevice::ReadOnly) || !pcm.seek(skipBytes)) {
        qCWarning(lcMp3) << "cannot read" << pcmPath;
        return false;
    }
    // Output goes to a temporary file that replaces the target only on commit(), so a failed
    // encode leaves an earlier MP3 intact.
    QSaveFile mp3(mp3Path);
    if (!mp3.open(QIODevice::WriteOnly)) {
        qCWarning(lcMp3) << "cannot write" << mp3Path;
        return false;
    }
    if (!encodeFrom(pcm, mp3)) {
        mp3.cancelWriting();
        return false;
    }
    return mp3.commit();
}

bool Mp3Encoder::encode(const QByteArray &recording, QIODevice &mp3)
{
    QBuffer pcm;
    pcm.setData(recording);
    // A recording shorter than the bytes skipped encodes as an empty one, as its file does.
    return pcm.open(QIODevice::ReadOnly) && pcm.seek(std::min<qint64>(skipBytes, recording.size()))
        && encodeFrom(pcm, mp3);
}
