#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVariant>

namespace wire {

// A reply as a server writes it on the connection: status line, headers, body. The test
// server and the demo server both answer through it.
class HttpResponse
{
public:
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
    // Status line, headers (with Content-Length) and body; `keepAlive` false adds
    // "Connection: close".
    QByteArray serialize(bool keepAlive = true) const;
    // Status line and headers alone, for a body sent apart: Content-Length `contentLength`, or
    // none when it is negative (the body then ends when the connection closes).
    QByteArray serializeHead(qint64 contentLength, bool keepAlive = true) const;

    static HttpResponse json(const QVariant &value, int status = 200);
    // The envelope every call reads: `code`, `message` and, when valid, `info`.
    static HttpResponse envelope(int code, const QString &message, const QVariant &info = {});
    static HttpResponse text(const QByteArray &body, const QByteArray &contentType,
                             int status = 200);
    static QByteArray reasonPhrase(int status);
};

} // namespace wire
