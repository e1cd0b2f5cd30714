/*
 * Serves a file over a socket, whole or in part. serveFile checks If-Range, lets ByteRange turn
 * the Range header into a status and span, writes the head and hands the open file to a
 * BodyStream. The stream belongs to the socket and refills its queue as bytes drain, so a large
 * file is never loaded at once. StreamOptions can also shift, shorten, stall or cut the reply.
 */
#include "ByteRange.h"

#include "HttpResponse.h"
#include "WireRequest.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTcpSocket>
#include <algorithm>

namespace wire {

namespace {

// A decimal number of digits only; -1 when empty, not digits or too large.
qint64 digits(const QByteArray &text)
{
    if (text.isEmpty())
        return -1;
    // toLongLong alone would accept a sign or surrounding spaces, so "+5" has to be rejected here.
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : -1;
}

} // namespace

ByteRange ByteRange::whole(qint64 size)
{
    ByteRange r;
    r.status = 200;
    r.from = 0;
    r.length = size;
    r.total = size;
    return r;
}

// Reads a single range and falls back to the whole file for a missing, malformed or multi-part
// header. For size 1000, "bytes=500-" gives 500 to 999, and "bytes=-200" gives 800 to 999. A start
// at or past the end gives 416.
ByteRange ByteRange::of(const QByteArray &rangeHeader, qint64 size)
{
    const QByteArray value = rangeHeader.trimmed();
    if (!value.startsWith("bytes="))
        return whole(size);
    const QByteArray spec = value.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0 || spec.contains(','))
        return whole(size);
    const QByteArray first = spec.left(dash).trimmed();
    const QByteArray last = spec.mid(dash + 1).trimmed();
    const qint64 a = digits(first);
    const qint64 b = digits(last);
    // An absent bound and a bad one both parse to -1; the isEmpty tests tell them apart. A lone
    // "-" has neither bound and is refused too.
    if ((!first.isEmpty() && a < 0) || (!last.isEmpty() && b < 0) || (a < 0 && b < 0))
        return whole(size);

    ByteRange r;
    r.total = size;
    qint64 to = size - 1;
    if (a < 0) {
        // The last b bytes.
        if (b == 0) {
            r.status = 416;
            return r;
        }
        // A suffix longer than the file means all of it: size 100 with b 500 starts at 0.
        r.from = std::max<qint64>(0, size - b);
    } else {
        r.from = a;
        if (b >= 0)
            to = std::min(to, b);
    }
    if (r.from >= size || r.from > to) {
        r.status = 416;
        r.from = 0;
        return r;
    }
    r.status = 206;
    // Both ends are inclusive, hence the 1: 0 to 9 is 10 bytes.
    r.length = to - r.from + 1;
    return r;
}

void ByteRange::applyTo(HttpResponse &response) const
{
    response.status = status;
    response.setHeader("Accept-Ranges", "bytes");
    if (status == 206) {
        response.setHeader("Content-Range",
                           "bytes " + QByteArray::number(from) + '-'
                               + QByteArray::number(from + length - 1) + '/'
                               + QByteArray::number(total));
    } else if (status == 416) {
        response.setHeader("Content-Range", "bytes */" + QByteArray::number(total));
    }
}

void BodyStream::start(QTcpSocket *socket, const HttpResponse &head,
                       std::unique_ptr<QIODevice> source, qint64 from, qint64 length,
                       const StreamOptions &options, bool headOnly)
{
    // Without a Content-Length, only the closing of the connection tells the client where the body
    // ends.
    const bool closeAtEnd = !options.contentLength || options.close;
    socket->write(head.serializeHead(options.contentLength ? length : -1, !closeAtEnd));
    if (headOnly || length <= 0 || !source || !source->seek(from)) {
        if (closeAtEnd || (options.cutAfter >= 0 && !headOnly))
            socket->disconnectFromHost();
        return;
    }
    // The socket is the QObject parent, so the stream dies with it if the connection goes first.
    auto *stream = new BodyStream(socket, std::move(source), length, options);
    stream->pump();
}

bool BodyStream::isSending(const QTcpSocket *socket)
{
    for (const QObject *child : socket->children()) {
        const auto *stream = qobject_cast<const BodyStream *>(child);
        // A finished stream remains a child until its deferred deletion runs, so m_done must be
        // checked as well.
        if (stream && !stream->m_done)
            return true;
    }
    return false;
}

BodyStream::BodyStream(QTcpSocket *socket, std::unique_ptr<QIODevice> source, qint64 length,
                       const StreamOptions &options)
    : QObject(socket)
    , m_socket(socket)
    , m_source(std::move(source))
    , m_left(length)
    , m_options(options)
{
    // The nearer of the two stop points wins, and -1 means none: stallAfter 100 with cutAfter 50
    // gives 50.
    m_limit = -1;
    if (options.stallAfter >= 0)
        m_limit = options.stallAfter;
    if (options.cutAfter >= 0)
        m_limit = m_limit < 0 ? options.cutAfter : std::min(m_limit, options.cutAfter);
    connect(socket, &QTcpSocket::bytesWritten, this, &BodyStream::pump);
}

BodyStream::~BodyStream() = default;

// Runs once from start and again on each bytesWritten. It stops reading while the socket holds
// queuedBytes or more, which bounds memory when the client is slow.
void BodyStream::pump()
{
    if (m_done)
        return;
    while (m_left > 0 && m_socket->bytesToWrite() < queuedBytes) {
        qint64 want = std::min(m_left, chunkBytes);
        // Trims the chunk to land exactly on the limit; at the limit this gives 0 and ends the
        // loop.
        if (m_limit >= 0)
            want = std::min(want, m_limit - m_sent);
        if (want <= 0)
            break;
        const QByteArray chunk = m_source->read(want);
        if (chunk.isEmpty()) {
            // The file shrank or failed under us: the client must not take a short body as
            // whole, so the connection goes.
            m_done = true;
            m_socket->disconnectFromHost();
            deleteLater();
            return;
        }
        m_socket->write(chunk);
        m_sent += chunk.size();
        m_left -= chunk.size();
    }
    if (m_left == 0 || (m_limit >= 0 && m_sent >= m_limit))
        finish();
}

void BodyStream::finish()
{
    m_done = true;
    // Both need bytes left over, so a body that ends within the limit counts as complete. With 200
    // bytes and cutAfter 50, 150 remain and the connection is cut.
    const bool cut = m_options.cutAfter >= 0 && m_sent >= m_options.cutAfter && m_left > 0;
    const bool stalled = m_options.stallAfter >= 0 && m_sent >= m_options.stallAfter && m_left > 0;
    if (stalled && !cut) {
        // Keep the connection open and send nothing more.
    } else if (cut || !m_options.contentLength || m_options.close) {
        // A graceful close sends what is queued first, then ends the connection.
        m_socket->disconnectFromHost();
    }
    // Releases the file now, since deleteLater only destroys the stream once control returns to
    // the event loop.
    m_source.reset();
    deleteLater();
}

void serveFile(QTcpSocket *socket, const WireRequest &request, const QString &path,
               const QByteArray &contentType, bool honourRange, const StreamOptions &options)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        socket->write(
            HttpResponse::text("not found", "text/plain", 404).serialize(request.persistent));
        return;
    }
    const qint64 size = file->size();
    // The version of the file: a client resuming a download sends one of these back in
    // If-Range, and gets the whole new file rather than a part of it when it changed.
    const QDateTime modified = QFileInfo(path).lastModified().toUTC();
    const QByteArray etag = '"' + QByteArray::number(size, 16) + '-'
        + QByteArray::number(modified.toMSecsSinceEpoch(), 16) + '"';
    const QByteArray lastModified
        = QLocale::c().toString(modified, u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1();
    QByteArray rangeHeader = request.header("Range");
    const QByteArray ifRange = request.header("If-Range").trimmed();
    // The match is exact, so a weak tag starting with W/ also leads to the whole file.
    if (!ifRange.isEmpty() && !options.ignoreIfRange && ifRange != etag && ifRange != lastModified)
        rangeHeader.clear();
    ByteRange range = honourRange ? ByteRange::of(rangeHeader, size) : ByteRange::whole(size);
    // Moves the start of a part and runs it to the end of the file, ignoring the requested end;
    // partBytes may then shorten it. Both happen before applyTo, so Content-Range describes what
    // is really sent.
    if (range.status == 206 && options.partFrom >= 0 && options.partFrom < size) {
        range.from = options.partFrom;
        range.length = size - range.from;
    }
    if (range.status == 206 && options.partBytes > 0)
        range.length = std::min(range.length, options.partBytes);
    HttpResponse head;
    head.setHeader("Content-Type", contentType);
    if (options.etag)
        head.setHeader("ETag", etag);
    head.setHeader("Last-Modified", lastModified);
    range.applyTo(head);
    if (!honourRange)
        head.setHeader("Accept-Ranges", "none");
    if (range.status == 416) {
        socket->write(head.serialize(request.persistent));
        return;
    }
    StreamOptions streamed = options;
    // A client that did not ask for a persistent connection gets it closed after the body.
    streamed.close = options.close || !request.persistent;
    BodyStream::start(socket, head, std::move(file), range.from, range.length, streamed,
                      request.method == "HEAD");
}

} // namespace wire
