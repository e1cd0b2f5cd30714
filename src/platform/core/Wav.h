#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

namespace platform {

// The one reader and writer of WAV files (RIFF/WAVE with PCM samples) in the application:
// the recorder, the voice codecs, the players, the prompt sound and the demo server all use it.
namespace Wav {

// What a WAV head says about its samples.
struct Layout
{
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bitsPerSample = 0;
    quint32 byteRate = 0;
    // Where the samples begin, counted from the start of the file.
    qint64 dataOffset = 0;
    // The size of the samples as the head states it. A recorder that is still writing, or a
    // tool writing to a pipe, may state 0 or more than is there.
    quint32 dataSize = 0;
};

enum class Form {
    // The application's own form: a 48-byte header whose format chunk is 20 bytes long
    // (two zero bytes after the standard 16). The recorder and the voice codecs write it, so
    // a recording and a decoded message read alike.
    Application,
    // The common 44-byte header with a 16-byte format chunk.
    Standard,
};

// A header for `sampleBytes` bytes of 16-bit PCM samples.
QByteArray header(quint32 sampleBytes, quint32 sampleRate, quint16 channels,
                  Form form = Form::Application);
// The standard 44-byte header of the voice effects, for any sample width: `dataSize` is
// written as a signed number, the RIFF size as the unsigned `dataSize` + 36, and the block
// align as channels x bits / 8 in 16 bits.
QByteArray makeWavHeader(qint32 dataSize, quint16 channels, quint32 sampleRate,
                         quint16 bitsPerSample);
// A whole file of 16-bit mono samples.
QByteArray file(const QList<qint16> &samples, quint32 sampleRate, Form form = Form::Application);

// Reads a head from the device's current position, which must be the start of the file:
// "RIFF", "WAVE", then chunks up to "data", skipping any it does not know (odd sizes are
// padded, as RIFF says). On success the device stands at the first sample. False when the
// bytes are no WAV head or end before the "data" chunk.
bool readHeader(QIODevice *device, Layout &layout);
bool readHeader(const QByteArray &bytes, Layout &layout);

// The 16-bit mono samples of a whole file in memory; empty when it is not 16-bit mono PCM.
// A stated data size of 0 or past the end takes what is there.
QList<qint16> monoSamples(const QByteArray &bytes, quint32 *sampleRate = nullptr);

} // namespace Wav
} // namespace platform
