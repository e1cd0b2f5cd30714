#pragma once

#include "network/wire/HttpResponse.h"
#include "network/wire/WireRequest.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace wire {

// A plain HTTP/1.1 server for the test server, the demo server and the benchmarks. It reads
// each request off its connection, decodes it with the application's own wire decoding and
// hands it over together with the connection, so that a subclass may answer at once, later,
// in pieces, or drop the connection. QAbstractHttpServer hid the connection behind a responder
// from Qt 6.5 on and dropped listen() in 6.8; on a bare QTcpServer every Qt 6 behaves alike.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on `address`; returns the port (a free one when `port` is 0), 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port = 0);

    // The largest request head and body read; a larger or unreadable request is answered 400
    // and its connection dropped.
    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 256 * 1024 * 1024;

    // What the front of a connection's bytes holds.
    enum class Take { Incomplete, Request, Bad };
    // Takes the first whole request off the front of `buffer` into `request`. Incomplete:
    // more bytes are needed and nothing was taken; Bad: the bytes are no request this server
    // reads. Kept apart from the connection so that any bytes can be put through it.
    static Take takeRequest(QByteArray &buffer, WireRequest &request);

    // Connections open now, and the most open at one time since the last reset.
    int openConnections() const { return m_open; }
    int maxOpenConnections() const { return m_maxOpen; }
    void resetMaxOpenConnections() { m_maxOpen = openConnections(); }

    // Limits that a server open to any local program turns on; none is on by default, so
    // that a test's server keeps whatever its test sends. A connection that has neither
    // sent nor been sent a byte for `secs`, and has nothing waiting to go out, is closed
    // (0: never).
    void setIdleTimeout(qint64 secs);
    qint64 idleTimeout() const { return m_idleSecs; }
    // The bytes of unfinished requests held across all connections, each counted for the
    // whole body its head announces (0: no bound beyond maxBodyBytes a request). A request
    // that alone would pass it is answered 413, one that would take the total past it 503;
    // either connection is then dropped.
    void setPendingBytesLimit(qsizetype bytes) { m_pendingLimit = bytes; }
    qsizetype pendingBytesLimit() const { return m_pendingLimit; }
    qsizetype pendingBytes() const { return m_pendingBytes; }
    // The clock of the idle timeout, in seconds; tests move it.
    void setClock(std::function<qint64()> secs) { m_clock = std::move(secs); }
    // Closes the connections idle for the timeout; a timer calls it every second.
    void closeIdleConnections();

protected:
    // One decoded request and its connection. The answer is written to `socket`, which lives
    // until the client closes it; requests of one connection arrive in order.
    virtual void handleRequest(const WireRequest &request, QTcpSocket *socket) = 0;
    // The answer to a request refused for its size (413) or for the memory held (503).
    virtual HttpResponse refusal(int status) const;

private:
    struct Connection
    {
        QByteArray buffer;
        // What the buffer is charged against the bound.
        qsizetype claim = 0;
        qint64 lastActive = 0;
    };
    static qsizetype claimOf(const QByteArray &buffer);
    void accept();
    void readFrom(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, int status);
    // Forgets a connection's unread bytes.
    void drop(QTcpSocket *socket);
    qint64 now() const;

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Connection> m_pending;
    int m_open = 0;
    int m_maxOpen = 0;
    qint64 m_idleSecs = 0;
    qsizetype m_pendingLimit = 0;
    qsizetype m_pendingBytes = 0;
    std::function<qint64()> m_clock;
    QTimer *m_idleTimer = nullptr;
};

} // namespace wire
