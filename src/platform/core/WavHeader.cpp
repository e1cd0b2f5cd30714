/*
 * Builds the head that goes in front of 16-bit PCM samples by filling a zeroed buffer field by
 * field in little-endian order.
 */
#include "WavHeader.h"

#include <QtEndian>
#include <cstring>

namespace platform {

QByteArray wavHeader(quint32 sampleBytes, quint32 sampleRate, quint16 channels)
{
    QByteArray header(48, '\0');
    auto *p = reinterpret_cast<uchar *>(header.data());
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 48 - 8 = 40, so 16000 sample bytes
    // give 16040.
    qToLittleEndian<quint32>(sampleBytes + 40, p + 4);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    qToLittleEndian<quint32>(20, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(channels, p + 22);
    qToLittleEndian<quint32>(sampleRate, p + 24);
    qToLittleEndian<quint32>(sampleRate * channels * 2, p + 28);
    qToLittleEndian<quint16>(quint16(channels * 2), p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    std::memcpy(p + 40, "data", 4);
    qToLittleEndian<quint32>(sampleBytes, p + 44);
    return header;
}

} // namespace platform
