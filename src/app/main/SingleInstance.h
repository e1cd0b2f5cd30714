#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running application per home. Two processes on one home would overwrite each other's
// user defaults and store, so the first one holds a lock in the home and listens on a local
// socket there; a later start hands its addresses to it and ends. GUI thread only.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &home, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Primary, // this process runs the application and listens for later starts
        Taken, // another process runs it: hand the addresses over
        Unavailable, // the home cannot be locked: run alone, as nothing can be shared
    };
    Claim claim();

    // Sends `urls` (none: just come to the front) to the process that holds the home, then
    // calls `done` once with whether it took them. That process may still be starting, so
    // an unanswered connection is tried again until `handOverMs` have passed.
    void handOver(const QList<QUrl> &urls, std::function<void(bool delivered)> done);
    static constexpr int handOverMs = 5000;
    static constexpr int retryMs = 100;

    // The local socket's name: a path under the home, or, where that path is too long for a
    // socket, a name in the temporary folder derived from the home.
    QString serverName() const;
    QString lockPath() const;

Q_SIGNALS:
    // In the primary: a later start asked to open these addresses (none: to come to the
    // front).
    void addressesReceived(const QList<QUrl> &urls);

private:
    void acceptConnections();
    void readRequest(QLocalSocket *socket);
    void tryConnect();
    void finishHandOver(bool delivered);

    QString m_home;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;

    // The secondary's side.
    QPointer<QLocalSocket> m_client;
    QByteArray m_message;
    std::function<void(bool)> m_done;
    bool m_handingOver = false;
};
