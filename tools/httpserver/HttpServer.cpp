#include "HttpServer.h"

#include "network/wire/HttpResponse.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace wire {

namespace {

struct Head
{
    QByteArray method;
    QByteArray target;
    WireRequest::Headers headers;
    qsizetype length = 0;
    bool chunked = false;
};

// The request line and headers of `head` (without the blank line); false when malformed.
bool parseHead(const QByteArray &head, Head &out)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    if (request.size() != 3 || !request.at(2).startsWith("HTTP/1."))
        return false;
    out.method = request.at(0);
    out.target = request.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        out.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            out.length = value.toLongLong(&ok);
            if (!ok || out.length < 0)
                return false;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            out.chunked = value.toLower().contains("chunked");
        }
    }
    return true;
}

enum class Read { Incomplete, Done, Bad };

// A chunked body starting at `pos` of `buffer`: the body and the position after it.
Read readChunked(const QByteArray &buffer, qsizetype pos, QByteArray &body, qsizetype &end)
{
    body.clear();
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Read::Incomplete;
        bool ok = false;
        const qsizetype size
            = buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        // Compared as room left, so that a size near the top of the range cannot overflow.
        if (!ok || size < 0 || size > HttpServer::maxBodyBytes - body.size())
            return Read::Bad;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers, if any, end with a blank line.
            const qsizetype trailersEnd = buffer.indexOf("\r\n", pos);
            if (trailersEnd < 0)
                return Read::Incomplete;
            if (trailersEnd != pos) {
                const qsizetype blank = buffer.indexOf("\r\n\r\n", pos);
                if (blank < 0)
                    return Read::Incomplete;
                end = blank + 4;
            } else {
                end = pos + 2;
            }
            return Read::Done;
        }
        if (buffer.size() < pos + size + 2)
            return Read::Incomplete;
        body.append(buffer.constData() + pos, size);
        pos += size + 2;
    }
}

} // namespace

HttpServer::HttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
}

HttpServer::~HttpServer() = default;

quint16 HttpServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server->listen(address, port))
        return 0;
    return m_server->serverPort();
}

void HttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, {{}, 0, now()});
        ++m_open;
        m_maxOpen = std::max(m_maxOpen, m_open);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // An answer still going out keeps its connection alive, however long it takes.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            const auto it = m_pending.find(socket);
            if (it != m_pending.end())
                it->lastActive = now();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            drop(socket);
            --m_open;
            socket->deleteLater();
        });
    }
}

void HttpServer::drop(QTcpSocket *socket)
{
    const auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    m_pendingBytes -= it->claim;
    m_pending.erase(it);
}

void HttpServer::setIdleTimeout(qint64 secs)
{
    m_idleSecs = secs;
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setInterval(1000);
        connect(m_idleTimer, &QTimer::timeout, this, &HttpServer::closeIdleConnections);
    }
    if (secs > 0)
        m_idleTimer->start();
    else
        m_idleTimer->stop();
}

void HttpServer::closeIdleConnections()
{
    if (m_idleSecs <= 0)
        return;
    const qint64 at = now();
    QList<QTcpSocket *> idle;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // An answer still waiting for its client to read it (a paused player's video) is no
        // idle connection: closing it would cut the answer short.
        if (at - it->lastActive >= m_idleSecs && it.key()->bytesToWrite() == 0)
            idle.append(it.key());
    }
    for (QTcpSocket *socket : idle) {
        drop(socket);
        socket->disconnectFromHost();
    }
}

qint64 HttpServer::now() const
{
    if (m_clock)
        return m_clock();
    // Steady, so that setting the machine's clock closes nothing.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed() / 1000;
}

HttpResponse HttpServer::refusal(int status) const
{
    return HttpResponse::text("", "text/plain", status);
}

void HttpServer::refuse(QTcpSocket *socket, int status)
{
    drop(socket);
    socket->skip(socket->bytesAvailable());
    socket->write(refusal(status).serialize(false));
    socket->disconnectFromHost();
}

HttpServer::Take HttpServer::takeRequest(QByteArray &buffer, WireRequest &request)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return buffer.size() > maxHeadBytes ? Take::Bad : Take::Incomplete;
    Head head;
    if (!parseHead(buffer.left(headEnd), head))
        return Take::Bad;
    QByteArray body;
    qsizetype end = headEnd + 4;
    if (head.chunked) {
        const Read read = readChunked(buffer, end, body, end);
        if (read == Read::Bad)
            return Take::Bad;
        if (read == Read::Incomplete)
            return Take::Incomplete;
    } else {
        if (head.length > maxBodyBytes)
            return Take::Bad;
        if (buffer.size() < end + head.length)
            return Take::Incomplete;
        body = buffer.mid(end, head.length);
        end += head.length;
    }
    buffer.remove(0, end);
    request = WireRequest::decode(head.method, head.target, head.headers, body);
    return Take::Request;
}

qsizetype HttpServer::claimOf(const QByteArray &buffer)
{
    // A request is charged from its head on for the whole body it announces, so that it is
    // refused before that body is sent rather than once it is held.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return buffer.size();
    Head head;
    if (!parseHead(buffer.left(headEnd), head) || head.chunked)
        return buffer.size();
    return std::max(buffer.size(), headEnd + 4 + head.length);
}

void HttpServer::readFrom(QTcpSocket *socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end()) {
        // A refused connection on its way out: what it still sends is dropped unread.
        socket->skip(socket->bytesAvailable());
        return;
    }
    it->lastActive = now();
    it->buffer.append(socket->readAll());
    if (m_pendingLimit > 0) {
        const qsizetype claim = claimOf(it->buffer);
        if (claim > m_pendingLimit)
            return refuse(socket, 413);
        if (m_pendingBytes - it->claim + claim > m_pendingLimit)
            return refuse(socket, 503);
    }
    for (;;) {
        WireRequest request;
        const Take take = takeRequest(it->buffer, request);
        m_pendingBytes -= it->claim;
        it->claim = claimOf(it->buffer);
        m_pendingBytes += it->claim;
        if (take == Take::Incomplete)
            return;
        if (take == Take::Bad)
            break;
        handleRequest(request, socket);
        // Looked up anew: the handler may have dropped the connection.
        it = m_pending.find(socket);
        if (it == m_pending.end() || socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    // A request this server cannot read: say so and drop the connection.
    drop(socket);
    socket->write(HttpResponse::text("", "text/plain", 400).serialize(false));
    socket->disconnectFromHost();
}

} // namespace wire
