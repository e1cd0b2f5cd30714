/*
 * Answers HTTP requests on the loopback address with replies a test has prepared. A request is
 * recorded and counted as in flight, then matched to a reply, which is dropped, held, delayed or
 * sent at once. Held and delayed requests come back through the same answer() as immediate ones,
 * which ends the count and picks the way of sending: whole, streamed, from a file, paced or head
 * first. Sockets can vanish between these steps, so waiting requests keep guarded pointers. The
 * work runs on the event loop, which a waiting test must keep turning.
 */
#include "LoopbackServer.h"

#include "network/wire/ByteRange.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <zlib.h>

namespace testsupport {

namespace {

QByteArray gzipped(const QByteArray &data)
{
    z_stream stream {};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer in place of
    // its own. The buffer is sized from deflateBound, so that one deflate call with Z_FINISH can
    // complete the stream.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

LoopbackServer::LoopbackServer(QObject *parent)
    : LoopbackServer(0, parent)
{ }

// Port 0 lets the system pick a free port; m_port keeps what listen() returned, not what was asked
// for.
LoopbackServer::LoopbackServer(quint16 port, QObject *parent)
    : wire::HttpServer(parent)
{
    m_port = listen(QHostAddress::LocalHost, port);
    m_default = envelope(0, QStringLiteral("no reply set"));
}

LoopbackServer::~LoopbackServer()
{
    // The handlers set up in track() use m_open, which is gone by the time the base classes are
    // destroyed. A socket deleted that late must no longer reach them.
    for (auto it = m_open.begin(); it != m_open.end(); ++it)
        it.key()->disconnect(this);
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void LoopbackServer::setReply(const QString &path, const Reply &reply)
{
    m_replies.insert(path, reply);
}

void LoopbackServer::setHandler(std::function<Reply(const wire::WireRequest &)> handler)
{
    m_handler = std::move(handler);
}

void LoopbackServer::setDefaultReply(const Reply &reply)
{
    m_default = reply;
}

void LoopbackServer::clearReplies()
{
    // Requests already held or delayed carry their own copy of the reply and are still answered
    // with it.
    m_replies.clear();
    m_handler = nullptr;
    m_default = envelope(0, QStringLiteral("no reply set"));
}

LoopbackServer::Reply LoopbackServer::envelope(int code, const QString &message,
                                               const QVariant &info)
{
    Reply r;
    r.response = wire::HttpResponse::envelope(code, message, info);
    return r;
}

LoopbackServer::Reply LoopbackServer::json(const QVariant &value, int status)
{
    Reply r;
    r.response = wire::HttpResponse::json(value, status);
    return r;
}

LoopbackServer::Reply LoopbackServer::raw(const QByteArray &body, const QByteArray &contentType,
                                          int status)
{
    Reply r;
    r.response = wire::HttpResponse::text(body, contentType, status);
    return r;
}

LoopbackServer::Reply LoopbackServer::fileReply(const QString &path, const QByteArray &contentType)
{
    Reply r;
    // A path that isn't empty is what sends answer() down the file routes; the response then lends
    // its headers.
    r.file = path;
    r.response.setHeader("Content-Type", contentType);
    return r;
}

LoopbackServer::Reply LoopbackServer::html(const QString &page, int status)
{
    return raw(page.toUtf8(), "text/html; charset=utf-8", status);
}

void LoopbackServer::clearRequests()
{
    m_requests.clear();
    // Requests still unanswered stay in flight, so the maximum restarts from their number rather
    // than from zero.
    m_maxInFlight = m_inFlight;
}

QList<wire::WireRequest> LoopbackServer::requestsTo(const QString &path) const
{
    QList<wire::WireRequest> out;
    for (const wire::WireRequest &r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

bool LoopbackServer::waitForCount(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The server needs this thread's event loop to receive anything, so the wait runs it in steps
    // of 5 ms. The total counts from the last clearRequests().
    while (count() < n && !deadline.hasExpired())
        QTest::qWait(5);
    return count() >= n;
}

void LoopbackServer::release(int n)
{
    // A negative n never reaches zero, so the loop runs until the queue is empty. With three held,
    // release(2) leaves one. A request whose socket has gone still uses up one of n.
    while (!m_held.isEmpty() && n != 0) {
        const Pending p = m_held.takeFirst();
        answer(p.socket, p.reply, p.request);
        if (n > 0)
            --n;
    }
}

// A reply set for the exact path wins over the handler, so a handler sees only the remaining
// paths.
LoopbackServer::Reply LoopbackServer::replyFor(const wire::WireRequest &request) const
{
    const auto it = m_replies.constFind(request.path);
    if (it != m_replies.constEnd())
        return it.value();
    if (m_handler)
        return m_handler(request);
    return m_default;
}

void LoopbackServer::handleRequest(const wire::WireRequest &decoded, QTcpSocket *socket)
{
    // Recorded and counted before the reply is chosen, so stalled and held requests show up in the
    // counts too.
    m_requests.append(decoded);
    track(socket);

    const Reply reply = replyFor(decoded);
    QPointer<QTcpSocket> guard(socket);
    // Nothing is kept for a stalled request; it stays in flight until its socket is destroyed.
    if (reply.stall)
        return;
    if (reply.hold) {
        m_held.append({guard, reply, decoded});
        return;
    }
    if (reply.delayMs > 0) {
        // With this object as the timer's context, the call is dropped if the server is destroyed
        // first.
        QTimer::singleShot(reply.delayMs, this,
                           [this, guard, reply, decoded] { answer(guard, reply, decoded); });
        return;
    }
    answer(guard, reply, decoded);
}

void LoopbackServer::answer(const QPointer<QTcpSocket> &socket, const Reply &reply,
                            const wire::WireRequest &request)
{
    // The socket went while the request waited; its destroyed handler has already corrected the
    // counts.
    if (!socket)
        return;
    // Comes before any sending, so a request counts as answered even if its body then stalls, is
    // cut or trickles.
    untrack(socket);
    if (reply.close) {
        socket->abort();
        return;
    }
    wire::HttpResponse response = reply.response;
    if (reply.gzip) {
        response.body = gzipped(response.body);
        response.setHeader("Content-Encoding", "gzip");
    }
    wire::StreamOptions options;
    options.contentLength = !reply.noContentLength;
    options.stallAfter = reply.stallAfter;
    options.cutAfter = reply.cutAfter;
    options.partBytes = reply.partBytes;
    options.partFrom = reply.partFrom;
    options.ignoreIfRange = reply.ignoreIfRange;
    options.etag = !reply.noETag;
    // Tested before the ordinary file route, which would otherwise take every file reply. The
    // stream options aren't passed on to the paced one.
    if (!reply.file.isEmpty() && reply.bytesPerSecond > 0) {
        sendSlowly(socket, reply, request);
        return;
    }
    if (!reply.file.isEmpty()) {
        wire::serveFile(socket, request, reply.file, response.header("Content-Type"),
                        !reply.ignoreRange, options);
        return;
    }
    // Bodies in memory that must stall, be cut or end with the close go through a stream, as one
    // plain write can't do that.
    if (reply.noContentLength || reply.stallAfter >= 0 || reply.cutAfter >= 0) {
        auto body = std::make_unique<QBuffer>();
        body->setData(response.body);
        body->open(QIODevice::ReadOnly);
        const qint64 length = response.body.size();
        wire::BodyStream::start(socket, response, std::move(body), 0, length, options,
                                request.method == "HEAD");
        return;
    }
    if (reply.trickle) {
        // Only the head: status line and headers, with the length of the whole body.
        const QByteArray whole = response.serialize();
        // The prepared body serves only for its length: with a head of 120 bytes and a body of
        // 1000, just the 120 are written.
        socket->write(whole.left(whole.size() - response.body.size()));
        m_trickling.append(socket);
        return;
    }
    socket->write(response.serialize());
}

void LoopbackServer::sendSlowly(QTcpSocket *socket, const Reply &reply,
                                const wire::WireRequest &request)
{
    auto file = std::make_shared<QFile>(reply.file);
    if (!file->open(QIODevice::ReadOnly)) {
        socket->write(wire::HttpResponse::text("not found", "text/plain", 404).serialize());
        return;
    }
    const wire::ByteRange range = wire::ByteRange::of(request.header("Range"), file->size());
    wire::HttpResponse head = reply.response;
    range.applyTo(head);
    socket->write(head.serializeHead(range.length));
    // These cases end with the head; the seek is tried last, once a body is really due.
    if (range.status == 416 || request.method == "HEAD" || !file->seek(range.from))
        return;
    constexpr int sliceMs = 20;
    // At 1000 bytes a second a slice is 20 bytes. Below 50 the division gives 0, so one byte is
    // sent per tick and the real rate is about 50.
    const qint64 slice = std::max<qint64>(1, reply.bytesPerSecond * sliceMs / 1000);
    // As a child of the socket, the timer stops when the connection's object is deleted.
    auto *pace = new QTimer(socket);
    auto left = std::make_shared<qint64>(range.length);
    connect(pace, &QTimer::timeout, socket, [socket, pace, file, left, slice] {
        const QByteArray bytes = file->read(std::min(*left, slice));
        socket->write(bytes);
        *left -= bytes.size();
        // An empty read also ends the pacing, or a file that got shorter would keep the timer
        // running for good.
        if (*left <= 0 || bytes.isEmpty())
            pace->deleteLater();
    });
    pace->start(sliceMs);
}

void LoopbackServer::trickle(const QByteArray &bytes)
{
    m_trickling.removeAll(nullptr);
    for (const auto &socket : m_trickling)
        socket->write(bytes);
}

int LoopbackServer::tricklingCount() const
{
    int n = 0;
    for (const auto &socket : m_trickling)
        n += socket ? 1 : 0;
    return n;
}

void LoopbackServer::dropConnections()
{
    m_held.clear();
    m_trickling.clear();
    // A copy of the keys, since destroying a socket removes its entry from m_open. Answered
    // connections are included, because untrack() leaves their entries at zero.
    const QList<QTcpSocket *> sockets = m_open.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

void LoopbackServer::track(QTcpSocket *socket)
{
    if (!m_open.contains(socket)) {
        // Connected once per socket, however many requests it brings. On destruction all its
        // unanswered requests leave the count together: with two open, m_inFlight drops by 2. The
        // pointer serves only as a key by then.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            m_inFlight -= m_open.value(socket);
            m_open.remove(socket);
        });
    }
    ++m_open[socket];
    ++m_inFlight;
    m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
}

void LoopbackServer::untrack(QTcpSocket *socket)
{
    auto it = m_open.find(socket);
    // Keeps both counts from falling below zero.
    if (it == m_open.end() || it.value() == 0)
        return;
    --it.value();
    --m_inFlight;
}

} // namespace testsupport
