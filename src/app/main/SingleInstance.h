#pragma once

#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running application per home. Two processes on one home would overwrite each other's
// user defaults and store, so the first one holds a lock in the home and listens on a local
// socket there; a later start hands its addresses to it and ends, or, should the first end
// while it waits, takes its place. GUI thread only.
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

    enum class HandOverResult {
        Delivered, // the running process took the addresses
        TookOver, // it ended meanwhile: this process now holds the home and opens them itself
        Failed, // it lives but took no addresses in time, or cannot be reached (printed why)
    };
    // Sends `urls` (none: just come to the front) to the process that holds the home, then
    // calls `done` once with the result. That process may still be starting, and a first start
    // of the window and font system can take many seconds, so the hand-over waits as long as
    // the holder of the lock lives, up to `handOverMs`. Should the holder end meanwhile, this
    // process takes the home over as it would after a crash, and is the primary from then on.
    void handOver(const QList<QUrl> &urls, std::function<void(HandOverResult)> done);
    static constexpr int handOverMs = 60000;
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
    void checkHolder();
    bool holderEnded();
    void tryConnect();
    void connectionFailed(QLocalSocket *socket, QLocalSocket::LocalSocketError error);
    void giveUp(const QString &why);
    QString holder() const;
    void finishHandOver(HandOverResult result);

    QString m_home;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;

    // The secondary's side.
    QPointer<QLocalSocket> m_client;
    QPointer<QObject> m_watch;
    QByteArray m_message;
    std::function<void(HandOverResult)> m_done;
    bool m_handingOver = false;
    // The holder's socket took the connection and our request: only its answer is missing.
    bool m_sent = false;
    // Why the last connection to the holder failed, for the message when we give up.
    QString m_lastError;
};
