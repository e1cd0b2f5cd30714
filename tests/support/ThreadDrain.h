#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace testsupport {

// Returns once `thread` has run everything queued on it so far (a worker's commands), and
// what it posted back to this thread meanwhile (its reports) has been delivered here. A test
// that checks that a late report changed nothing waits on this instead of sleeping.
inline void drainThread(QThread *thread)
{
    // No thread, nothing queued: a probe without one would block for good.
    if (!thread) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    auto *probe = new QObject;
    probe->moveToThread(thread);
    QMetaObject::invokeMethod(
        probe, [] {}, Qt::BlockingQueuedConnection);
    probe->deleteLater();
    QCoreApplication::sendPostedEvents();
}

} // namespace testsupport
