#pragma once

#include <QByteArray>
#include <QString>

// Sound files made on the spot for the voice tests and benchmarks.
namespace voicefixtures {

// `frames` frames (20 ms each) of a voiced tone, 16-bit mono at 8000 Hz, no header.
QByteArray tonePcm(int frames);
// The same in the application's WAV form.
QByteArray toneWav(int frames);
// The same encoded to an AMR file through the real encoder (written via `scratchDir`).
QByteArray toneAmr(int frames, const QString &scratchDir);
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

} // namespace voicefixtures
