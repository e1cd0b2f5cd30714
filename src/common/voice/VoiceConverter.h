#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Converts voice clips between AMR-NB files ("#!AMR\n" followed by frames) and the
// application's WAV form: 8000 Hz, 16-bit mono samples after a 48-byte header whose
// format chunk is 20 bytes long. Every conversion opens its own files and codec state, so
// conversions may run on any thread at once; only the follow flag is shared.
class VoiceConverter
{
public:
    // 1 when at least one frame was decoded, else 0. A file without the AMR magic (or
    // that cannot be opened) creates no WAV file.
    static int amrToWav(const QString &amrPath, const QString &wavSavePath);
    // Encodes 16-bit mono samples in the 12.2 kbit/s mode. The answer is an error flag:
    // 1 when no frame was written (nothing readable, or no whole frame), 0 otherwise.
    static int wavToAmr(const QString &wavPath, const QString &amrSavePath);
    // Turns follow mode over and answers 0. While it is on, an encoding that reaches the
    // end of its WAV file, or finds no whole header yet, waits for the recorder to write
    // more instead of finishing.
    static int changeStu();
    static bool isFollowing();
    // Set when the application quits (hooked on the first `changeStu`): a following encoding
    // ends at its next pass whatever the follow flag says, so quitting never waits on a
    // recorder that is gone. Tests that quit their event loop clear it again.
    static void setStopping(bool stopping);
    static bool isStopping();

    // The loops below the two conversions. Both answer the number of frames handled.
    // `waiting`, when given, is called each time an encoding in follow mode finds its file
    // short and begins to wait: a caller that grows the file learns its last piece was taken.
    static int encodeWaveFileToAmrFile(const QString &wavPath, const QString &amrPath, int channels,
                                       int bitsPerSample,
                                       const std::function<void()> &waiting = {});
    static int decodeAmrFileToWaveFile(const QString &amrPath, const QString &wavPath);

    // The application's 48-byte WAV header for `sampleBytes` bytes of samples.
    static QByteArray wavHeader(quint32 sampleBytes);
    // Bytes of one AMR frame of `mode`, header byte included; 0 for modes 8 to 15.
    static int amrFrameSize(int mode);

    // How long follow mode waits at the end of a growing file before it reads again.
    static constexpr int followPollMs = 5;
};
