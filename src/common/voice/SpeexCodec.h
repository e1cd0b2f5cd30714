#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

struct SpeexPreprocessState_;

// Removes noise from a recorded voice file before it is sent. One preprocessor state lives
// for the whole process (its noise estimate carries over from file to file), so calls are
// serialised.
class SpeexCodec
{
public:
    static SpeexCodec *share();

    // Runs every whole 640-byte block of the file (320 16-bit samples at 8000 Hz, header
    // bytes included) through the preprocessor and answers the application's 48-byte WAV
    // header followed by the processed blocks. A missing file gives the header alone; a
    // null array means the preprocessor could not be created.
    QByteArray preprocessPCM(const QString &path);

    static constexpr int frameSamples = 320;
    static constexpr int sampleRate = 8000;
    static constexpr int noiseSuppressDb = -15;
    static constexpr int agcLevel = 16000;

private:
    SpeexCodec();
    SpeexCodec(const SpeexCodec &) = delete;
    SpeexCodec &operator=(const SpeexCodec &) = delete;

    QMutex m_mutex;
    SpeexPreprocessState_ *m_state = nullptr;
};
