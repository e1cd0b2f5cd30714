#pragma once

#include <QByteArray>

namespace platform {

// The application's WAV form for 16-bit PCM: a 48-byte header whose format chunk is 20 bytes
// long (two zero bytes after the standard 16), then the samples. Both the recorder and the
// voice codecs write it, so a recording and a decoded message read alike.
QByteArray wavHeader(quint32 sampleBytes, quint32 sampleRate, quint16 channels);

} // namespace platform
