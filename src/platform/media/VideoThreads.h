#pragma once

#include <QString>

class QThread;

namespace platform {

// The threads that media pipelines run on. A pipeline may take a while to stop (a network
// source still connecting, an audio sink draining), so a player never waits for its thread:
// it queues its own teardown and retires the thread, and the threads are joined once, when
// the application ends.
//
// That end is one post routine, added as the first thread starts (with or without an
// application object then: it runs as the application goes). In this order it begins the end,
// runs the steps added with atEnd, and joins every thread. The join comes before the process's
// static destruction, which frees the media backend's plugin data: a thread still inside Qt
// Multimedia after it would reach freed memory. So it waits for the work already queued,
// however slow (the backend's first load builds its plugin registry, which takes seconds on a
// new or busy machine); threads still running that were never retired are asked to end after
// what they are doing, and waited for too. Should they not end within lastJoinMs, something in
// them is stuck: the process then ends at once, without its static destruction, rather than
// crash or hang on its way out.
class VideoThreads
{
public:
    // A started thread with its own event loop.
    static QThread *start(const QString &name);
    // Forgets `thread` once it has finished; it must quit itself after its last work.
    static void retire(QThread *thread);
    // Waits up to `msecs` for every retired thread; true when none is left running.
    static bool waitForAll(int msecs);
    static int alive();

    // From the application's end on, media work makes no new player nor audio output (they are
    // made through MediaPlayerMaker, which says no): what is still queued to a media thread then
    // does nothing, which lets the thread end soon.
    static void beginEnd();
    static bool ending();
    // Runs `step` as the application ends, once the end has begun and before the threads are
    // joined; the steps run in the order they were added.
    static void atEnd(void (*step)());

    // Far past any load of the media backend seen, even a first one on a loaded machine.
    static constexpr int lastJoinMs = 60000;
};

} // namespace platform
