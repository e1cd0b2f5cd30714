#pragma once

#include "network/wire/WireRequest.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;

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

protected:
    // One decoded request and its connection. The answer is written to `socket`, which lives
    // until the client closes it; requests of one connection arrive in order.
    virtual void handleRequest(const WireRequest &request, QTcpSocket *socket) = 0;

private:
    void accept();
    void readFrom(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_open = 0;
    int m_maxOpen = 0;
};

} // namespace wire
