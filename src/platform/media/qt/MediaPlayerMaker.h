#pragma once

class QMediaPlayer;
class QObject;

namespace platform {

// Where media work makes its media players and their audio outputs, so that none is made once
// the application's end has begun (VideoThreads::beginEnd): the end tears down, or leaves to
// the process's exit, whatever the media threads hold by then, and a pipeline still loading is
// one whose teardown may never end.
class MediaPlayerMaker
{
public:
    // A media player owned by `parent`, with an audio output of its own when `withAudio`; nullptr
    // once the end has begun. The first player loads the media backend, which takes seconds: one
    // whose load outlasted the start of the end is let go at once, before it has a source.
    static QMediaPlayer *make(QObject *parent, bool withAudio);
};

} // namespace platform
