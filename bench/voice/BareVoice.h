#pragma once

// The references of the voice benchmarks: the bare library calls doing the work our voice road
// does, the least way.

#include <QByteArray>
#include <QString>

#include <speex/speex_preprocess.h>

#include <cstddef>
#include <string>
#include <vector>

namespace barevoice {

// The bare decode loop over the frames of an MR122 file held in memory.
void bareDecode(const QByteArray &amr, std::vector<short> &pcm);

// Turns the preprocessor's lines, ours and the references', off for the life of the object.
struct SpeexLinesOff
{
    SpeexLinesOff();
    ~SpeexLinesOff();
};

// A preprocessor set up as the shared one is.
SpeexPreprocessState *bareSpeex();

// The bare preprocess loop over `samples` in place, block by block; with `lines`, writing the
// lines ours writes.
void bareSpeexLoop(SpeexPreprocessState *state, spx_int16_t *samples, size_t blocks, bool lines);

// Writes `size` bytes to `path` the least careful way that still keeps a whole file, as ours
// does: a new file beside it, its data on the disk, then renamed over the old one.
void durableWrite(const std::string &path, const void *data, size_t size);

// The reference of a hold-to-talk stop: the same bytes in memory run through a preprocessor set
// up as the shared one, block by block, and the cleaned bytes from byte 4096 through a LAME
// encoder set up as ours; then the two files ours leaves, the cleaned recording and the MP3,
// written into `folder`.
struct BareTalk
{
    SpeexPreprocessState *speex = bareSpeex();
    std::vector<spx_int16_t> work;
    std::vector<unsigned char> mp3;
    std::string folder;

    explicit BareTalk(const QString &where);
    ~BareTalk();

    // With `lines`, the preprocess loop writes the lines ours writes.
    void run(const QByteArray &recording, bool lines);
};

} // namespace barevoice
