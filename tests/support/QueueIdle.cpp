#include "QueueIdle.h"

#include "network/HttpFetch.h"
#include "network/LORequestManger.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThreadPool>

namespace testsupport {

bool waitForIdleQueue(int timeoutMs, const std::function<int()> &held)
{
    NetworkQueue *queue = QDVNetworkManager::share()->networkQueue();
    QElapsedTimer timer;
    timer.start();
    // Idle twice in a row: a completion or a posted call may queue the next request.
    int idleRounds = 0;
    while (idleRounds < 2) {
        QCoreApplication::sendPostedEvents();
        // Finished downloads delete themselves later; a test that ends right after this must
        // not leave them (and their replies) behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const int out
            = queue->requestsCount() + LORequestManger::runningCount() + HttpFetch::runningCount();
        const bool idle
            = out == (held ? held() : 0) && QThreadPool::globalInstance()->activeThreadCount() == 0;
        idleRounds = idle ? idleRounds + 1 : 0;
        if (idleRounds < 2 && timer.elapsed() > timeoutMs)
            return false;
    }
    return true;
}

} // namespace testsupport
