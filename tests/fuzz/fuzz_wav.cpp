// The one WAV reader: heads whose chunk sizes, formats and data sizes lie, read from memory
// and from a device, and the samples taken from them.
#include "FuzzSupport.h"

#include "platform/core/Wav.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    platform::Wav::Layout layout;
    if (platform::Wav::readHeader(bytes, layout))
        fuzz::check(layout.dataOffset >= 12 && layout.dataOffset <= bytes.size(),
                    "the samples begin inside the file");

    // The same head on a device, which must then stand at the first sample.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    platform::Wav::Layout onDevice;
    const bool read = platform::Wav::readHeader(&buffer, onDevice);
    if (read)
        fuzz::check(buffer.pos() == onDevice.dataOffset, "the device stands at the samples");

    quint32 rate = 0;
    const QList<qint16> samples = platform::Wav::monoSamples(bytes, &rate);
    if (!samples.isEmpty()) {
        fuzz::check(read && layout.channels == 1 && layout.bitsPerSample == 16,
                    "samples come only from 16-bit mono");
        fuzz::check(layout.dataOffset + samples.size() * 2 <= bytes.size(),
                    "samples come from inside the file");
        // Written again, they read back alike.
        quint32 again = 0;
        fuzz::check(platform::Wav::monoSamples(platform::Wav::file(samples, rate), &again)
                            == samples
                        && again == rate,
                    "written samples read back");
    }
    return 0;
}
