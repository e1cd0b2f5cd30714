// Voice clips: an AMR file of any frames turned into the application's WAV, and a WAV file
// with a head that lies turned into AMR.
#include "FuzzSupport.h"

#include "common/voice/VoiceConverter.h"
#include "platform/core/Wav.h"

#include <QFile>

namespace {

// A file that cannot be opened reads as empty, so a conversion that wrote nothing needs no
// separate case.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    // The lowest bit of the first byte picks the direction: 0x01 goes to WAV, 0x02 to AMR. The
    // remaining bytes are the file.
    const bool toWav = input.byte() & 1;
    const QByteArray bytes = input.rest();
    const QString in = fuzz::home() + QStringLiteral("/in");
    const QString out = fuzz::home() + QStringLiteral("/out");
    // The path is the same for every input, so an old result could pass for this one's.
    QFile::remove(out);
    {
        // The inner scope closes the file, which flushes it before the converter opens it.
        QFile file(in);
        fuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                        && file.write(bytes) == bytes.size(),
                    "the input is written");
    }

    if (toWav) {
        const int converted = VoiceConverter::amrToWav(in, out);
        if (converted) {
            const QByteArray wav = readAll(out);
            platform::Wav::Layout layout;
            // The data must end exactly at the end of the file: an offset of 44 with 320 data
            // bytes needs 364 bytes.
            fuzz::check(platform::Wav::readHeader(wav, layout) && layout.channels == 1
                            && layout.sampleRate == 8000 && layout.bitsPerSample == 16
                            && layout.dataOffset + qint64(layout.dataSize) == wav.size()
                            && layout.dataSize > 0,
                        "a converted clip is a whole 8000 Hz mono WAV");
        }
    } else {
        VoiceConverter::wavToAmr(in, out);
        const QByteArray amr = readAll(out);
        fuzz::check(amr.isEmpty() || amr.startsWith("#!AMR\n"),
                    "an AMR file starts with its magic");
    }
    return 0;
}
