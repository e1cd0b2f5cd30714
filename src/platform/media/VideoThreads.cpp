#include "VideoThreads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <vector>

namespace platform {

namespace {

struct Registry
{
    QMutex mutex;
    std::vector<QThread *> retired;
    int started = 0;
    bool routineAdded = false;
};

Registry &registry()
{
    static Registry *r = new Registry;
    return *r;
}

// Deletes the retired threads that have finished; the caller holds the mutex.
void prune(Registry &r)
{
    std::erase_if(r.retired, [&r](QThread *t) {
        if (!t->isFinished())
            return false;
        delete t;
        --r.started;
        return true;
    });
}

void joinAtExit()
{
    VideoThreads::waitForAll(3000);
}

} // namespace

QThread *VideoThreads::start(const QString &name)
{
    Registry &r = registry();
    {
        QMutexLocker lock(&r.mutex);
        prune(r);
        ++r.started;
        if (!r.routineAdded && QCoreApplication::instance()) {
            qAddPostRoutine(joinAtExit);
            r.routineAdded = true;
        }
    }
    auto *thread = new QThread;
    thread->setObjectName(name);
    thread->start();
    return thread;
}

void VideoThreads::retire(QThread *thread)
{
    if (!thread)
        return;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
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
    return r.started;
}

} // namespace platform
