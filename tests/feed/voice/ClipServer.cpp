/*
 * Plays the far end of clip downloads on a local port. Replies are registered by path and query;
 * each connection is read until its request head is complete, counted, and then answered, held or
 * dropped as the matching reply's mode says. Held sockets wait in a list until their path is
 * released or the server is destroyed. Everything runs from socket signals, so the owning thread
 * needs a running event loop.
 */
#include "ClipServer.h"

#include <QHostAddress>

ClipServer::ClipServer()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { onConnection(); });
}

ClipServer::~ClipServer()
{
    for (auto &held : m_held)
        if (held.second)
            held.second->abort();
}

QString ClipServer::url(const QString &pathAndQuery) const
{
    // The path goes in last, so an escape such as %20 in it is not taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery);
}

void ClipServer::route(const QString &pathAndQuery, const Reply &reply)
{
    m_routes.insert(pathAndQuery, reply);
}

int ClipServer::totalHits() const
{
    int total = 0;
    for (int n : m_hits)
        total += n;
    return total;
}

QByteArray ClipServer::htmlPage(int status)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><title>%1</title></head><body><h1>%1 "
                          "Error</h1></body></html>\n")
        .arg(status)
        .toUtf8();
}

void ClipServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request head can arrive in pieces, so the bytes gather on the socket until the
            // blank line; "answered" keeps later data from causing a second reply.
            QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
            socket->setProperty("seen", seen);
            if (!seen.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QList<QByteArray> requestLine = seen.left(seen.indexOf("\r\n")).split(' ');
            answer(socket,
                   requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString());
        });
    }
}

void ClipServer::answer(QTcpSocket *socket, const QString &target)
{
    // Counted before the lookup, so requests that end in 404 count too.
    ++m_hits[target];
    Reply reply;
    if (m_routes.contains(target)) {
        reply = m_routes.value(target);
    } else {
        reply.status = 404;
        reply.contentType = "text/html";
        reply.body = htmlPage(404);
    }
    switch (reply.mode) {
    case Mode::Whole:
        send(socket, reply, false);
        break;
    case Mode::Hold:
        m_held.append({target, socket});
        break;
    case Mode::Close:
        socket->abort();
        socket->deleteLater();
        break;
    case Mode::CutShort:
        send(socket, reply, true);
        break;
    }
}

void ClipServer::send(QTcpSocket *socket, const Reply &reply, bool cut)
{
    // Cutting short overrides declaredLength: a 100-byte body is announced as 200.
    const qint64 length = cut       ? reply.body.size() * 2
        : reply.declaredLength >= 0 ? reply.declaredLength
                                    : reply.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Reply\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + reply.body);
    socket->flush();
    socket->disconnectFromHost();
}

void ClipServer::release(const QString &pathAndQuery)
{
    // Walking backwards keeps removeAt from shifting entries still to be visited. The reply is
    // looked up now, so a route changed while the request was held takes effect.
    for (qsizetype i = m_held.size() - 1; i >= 0; --i) {
        if (m_held.at(i).first != pathAndQuery)
            continue;
        if (QTcpSocket *socket = m_held.at(i).second) {
            Reply reply = m_routes.value(pathAndQuery);
            send(socket, reply, false);
        }
        m_held.removeAt(i);
    }
}
