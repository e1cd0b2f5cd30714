#pragma once

#include "network/wire/HttpResponse.h"
#include "network/wire/WireRequest.h"

#include <QHostAddress>
#include <QObject>
#include <QThreadPool>
#include <deque>
#include <functional>
#include <unordered_map>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace wire {

// What the front of a connection's bytes holds.
enum class Take { Incomplete, Request, Bad };

// Reads the requests of one connection as its bytes arrive. Where a request stands is kept
// between arrivals, so that each byte is read once however the bytes are split: a body of
// many small chunks sent in as many pieces costs what it costs sent at once.
class RequestReader
{
public:
    void append(const QByteArray &bytes);
    // Takes the next whole request into `request`. Incomplete: more bytes are needed;
    // Bad: the bytes are no request this server reads, and none will be taken after.
    Take take(WireRequest &request);
    // As take(), with the method, target, headers and body alone: the caller decodes them.
    Take takeUndecoded(WireRequest &request);
    // The bytes held: those not yet taken, the part of a body read so far included.
    qsizetype held() const { return m_buffer.size() - m_pos + m_body.size(); }
    // The body length the head being read announces; 0 before its head is whole, or when
    // it is sent in chunks.
    qsizetype announced() const;
    // The bytes gone through, every pass counted; a test shows with it that nothing is read
    // twice.
    qsizetype examined() const { return m_examined; }
    // The bytes held that are not yet read into a request or its body.
    qsizetype unread() const { return m_buffer.size() - m_pos; }
    // Whether bytes of a request not yet whole are held, and whether of its head.
    bool midRequest() const { return m_state != State::Head || m_buffer.size() > m_pos; }
    bool midHead() const { return m_state == State::Head && m_buffer.size() > m_pos; }

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, TrailerBlock, Bad };
    Take next(WireRequest &request, bool decode);
    // The end of the first `pattern` from the search point of the current step on, -1 when
    // it has not come yet; bytes searched once are not searched again.
    qsizetype find(const char *pattern, qsizetype patternSize);
    // Moves the body's bytes that have come from the buffer, up to `m_left`.
    void moveBody();
    Take fail();
    // Drops the bytes read, once they are half the buffer, so that dropping stays linear.
    void compact();

    QByteArray m_buffer;
    qsizetype m_pos = 0; // the first byte not read yet
    qsizetype m_searched = 0; // where the search of the current step goes on
    State m_state = State::Head;
    QByteArray m_method;
    QByteArray m_target;
    WireRequest::Headers m_headers;
    bool m_persistent = true;
    qsizetype m_length = 0;
    QByteArray m_body;
    qsizetype m_left = 0; // bytes of the body or chunk still to come
    qsizetype m_examined = 0;
};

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
    // and its connection dropped. A body of more than WireRequest::maxFields fields is
    // answered 413.
    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 256 * 1024 * 1024;
    // A request head must come whole within this time from the first byte of it the server
    // reads, however it trickles, as a production server bounds a client's header time; the
    // application sends its heads at once. While a connection is not read, its answers
    // waiting for the client, the head has no time running: it counts anew, from nothing,
    // once the server reads on.
    static constexpr qint64 headSecs = 20;
    // A connection whose answers not yet sent pass this, or that is sent a file, is not read
    // further until its client has taken them: a client that asks without reading holds one
    // file, the answers waiting (reading stops after the answer that crosses this, so one
    // answer more) and up to twice readBytes more of what it sent: readBytes in the socket's
    // read buffer and readBytes in the reader.
    static constexpr qint64 maxUnsentBytes = 256 * 1024;
    // What is taken off a connection at one time, and what waits unread on one that is not
    // read further.
    static constexpr qint64 readBytes = 256 * 1024;
    // The most requests of one connection answered in one turn. A connection that has more
    // waiting goes behind the others that have requests, so that a client that sends
    // thousands at once holds another's call for no more than a turn of its own.
    static constexpr int turnRequests = 16;

    // Connections open now, and the most open at one time since the last reset.
    int openConnections() const { return m_open; }
    int maxOpenConnections() const { return m_maxOpen; }
    void resetMaxOpenConnections() { m_maxOpen = openConnections(); }
    // The bytes the request readers of all connections have gone through.
    qsizetype examinedBytes() const { return m_examined; }

    // Limits that a server open to any local program turns on; none is on by default, so
    // that a test's server keeps whatever its test sends. A connection that has neither
    // sent nor been sent a byte for `secs` is closed, whatever answer still waits for it
    // (0: never). A byte counts as sent once the system takes it from the server. While an
    // answer waits for a client whose buffers are full, the client has fullClientSecs
    // instead, when that is longer: its system makes room for more only once it has read
    // about all they hold (up to 130 KB with the usual ones), so that a client that reads a
    // kilobyte a second is seen to read only every two minutes or so, while one that reads
    // nothing is closed after that time.
    void setIdleTimeout(qint64 secs);
    static constexpr qint64 fullClientSecs = 240;
    qint64 idleTimeout() const { return m_idleSecs; }
    // The bytes of unfinished requests held across all connections, each counted for what
    // has come of it (0: no bound beyond maxBodyBytes a request). A request that alone
    // would pass it, by what its head announces or by what it sent, is answered 413. When
    // bytes that come would take the total past it, the connections holding the most are
    // answered 503 until they fit, so that a request that holds little, as the
    // application's do, always has room. A refused connection is dropped.
    void setPendingBytesLimit(qsizetype bytes) { m_pendingLimit = bytes; }
    qsizetype pendingBytesLimit() const { return m_pendingLimit; }
    qsizetype pendingBytes() const { return m_pendingBytes; }
    // The clock of the idle timeout and of the head deadline, in seconds; tests move it.
    void setClock(std::function<qint64()> secs) { m_clock = std::move(secs); }
    // Closes the connections idle for the timeout and those whose head is past its
    // deadline; a timer calls it every second.
    void closeIdleConnections();
    // The time a head has to come whole: headSecs. Unlike the limits above it is on for
    // every server: no client these servers serve trickles its heads.
    qint64 headTimeout() const { return headSecs; }
    // The most connections open at once (0: no cap). By default it is what the descriptors
    // the process may open leave for them, each connection counted with a file it may be
    // sent, once the program's own files have room: a connection that comes while it is
    // full takes the place of the one that has waited longest for the rest of its request,
    // else of the one that has moved no byte for longest, silent or with its answer stalled,
    // as the answers of a client that asks for files and never reads them are. When every one
    // is being decoded or has an answer moving, it is refused with 503.
    void setMaxConnections(int connections) { m_maxConnections = connections; }
    // An answer of which its client has taken no byte for this long is stalled, and its
    // connection may make room for a new one; one that moved since is kept.
    static constexpr qint64 stalledSecs = 2;
    int maxConnections() const { return m_maxConnections; }
    // The cap above for a process that may open `descriptors` files.
    static int connectionCap(qint64 descriptors);

protected:
    // One decoded request and its connection. The answer is written to `socket`, which lives
    // until the client closes it; requests of one connection arrive in order. After a request
    // that is not `persistent` the server closes the connection once the answer is out, which
    // the answer says with "Connection: close".
    virtual void handleRequest(const WireRequest &request, QTcpSocket *socket) = 0;
    // The answer to a request refused for its size (413) or for the memory held (503).
    virtual HttpResponse refusal(int status) const;
    // Whether a request, its head and body not yet decoded, is decoded away from the event
    // loop whatever its size: one whose preparation costs far more than its bytes. None by
    // default: only bodies of more than readBytes are.
    virtual bool decodesApart(const WireRequest &request) const;
    // Work on a decoded request before handleRequest() is given it, done where the request
    // was decoded: on a worker thread for one decoded apart. It touches the request alone,
    // and sets `prepared` for handleRequest(). Nothing by default.
    virtual void prepare(WireRequest &request) const;
    // Waits for the requests being decoded apart: a subclass whose prepare() it overrides
    // calls it first as it is destroyed.
    void waitForDecodings() { m_decoders.waitForDone(); }

private:
    struct Connection
    {
        RequestReader reader;
        // What the reader is charged against the bound.
        qsizetype claim = 0;
        qint64 lastActive = 0;
        // When the first byte of the request not yet whole came, while it is read; -1 when
        // none is coming, or while the connection is not read.
        qint64 requestSince = -1;
        // Refused, closed, or answered its last request: what it still sends is dropped
        // unread.
        bool closing = false;
        // The body of the request being decoded apart, charged while it is; the connection
        // is not read meanwhile, so that its requests are answered in order.
        qsizetype decoding = 0;
        quint64 decode = 0; // which decoding, so that a late one of a closed connection is dropped
    };
    void accept();
    // Closes a connection to make room for a new one; false when every one is answered.
    bool makeRoom();
    // Notes when the request being read began, once the bytes that came are taken.
    void track(QTcpSocket *socket, Connection &connection);
    void startSweeping();
    void readFrom(QTcpSocket *socket);
    // Answers a decoded request; false when the connection is not to be read further now.
    bool dispatch(QTcpSocket *socket, const WireRequest &request);
    // Ends the turn of a connection that has requests left: it is read again once every
    // connection waiting before it has had a turn, and the event loop has served the rest.
    void yieldTurn(QTcpSocket *socket);
    void takeTurns();
    // Decodes a large request, or one decodesApart() names, away from the event loop, then
    // answers it and reads on.
    void decodeApart(QTcpSocket *socket, Connection &connection, WireRequest request);
    void decoded(QTcpSocket *socket, quint64 decode, const WireRequest &request);
    // Whether the answers of `socket` wait for their client: it is not read meanwhile.
    static bool waitsForClient(const QTcpSocket *socket);
    // Charges the connection for what its reader holds; false when it was refused.
    bool charge(QTcpSocket *socket, Connection &connection);
    void refuse(QTcpSocket *socket, int status);
    // Answers `status` and closes the connection once the answer is out.
    void closeWith(QTcpSocket *socket, const HttpResponse &response);
    // Forgets a connection's unread bytes; what it sends later is dropped.
    void release(Connection &connection);
    qint64 now() const;

    QTcpServer *m_server = nullptr;
    // Node-based, so that a connection refused while another is read leaves the other's
    // place as it was.
    std::unordered_map<QTcpSocket *, Connection> m_connections;
    // The connections whose turn ended with requests left, in the order they yielded; one
    // that waits here is read only in its turn.
    std::deque<QTcpSocket *> m_waiting;
    int m_open = 0;
    int m_maxOpen = 0;
    qint64 m_idleSecs = 0;
    int m_maxConnections = 0;
    qsizetype m_pendingLimit = 0;
    qsizetype m_pendingBytes = 0;
    qsizetype m_examined = 0;
    std::function<qint64()> m_clock;
    QTimer *m_idleTimer = nullptr;
    quint64 m_decodes = 0;
    // Last, so that it is destroyed first: its decodings end before the rest goes.
    QThreadPool m_decoders;
};

} // namespace wire
