#include "VoiceConverter.h"

#include "platform/core/Wav.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

namespace {

constexpr char amrMagic[] = "#!AMR\n";
constexpr size_t amrMagicSize = 6;
constexpr int samplesPerFrame = 160;
// The largest AMR-NB frame (12.2 kbit/s) with its header byte.
constexpr int amrFrameBufferSize = 32;

std::atomic<bool> followFlag {false};
std::atomic<bool> stopFlag {false};

// The recorder is still writing: keep waiting for more.
bool following()
{
    return followFlag.load() && !stopFlag.load();
}

void pauseForRecorder(const std::function<void()> &waiting)
{
    if (waiting)
        waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(VoiceConverter::followPollMs));
}

// Follow mode is switched on the GUI thread; the first switch ties the stop flag to the
// application's end there.
void stopAtQuit()
{
    static bool hooked = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (hooked || !app || QThread::currentThread() != app->thread())
        return;
    hooked = true;
    QObject::connect(app, &QCoreApplication::aboutToQuit,
                     [] { VoiceConverter::setStopping(true); });
}

FILE *openFile(const QString &path, const char *mode)
{
    if (path.isEmpty())
        return nullptr;
    // Native 8-bit names (UTF-8 here), so paths outside ASCII open like any other.
    return std::fopen(QFile::encodeName(path).constData(), mode);
}

bool writeHeader(FILE *file, int frames)
{
    const QByteArray header = VoiceConverter::wavHeader(quint32(frames) * samplesPerFrame * 2);
    return std::fwrite(header.constData(), 1, size_t(header.size()), file) == size_t(header.size());
}

// Reads the first frame and keeps its header byte and size for the frames after it.
bool readFirstFrame(FILE *file, unsigned char *frame, int &header, int &size)
{
    std::memset(frame, 0, 8);
    const int c = std::getc(file);
    if (c == EOF)
        return false;
    // Modes 8 to 15 have no size row; such a file is not decoded at all.
    const int frameSize = VoiceConverter::amrFrameSize((c >> 3) & 0x0F);
    if (frameSize == 0)
        return false;
    header = c;
    size = frameSize;
    frame[0] = static_cast<unsigned char>(c);
    return std::fread(frame + 1, 1, size_t(size - 1), file) == size_t(size - 1);
}

// Skips to the next byte equal to the kept header and reads one frame from there.
bool readNextFrame(FILE *file, unsigned char *frame, int header, int size)
{
    std::memset(frame, 0, 8);
    for (;;) {
        const int c = std::getc(file);
        if (c == EOF)
            return false;
        if (c == header)
            break;
    }
    frame[0] = static_cast<unsigned char>(header);
    return std::fread(frame + 1, 1, size_t(size - 1), file) == size_t(size - 1);
}

// Places the read position on the first sample of the "data" chunk of `path`, opened as
// `file`.
bool findData(FILE *file, const QString &path)
{
    QFile head(path);
    platform::Wav::Layout layout;
    if (!head.open(QIODevice::ReadOnly) || !platform::Wav::readHeader(&head, layout))
        return false;
    // The format chunk's fields are not used: the caller's channel count and sample width
    // apply.
    return std::fseek(file, long(layout.dataOffset), SEEK_SET) == 0;
}

bool supportedLayout(int channels, int bits)
{
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
}

// Reads one frame of 160 samples. Answers true for a whole frame; `bytesRead` is what the
// read consumed either way, so a short read can be undone exactly.
bool readPcmFrame(FILE *file, short *speech, int channels, int bits, size_t &bytesRead)
{
    unsigned char raw[samplesPerFrame * 2 * 2];
    const size_t want = size_t(samplesPerFrame) * size_t(channels) * size_t(bits / 8);
    bytesRead = std::fread(raw, 1, want, file);
    if (bytesRead < want)
        return false;
    for (int i = 0; i < samplesPerFrame; ++i) {
        if (bits == 8) {
            // Unsigned bytes scaled by 128 with no offset, as recordings have always been.
            speech[i] = static_cast<short>(raw[i * channels] << 7);
        } else if (channels == 1) {
            speech[i] = qFromLittleEndian<qint16>(raw + 2 * i);
        } else {
            const int left = qFromLittleEndian<qint16>(raw + 4 * i);
            const int right = qFromLittleEndian<qint16>(raw + 4 * i + 2);
            speech[i] = static_cast<short>((left + right) >> 1);
        }
    }
    return true;
}

} // namespace

QByteArray VoiceConverter::wavHeader(quint32 sampleBytes)
{
    return platform::Wav::header(sampleBytes, 8000, 1);
}

int VoiceConverter::amrFrameSize(int mode)
{
    static constexpr int bitRates[8] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
    if (mode < 0 || mode > 7)
        return 0;
    return int(bitRates[mode] / 50.0 * 0.125 + 0.5) + 1;
}

int VoiceConverter::changeStu()
{
    stopAtQuit();
    bool was = followFlag.load();
    while (!followFlag.compare_exchange_weak(was, !was)) { }
    return 0;
}

bool VoiceConverter::isFollowing()
{
    return followFlag.load();
}

void VoiceConverter::setStopping(bool stopping)
{
    stopFlag.store(stopping);
}

bool VoiceConverter::isStopping()
{
    return stopFlag.load();
}

int VoiceConverter::amrToWav(const QString &amrPath, const QString &wavSavePath)
{
    return decodeAmrFileToWaveFile(amrPath, wavSavePath) != 0 ? 1 : 0;
}

int VoiceConverter::wavToAmr(const QString &wavPath, const QString &amrSavePath)
{
    return encodeWaveFileToAmrFile(wavPath, amrSavePath, 1, 16) == 0 ? 1 : 0;
}

int VoiceConverter::encodeWaveFileToAmrFile(const QString &wavPath, const QString &amrPath,
                                            int channels, int bitsPerSample,
                                            const std::function<void()> &waiting)
{
    FILE *in = openFile(wavPath, "rb");
    while (!in && !wavPath.isEmpty() && following()) {
        pauseForRecorder(waiting);
        in = openFile(wavPath, "rb");
    }
    if (!in)
        return 0;
    FILE *out = openFile(amrPath, "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    bool ok = std::fwrite(amrMagic, 1, amrMagicSize, out) == amrMagicSize;
    int frames = 0;
    void *encoder = nullptr;
    if (ok && supportedLayout(channels, bitsPerSample)) {
        // A recorder that has only just started may not have written its header yet.
        bool found = findData(in, wavPath);
        while (!found && following()) {
            pauseForRecorder(waiting);
            found = findData(in, wavPath);
        }
        if (found)
            encoder = Encoder_Interface_init(0);
    }
    if (encoder) {
        short speech[samplesPerFrame];
        unsigned char coded[64];
        for (;;) {
            size_t bytesRead = 0;
            if (!readPcmFrame(in, speech, channels, bitsPerSample, bytesRead)) {
                if (!following())
                    break; // the partial frame is dropped
                // The recorder is still writing: give back exactly what was read, then wait
                // for more without keeping a core busy. The seek also clears end-of-file.
                if (std::fseek(in, -long(bytesRead), SEEK_CUR) != 0) {
                    ok = false;
                    break;
                }
                pauseForRecorder(waiting);
                continue;
            }
            const int length = Encoder_Interface_Encode(encoder, MR122, speech, coded, 0);
            if (length > 0 && std::fwrite(coded, 1, size_t(length), out) != size_t(length)) {
                ok = false;
                break;
            }
            ++frames;
        }
        Encoder_Interface_exit(encoder);
    }
    std::fclose(in);
    if (std::fclose(out) != 0)
        ok = false;
    return ok ? frames : 0;
}

int VoiceConverter::decodeAmrFileToWaveFile(const QString &amrPath, const QString &wavPath)
{
    FILE *in = openFile(amrPath, "rb");
    if (!in)
        return 0;
    char magic[amrMagicSize];
    if (std::fread(magic, 1, amrMagicSize, in) != amrMagicSize
        || std::memcmp(magic, amrMagic, amrMagicSize) != 0) {
        std::fclose(in);
        return 0;
    }
    FILE *out = openFile(wavPath, "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    bool ok = writeHeader(out, 0);
    int frames = 0;
    void *decoder = ok ? Decoder_Interface_init() : nullptr;
    if (decoder) {
        unsigned char frame[amrFrameBufferSize] = {};
        short speech[samplesPerFrame] = {};
        int header = 0;
        int size = 0;
        bool more = readFirstFrame(in, frame, header, size);
        while (more) {
            Decoder_Interface_Decode(decoder, frame, speech, 0);
            qToLittleEndian<qint16>(speech, samplesPerFrame, speech);
            if (std::fwrite(speech, sizeof(short), samplesPerFrame, out) != samplesPerFrame) {
                ok = false;
                break;
            }
            ++frames;
            std::memset(frame, 0, sizeof frame);
            std::memset(speech, 0, sizeof speech);
            more = readNextFrame(in, frame, header, size);
        }
        Decoder_Interface_exit(decoder);
    } else {
        ok = false;
    }
    std::fclose(in);
    // The header goes in last, with the count of what was really written.
    if (std::fseek(out, 0, SEEK_SET) != 0 || !writeHeader(out, frames))
        ok = false;
    if (std::fclose(out) != 0)
        ok = false;
    return ok ? frames : 0;
}
