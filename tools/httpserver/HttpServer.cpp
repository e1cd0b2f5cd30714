#include "HttpServer.h"

#include "network/wire/ByteRange.h"
#include "network/wire/HttpResponse.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <tuple>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace wire {

namespace {

struct Head
{
    QByteArray method;
    QByteArray target;
    WireRequest::Headers headers;
    qsizetype length = 0;
    bool chunked = false;
    bool persistent = true;
};

bool isDigits(QByteArrayView text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0'
        : c >= 'a' && c <= 'f'  ? c - 'a' + 10
        : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                : -1;
}

// Whether `text` is a token, as a method and a field name are: letters, digits and a few marks.
bool isToken(QByteArrayView text)
{
    static constexpr char marks[] = "!#$%&'*+-.^_`|~";
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c != '\0' && std::strchr(marks, c) != nullptr);
    });
}

bool isControl(char c)
{
    return uchar(c) < 0x20 || uchar(c) == 0x7f;
}

// `text` without the white space the grammar allows around a value: spaces and tabs alone.
QByteArrayView trimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Whether `line` (without its line end) is a header field as the grammar has it: a token for
// a name, a colon and a value without control characters but tabs. A line that begins with
// white space would continue the one before it, a folding the grammar no longer allows: read
// as a field of its own it could give a request another body than a proxy found in it. So
// could a CR inside a line, which another reader takes for a line end, a vertical tab or form
// feed that another trims as white space, or a NUL that ends another's text.
bool isFieldLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(line.first(colon)))
        return false;
    const QByteArrayView value = line.sliced(colon + 1);
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return c != '\t' && isControl(c); });
}

// Whether `value`, a list of a Connection header, holds `option`.
bool hasOption(QByteArrayView value, QByteArrayView option)
{
    for (qsizetype from = 0; from <= value.size();) {
        qsizetype end = value.indexOf(',', from);
        if (end < 0)
            end = value.size();
        if (trimBlanks(value.sliced(from, end - from)).compare(option, Qt::CaseInsensitive) == 0)
            return true;
        from = end + 1;
    }
    return false;
}

// The request line and headers of `head` (without the blank line); false when malformed.
// The body's framing is read as strictly as the grammar has it: a length of digits alone,
// repeated only with the same value, never beside chunks, and chunks as the only transfer
// coding, so that no two readers of one request can find different bodies in it.
bool parseHead(const QByteArray &head, Head &out)
{
    const QList<QByteArray> lines = head.split('\n');
    // Each line but the last ends in CR, or in a bare LF: the last one's line end came with
    // the blank line, and a CR left at its end lies inside it.
    const auto withoutEnd = [&lines](qsizetype i) {
        QByteArrayView line = lines.at(i);
        if (i + 1 < lines.size() && line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    const QList<QByteArray> request = withoutEnd(0).toByteArray().split(' ');
    if (request.size() != 3 || !isToken(request.at(0)) || request.at(1).isEmpty()
        || std::any_of(request.at(1).begin(), request.at(1).end(), isControl))
        return false;
    // HTTP/1. and one digit: 1.0 or a later minor version, read as 1.1.
    const QByteArrayView version = request.at(2);
    if (version.size() != 8 || !version.startsWith("HTTP/1.") || !isDigits(version.sliced(7)))
        return false;
    out.method = request.at(0);
    out.target = request.at(1);
    // HTTP/1.1 keeps its connection unless the client closes it, HTTP/1.0 only when the
    // client asks for it.
    bool close = false;
    bool keepAlive = false;
    bool hasLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = withoutEnd(i);
        if (!isFieldLine(line))
            return false;
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.first(colon).toByteArray();
        const QByteArray value = trimBlanks(line.sliced(colon + 1)).toByteArray();
        out.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qsizetype length = value.toLongLong(&ok);
            if (!isDigits(value) || !ok || (hasLength && length != out.length))
                return false;
            out.length = length;
            hasLength = true;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            if (out.chunked || value.compare("chunked", Qt::CaseInsensitive) != 0)
                return false;
            out.chunked = true;
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            close = close || hasOption(value, "close");
            keepAlive = keepAlive || hasOption(value, "keep-alive");
        }
    }
    out.persistent = !close && (version.back() != '0' || keepAlive);
    return !(hasLength && out.chunked);
}

// The size on a chunk's line: hex digits, then nothing but extensions after a ";". Read
// without a copy, so that a body of many small chunks is read at the pace of its bytes; a
// size past the body limit reads as one more than it.
qsizetype chunkSize(QByteArrayView line, bool &ok)
{
    qsizetype size = 0;
    qsizetype i = 0;
    for (int digit = 0; i < line.size() && (digit = hexDigit(line[i])) >= 0; ++i)
        size = std::min(size * 16 + digit, HttpServer::maxBodyBytes + 1);
    const qsizetype digits = i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    ok = digits > 0 && (i == line.size() || line[i] == ';');
    return size;
}

// A body larger than this is decoded away from the event loop: its fields, files and
// `data` cost time and memory in proportion to it, which the other connections would wait
// for. The application's calls are far smaller, and are answered in place.
constexpr qsizetype decodeInPlaceBytes = HttpServer::readBytes;

} // namespace

void RequestReader::append(const QByteArray &bytes)
{
    if (m_state != State::Bad)
        m_buffer.append(bytes);
}

qsizetype RequestReader::announced() const
{
    return m_state == State::Body ? m_length : 0;
}

qsizetype RequestReader::find(const char *pattern, qsizetype patternSize)
{
    const qsizetype from = std::max(m_pos, m_searched);
    const qsizetype at = m_buffer.indexOf(QByteArrayView(pattern, patternSize), from);
    if (at < 0) {
        m_examined += m_buffer.size() - from;
        // The pattern may begin in the last bytes and end in the next ones.
        m_searched = std::max(m_pos, m_buffer.size() - patternSize + 1);
        return -1;
    }
    m_examined += at + patternSize - from;
    m_searched = 0;
    return at + patternSize;
}

void RequestReader::moveBody()
{
    const qsizetype n = std::min(m_left, m_buffer.size() - m_pos);
    m_body.append(m_buffer.constData() + m_pos, n);
    m_pos += n;
    m_left -= n;
    m_examined += n;
}

Take RequestReader::fail()
{
    m_state = State::Bad;
    m_buffer.clear();
    m_body.clear();
    m_pos = 0;
    return Take::Bad;
}

void RequestReader::compact()
{
    if (m_pos == 0 || m_pos < m_buffer.size() - m_pos)
        return;
    m_buffer.remove(0, m_pos);
    m_searched = std::max<qsizetype>(0, m_searched - m_pos);
    m_pos = 0;
}

Take RequestReader::take(WireRequest &request)
{
    return next(request, true);
}

Take RequestReader::takeUndecoded(WireRequest &request)
{
    return next(request, false);
}

Take RequestReader::next(WireRequest &request, bool decode)
{
    for (;;) {
        switch (m_state) {
        case State::Bad:
            return Take::Bad;
        case State::Head: {
            const qsizetype end = find("\r\n\r\n", 4);
            if (end < 0) {
                if (m_buffer.size() - m_pos > HttpServer::maxHeadBytes)
                    return fail();
                compact();
                return Take::Incomplete;
            }
            // As large a head that came in one piece.
            if (end - m_pos > HttpServer::maxHeadBytes)
                return fail();
            Head head;
            if (!parseHead(m_buffer.sliced(m_pos, end - 4 - m_pos), head))
                return fail();
            m_pos = end;
            m_method = head.method;
            m_target = head.target;
            m_headers = head.headers;
            m_persistent = head.persistent;
            m_length = head.chunked ? 0 : head.length;
            if (head.chunked) {
                m_state = State::ChunkSize;
            } else {
                if (head.length > HttpServer::maxBodyBytes)
                    return fail();
                m_left = head.length;
                m_state = State::Body;
            }
            break;
        }
        case State::Body:
            moveBody();
            if (m_left > 0) {
                compact();
                return Take::Incomplete;
            }
            if (decode) {
                request = WireRequest::decode(m_method, m_target, m_headers, m_body);
            } else {
                request.method = m_method;
                request.target = m_target;
                request.headers = m_headers;
                request.body = m_body;
            }
            request.persistent = m_persistent;
            m_body.clear();
            m_headers.clear();
            m_length = 0;
            m_state = State::Head;
            compact();
            return Take::Request;
        case State::ChunkSize: {
            const qsizetype end = find("\r\n", 2);
            if (end < 0) {
                compact();
                return Take::Incomplete;
            }
            bool ok = false;
            const qsizetype size
                = chunkSize(QByteArrayView(m_buffer).sliced(m_pos, end - 2 - m_pos), ok);
            // Compared as room left, so that a size near the top of the range cannot overflow.
            if (!ok || size < 0 || size > HttpServer::maxBodyBytes - m_body.size())
                return fail();
            m_pos = end;
            m_left = size;
            m_state = size == 0 ? State::Trailers : State::ChunkData;
            break;
        }
        case State::ChunkData:
            moveBody();
            if (m_left > 0) {
                compact();
                return Take::Incomplete;
            }
            // The line end after the chunk's bytes.
            m_left = 2;
            m_state = State::ChunkEnd;
            break;
        case State::ChunkEnd:
            // A chunk's bytes end with a line end, not with whatever follows them.
            for (; m_left > 0 && m_pos < m_buffer.size(); --m_left, ++m_pos, ++m_examined) {
                if (m_buffer.at(m_pos) != (m_left == 2 ? '\r' : '\n'))
                    return fail();
            }
            if (m_left > 0) {
                compact();
                return Take::Incomplete;
            }
            m_state = State::ChunkSize;
            break;
        case State::Trailers:
            // No trailers: a blank line ends the body; else they end with one.
            if (m_buffer.size() - m_pos < 2) {
                compact();
                return Take::Incomplete;
            }
            m_examined += 2;
            if (m_buffer.at(m_pos) == '\r' && m_buffer.at(m_pos + 1) == '\n') {
                m_pos += 2;
                m_state = State::Body;
            } else {
                m_state = State::TrailerBlock;
            }
            break;
        case State::TrailerBlock: {
            const qsizetype end = find("\r\n\r\n", 4);
            if (end < 0) {
                compact();
                return Take::Incomplete;
            }
            // Each trailer a field as a header is, each read as far as its line.
            for (QByteArrayView block = QByteArrayView(m_buffer).sliced(m_pos, end - 4 - m_pos);;) {
                const qsizetype lineEnd = block.indexOf('\n');
                // The last line's CR and LF came with the blank line.
                QByteArrayView line = lineEnd < 0 ? block : block.first(lineEnd);
                if (lineEnd >= 0 && line.endsWith('\r'))
                    line.chop(1);
                if (!isFieldLine(line))
                    return fail();
                if (lineEnd < 0)
                    break;
                block = block.sliced(lineEnd + 1);
            }
            m_pos = end;
            m_state = State::Body;
            break;
        }
        }
    }
}

HttpServer::HttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
#ifdef Q_OS_UNIX
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        m_maxConnections = connectionCap(qint64(files.rlim_cur));
#endif
    startSweeping();
}

int HttpServer::connectionCap(qint64 descriptors)
{
    // Room for the program's own: its store and journals, its logs, the listening socket
    // and what Qt keeps open.
    constexpr qint64 ownFiles = 64;
    return int(std::clamp<qint64>((descriptors - ownFiles) / 2, 8, 1 << 30));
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
        // What a client sends while it is not read waits in the system's buffers, not ours.
        socket->setReadBufferSize(readBytes);
        if (m_maxConnections > 0 && m_open >= m_maxConnections && !makeRoom()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(refusal(503).serialize(false));
            socket->disconnectFromHost();
            continue;
        }
        m_connections.emplace(socket, Connection {{}, 0, now(), -1, false});
        ++m_open;
        m_maxOpen = std::max(m_maxOpen, m_open);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // An answer going out, however slowly, keeps its connection alive; once the client
        // has taken enough of it, its next requests are read.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            const auto it = m_connections.find(socket);
            if (it == m_connections.end())
                return;
            it->second.lastActive = now();
            if (!it->second.closing) {
                if (!waitsForClient(socket))
                    readFrom(socket);
            } else if (socket->state() == QAbstractSocket::ConnectedState
                       && !BodyStream::isSending(socket)) {
                // Closed after its last answer, once the body it was being sent is out: every
                // other way of closing has ended the connection already.
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto it = m_connections.find(socket);
            // One made room for is gone from the count already.
            if (it != m_connections.end()) {
                release(it->second);
                m_connections.erase(it);
                --m_open;
            }
            std::erase(m_waiting, socket);
            socket->deleteLater();
        });
    }
}

bool HttpServer::makeRoom()
{
    // A connection whose request has come in part the longest holds its place for the least
    // use; then the one that has moved no byte for longest: a silent one costs its client only
    // a new connection, a stalled answer one that its client is not taking. One just come,
    // its request perhaps unread yet, goes last; one whose request is being decoded, or whose
    // answer moves, is kept.
    const qint64 at = now();
    const auto rank = [](const Connection &c) {
        return std::tuple(!c.closing, c.requestSince < 0,
                          c.requestSince < 0 ? c.lastActive : c.requestSince);
    };
    QTcpSocket *victim = nullptr;
    for (const auto &[socket, connection] : m_connections) {
        const bool answered = socket->bytesToWrite() > 0 || BodyStream::isSending(socket);
        if (connection.decoding > 0 || (answered && at - connection.lastActive < stalledSecs))
            continue;
        if (!victim || rank(connection) < rank(m_connections.at(victim)))
            victim = socket;
    }
    if (!victim)
        return false;
    const auto it = m_connections.find(victim);
    release(it->second);
    m_connections.erase(it);
    --m_open;
    std::erase(m_waiting, victim);
    victim->abort();
    victim->deleteLater();
    return true;
}

void HttpServer::track(QTcpSocket *socket, Connection &connection)
{
    // A head the server holds unread while its client does not read is not the client's
    // delay: its time starts again once it is read.
    if (!connection.reader.midRequest() || waitsForClient(socket))
        connection.requestSince = -1;
    else if (connection.requestSince < 0)
        connection.requestSince = now();
}

void HttpServer::release(Connection &connection)
{
    m_pendingBytes -= connection.claim;
    connection.claim = 0;
    connection.reader = {};
    connection.decoding = 0;
    connection.closing = true;
}

void HttpServer::setIdleTimeout(qint64 secs)
{
    m_idleSecs = secs;
    startSweeping();
}

void HttpServer::startSweeping()
{
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setInterval(1000);
        connect(m_idleTimer, &QTimer::timeout, this, &HttpServer::closeIdleConnections);
    }
    // The head deadline is always on.
    m_idleTimer->start();
}

void HttpServer::closeIdleConnections()
{
    const qint64 at = now();
    QList<QTcpSocket *> idle;
    for (const auto &[socket, connection] : m_connections) {
        // One whose request is being decoded waits for the server, not for its client.
        if (connection.decoding > 0)
            continue;
        // Bytes going out count as much as bytes coming in: a client that reads its answer
        // slowly, as a paused player its video, keeps its connection. But a client whose
        // buffers are full makes room for more only once it has read about all they hold, a
        // hundred kilobytes or more with the usual ones: until then it cannot be told from
        // one that reads nothing, and has the longer time.
        const bool full = socket->bytesToWrite() > 0 || BodyStream::isSending(socket);
        const qint64 idleSecs = full ? std::max(m_idleSecs, fullClientSecs) : m_idleSecs;
        // A head has its own deadline, which no byte that trickles in moves.
        if ((m_idleSecs > 0 && at - connection.lastActive >= idleSecs)
            || (connection.requestSince >= 0 && connection.reader.midHead()
                && at - connection.requestSince >= headSecs))
            idle.append(socket);
    }
    for (QTcpSocket *socket : idle) {
        release(m_connections[socket]);
        // A client that reads nothing would hold a graceful close open for ever.
        if (socket->bytesToWrite() > 0)
            socket->abort();
        else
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

bool HttpServer::decodesApart(const WireRequest &) const
{
    return false;
}

void HttpServer::prepare(WireRequest &) const { }

void HttpServer::refuse(QTcpSocket *socket, int status)
{
    closeWith(socket, refusal(status));
}

void HttpServer::closeWith(QTcpSocket *socket, const HttpResponse &response)
{
    release(m_connections[socket]);
    socket->skip(socket->bytesAvailable());
    socket->write(response.serialize(false));
    socket->disconnectFromHost();
}

bool HttpServer::waitsForClient(const QTcpSocket *socket)
{
    return socket->bytesToWrite() > maxUnsentBytes || BodyStream::isSending(socket);
}

bool HttpServer::charge(QTcpSocket *socket, Connection &connection)
{
    const qsizetype held = connection.reader.held() + connection.decoding;
    m_pendingBytes += held - connection.claim;
    connection.claim = held;
    if (m_pendingLimit <= 0)
        return true;
    if (held > m_pendingLimit || connection.reader.announced() > m_pendingLimit) {
        refuse(socket, 413);
        return false;
    }
    // Room is made by refusing the connections that hold the most, this one first among
    // equals: a slow or stalled body cannot keep out requests that hold less.
    while (m_pendingBytes > m_pendingLimit) {
        QTcpSocket *largest = socket;
        qsizetype most = connection.claim;
        for (const auto &[other, entry] : m_connections) {
            if (entry.claim > most) {
                largest = other;
                most = entry.claim;
            }
        }
        refuse(largest, 503);
        if (largest == socket)
            return false;
    }
    return true;
}

bool HttpServer::dispatch(QTcpSocket *socket, const WireRequest &request)
{
    if (request.tooManyFields) {
        refuse(socket, 413);
        return false;
    }
    handleRequest(request, socket);
    // Looked up anew: the handler may have dropped the connection.
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second.closing)
        return false;
    // The client ends the connection with this request: what it sent after is not read, and
    // the connection closes once the answer is out (a body being sent closes it as it ends).
    if (!request.persistent) {
        release(it->second);
        if (socket->state() == QAbstractSocket::ConnectedState && !BodyStream::isSending(socket))
            socket->disconnectFromHost();
        return false;
    }
    if (socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (waitsForClient(socket)) {
        track(socket, it->second);
        return false;
    }
    return true;
}

void HttpServer::decodeApart(QTcpSocket *socket, Connection &connection, WireRequest request)
{
    connection.decoding = request.body.size();
    connection.decode = ++m_decodes;
    charge(socket, connection);
    const quint64 decode = connection.decode;
    // The connection and the server outlive the decoding or drop its result: a closed
    // connection is forgotten, and the server waits for its decodings as it goes.
    m_decoders.start([this, socket, decode, raw = std::move(request)] {
        WireRequest request = WireRequest::decode(raw.method, raw.target, raw.headers, raw.body);
        request.persistent = raw.persistent;
        prepare(request);
        QMetaObject::invokeMethod(
            this,
            [this, socket, decode, request = std::move(request)] {
                decoded(socket, decode, request);
            },
            Qt::QueuedConnection);
    });
}

void HttpServer::decoded(QTcpSocket *socket, quint64 decode, const WireRequest &request)
{
    // The socket may be gone, and its address another's: the decoding's number tells.
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second.decode != decode || it->second.closing
        || it->second.decoding == 0)
        return;
    it->second.decoding = 0;
    if (!charge(socket, it->second))
        return;
    it->second.lastActive = now();
    if (dispatch(socket, request))
        readFrom(socket);
}

void HttpServer::readFrom(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second.closing) {
        // A refused connection on its way out: what it still sends is dropped unread.
        socket->skip(socket->bytesAvailable());
        return;
    }
    // Its next requests wait, unread, for the one being decoded, or for its turn.
    if (it->second.decoding > 0
        || std::find(m_waiting.begin(), m_waiting.end(), socket) != m_waiting.end())
        return;
    // Answers that wait for their client hold what it sends unread, in the system's buffers.
    if (waitsForClient(socket)) {
        track(socket, it->second);
        return;
    }
    // The reader takes in no more than readBytes ahead of what it has read: the rest waits
    // in the socket's buffer, and past it in the system's, so that a client that sends
    // requests faster than it takes their answers holds no more.
    const auto fill = [&] {
        const qint64 room = readBytes - it->second.reader.unread();
        if (room <= 0 || socket->bytesAvailable() <= 0)
            return false;
        it->second.lastActive = now();
        it->second.reader.append(socket->read(room));
        return true;
    };
    fill();
    for (int answered = 0;;) {
        RequestReader &reader = it->second.reader;
        const qsizetype examined = reader.examined();
        WireRequest request;
        const Take take = reader.takeUndecoded(request);
        m_examined += reader.examined() - examined;
        if (!charge(socket, it->second))
            return;
        if (take == Take::Incomplete) {
            if (fill())
                continue;
            // A line of chunk size or trailer as long as all that is taken in at once.
            if (reader.unread() >= readBytes)
                break;
            track(socket, it->second);
            return;
        }
        if (take == Take::Bad)
            break;
        // Bytes of the next request that came with this one start its own time.
        it->second.requestSince = -1;
        if (request.body.size() > decodeInPlaceBytes || decodesApart(request)) {
            decodeApart(socket, it->second, std::move(request));
            return;
        }
        WireRequest decoded
            = WireRequest::decode(request.method, request.target, request.headers, request.body);
        decoded.persistent = request.persistent;
        prepare(decoded);
        if (!dispatch(socket, decoded))
            return;
        it = m_connections.find(socket);
        if (++answered == turnRequests) {
            yieldTurn(socket);
            return;
        }
    }
    // A request this server cannot read: say so and drop the connection.
    closeWith(socket, HttpResponse::text("", "text/plain", 400));
}

void HttpServer::yieldTurn(QTcpSocket *socket)
{
    m_waiting.push_back(socket);
    // Called back after what the event loop has waiting, the other connections' bytes among
    // them.
    if (m_waiting.size() == 1)
        QMetaObject::invokeMethod(this, &HttpServer::takeTurns, Qt::QueuedConnection);
}

void HttpServer::takeTurns()
{
    std::deque<QTcpSocket *> turns;
    turns.swap(m_waiting);
    for (QTcpSocket *socket : turns) {
        // One closed by another's turn is gone.
        if (m_connections.count(socket) > 0)
            readFrom(socket);
    }
}

} // namespace wire
