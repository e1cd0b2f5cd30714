/*
 * Builds WAV headers and files for 16-bit PCM samples, and reads them back by walking the RIFF
 * chunks. The writers put every field at a fixed offset in little-endian order, whatever the
 * host's order. The reader assumes no fixed header length: it notes the format chunk, skips the
 * others and stops at the start of the sample data, so monoSamples() can read any of the header
 * forms built here.
 */
#include "Wav.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace platform::Wav {

namespace {

bool skip(QIODevice *device, qint64 bytes)
{
    if (bytes <= 0)
        return true;
    if (!device->isSequential()) {
        // A seek past the end succeeds; the read of the next chunk then finds nothing.
        return device->seek(device->pos() + bytes);
    }
    return device->skip(bytes) == bytes;
}

} // namespace

QByteArray makeWavHeader(qint32 dataSize, quint16 channels, quint32 sampleRate,
                         quint16 bitsPerSample)
{
    QByteArray out(44, '\0');
    auto *p = reinterpret_cast<uchar *>(out.data());
    const auto blockAlign = quint16(channels * bitsPerSample / 8);
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data.
    qToLittleEndian<quint32>(quint32(dataSize) + 36, p + 4);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20); // PCM
    qToLittleEndian<quint16>(channels, p + 22);
    qToLittleEndian<quint32>(sampleRate, p + 24);
    // Bytes per second: 16000 Hz mono at 16 bits has a block of 2 bytes and gives 32000.
    qToLittleEndian<quint32>(sampleRate * blockAlign, p + 28);
    qToLittleEndian<quint16>(blockAlign, p + 32);
    qToLittleEndian<quint16>(bitsPerSample, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<qint32>(dataSize, p + 40);
    return out;
}

QByteArray header(quint32 sampleBytes, quint32 sampleRate, quint16 channels, Form form)
{
    if (form == Form::Standard)
        return makeWavHeader(qint32(sampleBytes), channels, sampleRate, 16);
    // The application form has a format chunk 4 bytes longer; those bytes stay zero. Its header is
    // 28 + 20 = 48 bytes with "data" at 40, while a 16-byte chunk gives 44 bytes with "data" at
    // 36.
    const quint32 formatSize = form == Form::Application ? 20 : 16;
    QByteArray out(qsizetype(28 + formatSize), '\0');
    auto *p = reinterpret_cast<uchar *>(out.data());
    std::memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(sampleBytes + 20 + formatSize, p + 4);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    qToLittleEndian<quint32>(formatSize, p + 16);
    qToLittleEndian<quint16>(1, p + 20); // PCM
    qToLittleEndian<quint16>(channels, p + 22);
    qToLittleEndian<quint32>(sampleRate, p + 24);
    qToLittleEndian<quint32>(sampleRate * channels * 2, p + 28);
    qToLittleEndian<quint16>(quint16(channels * 2), p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    uchar *data = p + 20 + formatSize;
    std::memcpy(data, "data", 4);
    qToLittleEndian<quint32>(sampleBytes, data + 4);
    return out;
}

QByteArray file(const QList<qint16> &samples, quint32 sampleRate, Form form)
{
    const quint32 bytes = quint32(samples.size()) * 2;
    QByteArray out = header(bytes, sampleRate, 1, form);
    const qsizetype at = out.size();
    out.resize(at + bytes);
    qToLittleEndian<qint16>(samples.constData(), samples.size(), out.data() + at);
    return out;
}

bool readHeader(QIODevice *device, Layout &layout)
{
    if (!device || !device->isReadable())
        return false;
    // A sequential device has no position, so its offsets count from the first byte read here;
    // otherwise they are absolute positions in the device.
    const qint64 start = device->isSequential() ? 0 : device->pos();
    const QByteArray riff = device->read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return false;
    Layout found;
    qint64 at = 12;
    for (;;) {
        const QByteArray chunk = device->read(8);
        if (chunk.size() != 8)
            return false;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        at += 8;
        if (chunk.startsWith("data")) {
            found.dataOffset = start + at;
            found.dataSize = size;
            // `layout` is written only on success; a failed read leaves the caller's value alone.
            layout = found;
            return true;
        }
        // Chunks are padded to an even length, and the size field leaves the padding out: a chunk
        // of 7 bytes takes up 8. The sum is 64-bit so that a huge size cannot wrap.
        qint64 rest = qint64(size) + (size & 1);
        if (chunk.startsWith("fmt ") && size >= 16) {
            const QByteArray format = device->read(16);
            if (format.size() != 16)
                return false;
            const char *f = format.constData();
            found.channels = qFromLittleEndian<quint16>(f + 2);
            found.sampleRate = qFromLittleEndian<quint32>(f + 4);
            found.byteRate = qFromLittleEndian<quint32>(f + 8);
            found.bitsPerSample = qFromLittleEndian<quint16>(f + 14);
            // 16 bytes are already read; a 20-byte format chunk leaves 4 to skip.
            rest -= 16;
        }
        if (!skip(device, rest))
            return false;
        at += qint64(size) + (size & 1);
    }
}

bool readHeader(const QByteArray &bytes, Layout &layout)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readHeader(&buffer, layout);
}

QList<qint16> monoSamples(const QByteArray &bytes, quint32 *sampleRate)
{
    Layout layout;
    if (!readHeader(bytes, layout) || layout.channels != 1 || layout.bitsPerSample != 16
        || layout.sampleRate == 0)
        return {};
    const qint64 body = layout.dataOffset;
    // A size of zero, or one that runs past the end, means "up to the end of the bytes". With 50
    // bytes and the data at 44, size 0 gives 6 bytes or 3 samples, while size 4 gives 2 samples.
    const qint64 end = layout.dataSize == 0 || body + qint64(layout.dataSize) > bytes.size()
        ? bytes.size()
        : body + qint64(layout.dataSize);
    // The division drops an odd last byte. The header was read from these same bytes, so the
    // length is not negative.
    QList<qint16> samples((end - body) / 2);
    // An empty list has no storage to copy into.
    if (!samples.isEmpty())
        qFromLittleEndian<qint16>(bytes.constData() + body, samples.size(), samples.data());
    if (sampleRate)
        *sampleRate = layout.sampleRate;
    return samples;
}

} // namespace platform::Wav
