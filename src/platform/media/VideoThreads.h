#pragma once

#include <QString>

class QThread;

namespace platform {

// The threads that media pipelines run on. A pipeline may take a while to stop (a network
// source still connecting, an audio sink draining), so a player never waits for its thread:
// it queues its own teardown and retires the thread, and the threads are joined once, when
// the application ends.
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
};

} // namespace platform
