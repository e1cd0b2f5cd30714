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

void SingleInstance::handOver(const QList<QUrl> &urls, std::function<void(HandOverResult)> done)
{
    m_message.clear();
    for (const QUrl &url : urls)
        m_message += url.toEncoded(QUrl::FullyEncoded) + '\n';
    m_message += '\n';
    m_done = std::move(done);
    m_handingOver = true;
    m_sent = false;
    m_lastError.clear();
    platform::Timer::singleShot(handOverMs, this, [this] {
        const QString waited = QString::number(handOverMs / 1000);
        if (m_sent)
            giveUp(QStringLiteral("%1 took the request but did not answer in %2 s")
                       .arg(holder(), waited));
        else
            giveUp(
                QStringLiteral("%1 did not take the connection in %2 s: %3")
                    .arg(holder(), waited,
                         m_lastError.isEmpty() ? QStringLiteral("still connecting") : m_lastError));
    });
    // The holder is watched while we wait: once it ends, its lock comes free.
    auto *watch = new platform::Timer(this);
    watch->setInterval(retryMs);
    connect(watch, &platform::Timer::timeout, this, &SingleInstance::checkHolder);
    watch->start();
    m_watch = watch;
    checkHolder();
}

void SingleInstance::checkHolder()
{
    if (!m_handingOver || holderEnded())
        return;
    if (!m_client)
        tryConnect();
}

bool SingleInstance::holderEnded()
{
    switch (claim()) {
    case Claim::Primary:
        // The holder died, or quit while we waited: the home is ours now, as after a crash.
        finishHandOver(HandOverResult::TookOver);
        return true;
    case Claim::Unavailable:
        giveUp(QStringLiteral("cannot tell whether the running application lives"));
        return true;
    case Claim::Taken:
        break;
    }
    return false;
}

void SingleInstance::tryConnect()
{
    auto *socket = new QLocalSocket(this);
    m_client = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        socket->write(m_message);
        m_sent = true;
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->peek(kAnswer.size()) == kAnswer)
            finishHandOver(HandOverResult::Delivered);
    });
    connect(
        socket, &QLocalSocket::errorOccurred, this,
        [this, socket](QLocalSocket::LocalSocketError error) { connectionFailed(socket, error); });
    socket->connectToServer(serverName());
}

void SingleInstance::connectionFailed(QLocalSocket *socket, QLocalSocket::LocalSocketError error)
{
    // An answer may come with the other side closing.
    if (m_handingOver && socket->bytesAvailable() >= kAnswer.size()
        && socket->peek(kAnswer.size()) == kAnswer) {
        finishHandOver(HandOverResult::Delivered);
        return;
    }
    m_sent = false;
    socket->disconnect(this);
    socket->deleteLater();
    if (m_client == socket)
        m_client = nullptr;
    // The holder has not opened its socket yet, or its queue of connections is full, or it
    // closed ours unanswered (it is quitting, or died): the watch looks at the lock and asks
    // again.
    switch (error) {
    case QLocalSocket::ServerNotFoundError:
        m_lastError = QStringLiteral("its socket is not there");
        return;
    case QLocalSocket::ConnectionRefusedError:
        m_lastError = QStringLiteral("its socket refused the connection");
        return;
    case QLocalSocket::PeerClosedError:
        m_lastError = QStringLiteral("it closed the connection unanswered");
        return;
    default:
        m_lastError = socket->errorString();
        if (m_handingOver && !holderEnded())
            giveUp(QStringLiteral("cannot reach %1: %2").arg(holder(), m_lastError));
        return;
    }
}

void SingleInstance::giveUp(const QString &why)
{
    if (!m_handingOver)
        return;
    qWarning().noquote() << "velmora:" << why;
    finishHandOver(HandOverResult::Failed);
}

QString SingleInstance::holder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(lockPath()).getLockInfo(&pid, &host, &application))
        return QStringLiteral("the running application (process %1)").arg(pid);
    return QStringLiteral("the running application");
}

void SingleInstance::finishHandOver(HandOverResult result)
{
    if (!m_handingOver)
        return;
    m_handingOver = false;
    if (m_watch)
        m_watch->deleteLater();
    if (m_client) {
        m_client->disconnect(this);
        m_client->abort();
        m_client->deleteLater();
    }
    // Never inside handOver(): the caller may not be running its event loop yet.
    if (auto done = std::exchange(m_done, {}))
        QMetaObject::invokeMethod(
            this, [done, result] { done(result); }, Qt::QueuedConnection);
}
