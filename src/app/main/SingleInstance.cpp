#include "SingleInstance.h"

#include "common/MD5.h"
#include "platform/core/Clock.h"

#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

// A request is a few addresses; anything longer is not from us.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;
// The longest socket path the system takes (sun_path) is 108 bytes with its terminator.
constexpr qsizetype kMaxSocketPathBytes = 100;
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(const QString &home, QObject *parent)
    : QObject(parent)
    , m_home(QDir(home).absolutePath())
{ }

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverName() const
{
    const QString inHome = m_home + QStringLiteral("/velmora.socket");
    if (inHome.toUtf8().size() <= kMaxSocketPathBytes)
        return inHome;
    return QDir::tempPath() + QStringLiteral("/velmora-") + MD5::md5(m_home)
        + QStringLiteral(".socket");
}

QString SingleInstance::lockPath() const
{
    return m_home + QStringLiteral("/velmora.lock");
}

SingleInstance::Claim SingleInstance::claim()
{
    QDir().mkpath(m_home);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a dead holder makes the lock stale, never its age: the application runs for days.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool taken = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (!taken)
            qWarning().noquote() << "velmora: cannot lock" << lockPath();
        return taken ? Claim::Taken : Claim::Unavailable;
    }
    // The lock is ours, so a socket left by a process that died is stale.
    QLocalServer::removeServer(serverName());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName())) {
        qWarning().noquote() << "velmora: cannot listen on" << serverName() << ":"
                             << m_server->errorString();
        delete m_server;
        m_server = nullptr;
    } else {
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    return Claim::Primary;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    // The request ends with an empty line.
    const bool complete = buffer.startsWith('\n') || buffer.contains("\n\n");
    if (!complete) {
        socket->setProperty("request", buffer);
        return;
    }
    socket->setProperty("request", QVariant());
    QList<QUrl> urls;
    for (const QByteArray &line : buffer.split('\n')) {
        if (line.isEmpty())
            break;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    // One request per connection: what follows the answer is not read.
    socket->disconnect(this);
    socket->write(kAnswer);
    socket->disconnectFromServer();
    Q_EMIT addressesReceived(urls);
}

void SingleInstance::handOver(const QList<QUrl> &urls, std::function<void(bool)> done)
{
    m_message.clear();
    for (const QUrl &url : urls)
        m_message += url.toEncoded(QUrl::FullyEncoded) + '\n';
    m_message += '\n';
    m_done = std::move(done);
    m_handingOver = true;
    platform::Timer::singleShot(handOverMs, this, [this] {
        if (m_handingOver)
            qWarning().noquote() << "velmora: the running application did not answer";
        finishHandOver(false);
    });
    tryConnect();
}

void SingleInstance::tryConnect()
{
    if (!m_handingOver)
        return;
    auto *socket = new QLocalSocket(this);
    m_client = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] { socket->write(m_message); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->peek(kAnswer.size()) == kAnswer)
            finishHandOver(true);
    });
    connect(socket, &QLocalSocket::errorOccurred, this,
            [this, socket](QLocalSocket::LocalSocketError error) {
                // An answer may come with the other side closing.
                if (m_handingOver && socket->bytesAvailable() >= kAnswer.size()
                    && socket->peek(kAnswer.size()) == kAnswer) {
                    finishHandOver(true);
                    return;
                }
                socket->disconnect(this);
                socket->deleteLater();
                // The holder of the lock has not opened its socket yet: ask again shortly.
                if (error == QLocalSocket::ServerNotFoundError
                    || error == QLocalSocket::ConnectionRefusedError)
                    platform::Timer::singleShot(retryMs, this, [this] { tryConnect(); });
                else
                    finishHandOver(false);
            });
    socket->connectToServer(serverName());
}

void SingleInstance::finishHandOver(bool delivered)
{
    if (!m_handingOver)
        return;
    m_handingOver = false;
    if (m_client) {
        m_client->disconnect(this);
        m_client->abort();
        m_client->deleteLater();
    }
    // Never inside handOver(): the caller may not be running its event loop yet.
    if (auto done = std::exchange(m_done, {}))
        QMetaObject::invokeMethod(
            this, [done, delivered] { done(delivered); }, Qt::QueuedConnection);
}
