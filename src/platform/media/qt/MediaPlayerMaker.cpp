#include "MediaPlayerMaker.h"

#include "platform/media/VideoThreads.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace platform {

QMediaPlayer *MediaPlayerMaker::make(QObject *parent, bool withAudio)
{
    if (VideoThreads::ending())
        return nullptr;
    auto *player = new QMediaPlayer(parent);
    if (withAudio)
        player->setAudioOutput(new QAudioOutput(player));
    // The backend still stands: the end joins this thread before it goes.
    if (VideoThreads::ending()) {
        delete player;
        return nullptr;
    }
    return player;
}

} // namespace platform
