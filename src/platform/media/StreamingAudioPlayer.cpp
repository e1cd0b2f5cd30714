/*
 * Decides where a new streaming player comes from: an installed factory wins, and otherwise the
 * media module makes it, so callers must be ready for a null result.
 */
#include "StreamingAudioPlayer.h"

#include "MediaBackends.h"

namespace platform {

namespace {

// A function-local static is built on first use, whatever the order of static initialisation.
StreamingAudioPlayer::Factory &streamingFactory()
{
    static StreamingAudioPlayer::Factory f;
    return f;
}

} // namespace

StreamingAudioPlayerDelegate::~StreamingAudioPlayerDelegate() = default;

StreamingAudioPlayer *StreamingAudioPlayer::create(QObject *parent)
{
    if (streamingFactory())
        return streamingFactory()(parent);
    MediaBackends *backends = MediaBackends::qt();
    return backends ? backends->makeStreamingAudioPlayer(parent) : nullptr;
}

void StreamingAudioPlayer::setFactory(Factory f)
{
    streamingFactory() = std::move(f);
}

StreamingAudioPlayer::StreamingAudioPlayer(QObject *parent)
    : QObject(parent)
{ }

StreamingAudioPlayer::~StreamingAudioPlayer() = default;

} // namespace platform
