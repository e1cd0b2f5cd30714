/*
 * Builds a reply in memory and turns it into HTTP/1.1 bytes. The JSON makers go through the plain
 * text one, which sets the status, body and type; serializing then puts the head before the body.
 * Length and connection lines come from the serializer's arguments, not from the stored headers.
 */
#include "HttpResponse.h"

#include <QJsonDocument>

namespace wire {

// Replaces the first match where it stands, keeping its position and the spelling it was first
// given.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

// An absent header and one with an empty value both read as empty.
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QByteArray HttpResponse::serialize(bool keepAlive) const
{
    return serializeHead(body.size(), keepAlive) + body;
}

QByteArray HttpResponse::serializeHead(qint64 contentLength, bool keepAlive) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &h : headers) {
        // Written below from the arguments; a stored copy would put a second, perhaps differing,
        // line in the head.
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0
            || h.first.compare("Connection", Qt::CaseInsensitive) == 0)
            continue;
        out += h.first + ": " + h.second + "\r\n";
    }
    // Zero is still written, so an empty body is announced as such.
    if (contentLength >= 0)
        out += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    return out;
}

HttpResponse HttpResponse::json(const QVariant &value, int status)
{
    // A map or list is needed here: a lone number or string gives a null document and so an empty
    // body.
    return text(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact),
                "application/json; charset=utf-8", status);
}

HttpResponse HttpResponse::envelope(int code, const QString &message, const QVariant &info)
{
    QVariantMap map {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    if (info.isValid())
        map.insert(QStringLiteral("info"), info);
    // The HTTP status stays 200 whatever `code` is; callers learn of a failure from the body.
    return json(map);
}

HttpResponse HttpResponse::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", contentType);
    return r;
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // An unlisted status still gets a phrase: 204 goes out as "204 Status".
        return "Status";
    }
}

} // namespace wire
