/*
 * Runs one HTTP exchange through Qt and turns its end into one finished or failed signal. start()
 * lets prepareBody() make the body, send() builds the Qt request and connects the reply, and from
 * then on touch(), onReadyRead() and onFinished() react to what arrives. These ends meet in
 * finish(), which sets the state to Done and gives up the reply and the timer. Before the class
 * aborts a reply itself it notes the reason, because abort() makes Qt emit finished within the
 * call and onFinished() then reads that reason. The reply size limit is one value shared by the
 * whole process.
 */
#include "HttpRequest.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QSysInfo>
#include <atomic>

namespace {

// Atomic because the static setter may run on one thread while a request on another reads the
// limit. The default is 33554432 bytes.
std::atomic<qint64> replyLimit {32 * 1024 * 1024};

// A reply that came back with an HTTP status is a reply, whatever the status; Qt reports
// 4xx and 5xx statuses through these error ranges.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // A 404 arrives as error 203 and a 500 as 401, both inside the ranges; a 400 arrives as
    // ProtocolInvalidOperationError. A refused connection is error 1 and stays outside.
    const int e = int(error);
    return (e >= 201 && e <= 299) || (e >= 401 && e <= 499)
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        // Only a lowered copy is tested, so Charset=GBK matches too and the value keeps its
        // spelling; 8 is the length of "charset=".
        if (p.toLower().startsWith("charset=")) {
            QByteArray name = p.mid(8).trimmed();
            // A lone quote both starts and ends with a quote; the size test keeps it from being
            // stripped as a pair.
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return {};
}

} // namespace

HttpRequest::HttpRequest(const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
{ }

HttpRequest::~HttpRequest()
{
    if (m_reply) {
        // Disconnected before abort(), which would otherwise call onFinished() and signal an end
        // from an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpRequest::addRequestHeader(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
}

void HttpRequest::setOwner(QObject *owner)
{
    m_owner = owner;
    // The QPointer turns null when the owner dies, so this flag alone tells a lost owner from one
    // that was never set.
    m_hadOwner = owner != nullptr;
}

QByteArray HttpRequest::responseHeader(const QByteArray &name) const
{
    for (const auto &h : m_responseHeaders) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QString HttpRequest::responseString() const
{
    // The first call fixes the text for good, so ask only after the request has ended.
    if (m_textDecoded)
        return m_text;
    m_textDecoded = true;
    // Without a named charset the reply is read as UTF-8: the server writes Chinese texts
    // in UTF-8 and Latin-1 would garble every one of them.
    const QByteArray charset = charsetOf(responseHeader("Content-Type"));
    // A default-made decoder is invalid, so the one test below covers both a missing charset and
    // one that Qt does not know.
    QStringDecoder decoder;
    if (!charset.isEmpty())
        decoder = QStringDecoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    m_text = decoder.decode(m_data);
    return m_text;
}

qint64 HttpRequest::maxReplyBytes()
{
    return replyLimit.load();
}

void HttpRequest::setMaxReplyBytes(qint64 bytes)
{
    // Reaches running requests too, since they read the limit again with each chunk.
    replyLimit.store(bytes);
}

QByteArray HttpRequest::userAgent()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Velmora");
    // The system's name, version and locale stay as they are while the process runs; asking
    // for them reads the system's release file, which every call paid for before.
    static const QString system
        = QStringLiteral("%1 %2; %3")
              .arg(QSysInfo::productType(), QSysInfo::productVersion(), QLocale::system().name());
    const platform::DeviceFacts &device = platform::DeviceFacts::instance();
    // One arg() call with all values fills the markers in a single pass, so a "%1" inside a device
    // model is not replaced in turn.
    return QStringLiteral("%1 %2 (%3; %4)")
        .arg(name, device.shortVersion(), device.deviceModel(), system)
        .toUtf8();
}

void HttpRequest::prepareBody(BodyReady ready)
{
    ready(true, {});
}

void HttpRequest::setBody(const QByteArray &body, const QByteArray &contentType)
{
    // The flag is kept apart from the bytes: an empty body still gets its content type and the
    // longer allowance.
    m_body = body;
    m_contentType = contentType;
    m_hasBody = true;
}

void HttpRequest::start(QNetworkAccessManager *manager)
{
    if (m_state != State::Waiting)
        return;
    m_state = State::Preparing;
    QPointer<QNetworkAccessManager> nam(manager);
    prepareBody([this, nam](bool ok, const QString &error) {
        // Drops a second call of the callback, so the body cannot be sent twice.
        if (m_state != State::Preparing)
            return;
        if (!ok || !nam) {
            finish(true, ok ? QStringLiteral("no network access") : error);
            return;
        }
        send(nam);
    });
}

void HttpRequest::send(QNetworkAccessManager *manager)
{
    // Must be set before touch() below, which does nothing in any other state.
    m_state = State::Running;
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    if (m_hasBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
    // setRawHeader() replaces a header of the same name, so a caller's header wins over the two
    // set above, and the last of two equal names wins.
    for (const auto &h : m_headers)
        request.setRawHeader(h.first, h.second);
    if (!m_sendsCookies) {
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }

    // A GET that has a body falls through to sendCustomRequest(), since get() is given none here.
    if (m_method == "GET" && !m_hasBody)
        m_reply = manager->get(request);
    else if (m_method == "POST")
        m_reply = manager->post(request, m_body);
    else
        m_reply = manager->sendCustomRequest(request, m_method, m_body);

    m_watchdog = new platform::Timer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &platform::Timer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_abortedByUs = true;
        m_abortReason
            = QStringLiteral("time-out after %1 s without progress").arg(m_timeOutSeconds);
        m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        m_bodySent = sent;
        touch();
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { touch(); });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        // Refuses early by the announced length; a reply that announces none is counted in
        // onReadyRead() instead.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxReplyBytes()) {
            m_abortedByUs = true;
            m_abortReason = QStringLiteral("reply too large");
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpRequest::onFinished);
    // Starts the timer before any progress, so a connection that never opens also times out.
    touch();
}

void HttpRequest::touch()
{
    if (!m_watchdog || m_state != State::Running)
        return;
    // A body that fits the first buffer never goes past it: a form without a file keeps the
    // longer allowance to the end, also while it waits for the answer.
    const bool withinFirstBuffer = m_hasBody && m_bodySent <= firstUploadBuffer;
    // With the default 10 seconds this gives 15000 ms up to and including 131072 bytes sent, and
    // 10000 ms from the next byte on or when there is no body.
    const int ms = m_timeOutSeconds * (withinFirstBuffer ? 1500 : 1000);
    m_watchdog->start(ms);
}

void HttpRequest::onReadyRead()
{
    if (!m_reply || m_abortedByUs)
        return;
    m_data += m_reply->readAll();
    if (m_data.size() > maxReplyBytes()) {
        m_abortedByUs = true;
        m_abortReason = QStringLiteral("reply too large");
        m_data.clear();
        m_data.squeeze();
        // finish() has already run when abort() returns, so m_reply is null and nothing below may
        // use it.
        m_reply->abort();
        return;
    }
    // Bytes that came are progress: Qt spaces its download progress reports out in time, and
    // bytes that come soon after the start or the last report come without one.
    touch();
}

void HttpRequest::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Looked at first, as Qt's own error would only say that the operation was canceled.
    if (m_abortedByUs) {
        finish(true, m_abortReason);
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // A status alone is not enough: if the connection breaks in the middle of a 200 reply, the
    // status is valid but the error lies outside the HTTP ranges.
    if (!status.isValid() || (error != QNetworkReply::NoError && !isHttpStatusError(error))) {
        finish(true, reply->errorString());
        return;
    }
    // Collects bytes still waiting in the reply. They may take the body past the limit, so the
    // abort flag is tested again.
    onReadyRead();
    if (m_abortedByUs) {
        finish(true, m_abortReason);
        return;
    }
    m_status = status.toInt();
    m_responseHeaders = reply->rawHeaderPairs();
    finish(false, {});
}

void HttpRequest::finish(bool failed, const QString &error)
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    m_failed = failed;
    m_error = error;
    if (failed)
        m_data.clear();
    if (m_watchdog) {
        m_watchdog->stop();
        // finish() can run inside the timer's or the reply's own signal, so both are deleted later
        // rather than here.
        m_watchdog->deleteLater();
        m_watchdog = nullptr;
    }
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // Emitted last, when the outcome is complete: the receiver reads it within this call and may
    // schedule the request's deletion.
    if (failed)
        Q_EMIT requestFailed(this);
    else
        Q_EMIT requestFinished(this);
}
