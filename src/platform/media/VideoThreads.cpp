#include "VideoThreads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

struct Registry
{
    QMutex mutex;
    // Started and not retired yet, then retired and not finished yet.
    std::vector<QThread *> running;
    std::vector<QThread *> retired;
    std::vector<void (*)()> endSteps;
    bool routineAdded = false;
    std::atomic<bool> ending = false;
};

Registry &registry()
{
    static Registry *r = new Registry;
    return *r;
}

// Deletes the retired threads that have finished; the caller holds the mutex.
void prune(Registry &r)
{
    std::erase_if(r.retired, [](QThread *t) {
        if (!t->isFinished())
            return false;
        delete t;
        return true;
    });
}

// The application's end for the media threads.
void endMediaThreads()
{
    VideoThreads::beginEnd();
    Registry &r = registry();
    std::vector<void (*)()> steps;
    {
        QMutexLocker lock(&r.mutex);
        steps = r.endSteps;
    }
    for (void (*step)() : steps)
        step();
    std::vector<QThread *> running;
    std::vector<QThread *> threads;
    {
        QMutexLocker lock(&r.mutex);
        running = r.running;
        threads = r.retired;
    }
    // A thread never retired belongs to a player that outlives the application: it ends after
    // what it is doing now, and what is queued to it after that never runs.
    for (QThread *t : running)
        t->quit();
    threads.insert(threads.end(), running.begin(), running.end());
    QDeadlineTimer deadline(VideoThreads::lastJoinMs);
    QStringList stuck;
    for (QThread *t : threads) {
        if (!t->wait(deadline))
            stuck << t->objectName();
    }
    if (stuck.isEmpty()) {
        QMutexLocker lock(&r.mutex);
        prune(r);
        return;
    }
    qWarning().noquote() << "media threads still running" << VideoThreads::lastJoinMs / 1000
                         << "s after the application ended:" << stuck.join(QStringLiteral(", "))
                         << "- the process ends without its static destruction";
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(EXIT_FAILURE);
}

} // namespace

QThread *VideoThreads::start(const QString &name)
{
    Registry &r = registry();
    auto *thread = new QThread;
    thread->setObjectName(name);
    {
        QMutexLocker lock(&r.mutex);
        prune(r);
        r.running.push_back(thread);
        // Kept by Qt until an application object goes, which runs it; a thread started before
        // there is one still ends with it.
        if (!r.routineAdded) {
            qAddPostRoutine(endMediaThreads);
            r.routineAdded = true;
        }
    }
    thread->start();
    return thread;
}

void VideoThreads::retire(QThread *thread)
{
    if (!thread)
        return;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    std::erase(r.running, thread);
    r.retired.push_back(thread);
    prune(r);
}

bool VideoThreads::waitForAll(int msecs)
{
    Registry &r = registry();
    std::vector<QThread *> threads;
    {
        QMutexLocker lock(&r.mutex);
        threads = r.retired;
    }
    QDeadlineTimer deadline(msecs);
    for (QThread *t : threads)
        t->wait(deadline);
    QMutexLocker lock(&r.mutex);
    prune(r);
    return r.retired.empty();
}

int VideoThreads::alive()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    prune(r);
    return int(r.running.size() + r.retired.size());
}

void VideoThreads::beginEnd()
{
    registry().ending = true;
}

bool VideoThreads::ending()
{
    return registry().ending;
}

void VideoThreads::atEnd(void (*step)())
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.endSteps.push_back(step);
}

} // namespace platform
