/*
 * Remembers network managers through weak pointers and, as the application object ends, clears the
 * connection cache of those still alive.
 */
#include "NetworkThreadStop.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {

QList<QPointer<QNetworkAccessManager>> &managers()
{
    static QList<QPointer<QNetworkAccessManager>> list;
    return list;
}

void stopAll()
{
    // Clearing the connection cache ends the manager's thread and waits for it.
    for (const QPointer<QNetworkAccessManager> &manager : std::as_const(managers())) {
        if (manager)
            manager->clearConnectionCache();
    }
    managers().clear();
}

} // namespace

void stopNetworkThreadWithApplication(QNetworkAccessManager *manager)
{
    // An empty list means the routine is not registered yet; one registration serves all managers
    // added later.
    if (managers().isEmpty())
        qAddPostRoutine(stopAll);
    managers().append(manager);
}
