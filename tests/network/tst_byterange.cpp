#include "AllocationMeter.h"
#include "LoopbackServer.h"
#include "ManagerCall.h"
#include "TestHome.h"

#include "common/QDV.h"

#include "httpserver/HttpServer.h"
#include "network/wire/ByteRange.h"
#include "network/wire/HttpResponse.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <functional>
#include <limits>

#include <cerrno>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::LoopbackServer;

namespace {

// What came back on one connection: the head, the body bytes, and whether the server closed.
struct Raw
{
    QByteArray head;
    QByteArray body;
    bool closed = false;

    int status() const { return head.mid(9, 3).toInt(); }
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// The path of the request sent after a reply on the same connection, and the reply's exact
// bytes: what came before them belongs to the reply under test, so bytes a server sent past
// that reply's end show in its body, and none can still be on the way.
const QString kSentinel = QStringLiteral("sentinel");
QByteArray sentinelReply()
{
    return wire::HttpResponse::text("end", "text/plain").serialize();
}

// One GET on a bare socket, driven by the event loop (the server runs on this thread): read
// until `bodyBytes` of body have come, then until the server closes when `closes` is set;
// else until the server answered a second request on the same connection.
Raw get(quint16 port, const QByteArray &path, const QByteArray &range, qint64 bodyBytes,
        bool closes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                         testsupport::kWorkWaitMs))
        return {};
    QByteArray request = "GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!range.isEmpty())
        request += "Range: " + range + "\r\n";
    socket.write(request + "\r\n");
    QByteArray all;
    auto bodySize = [&] {
        const qsizetype end = all.indexOf("\r\n\r\n");
        return end < 0 ? -1 : all.size() - end - 4;
    };
    // A closed connection has delivered all it will: its bytes came before the close.
    auto readUntil = [&](const std::function<bool()> &done) {
        (void)QTest::qWaitFor(
            [&] {
                all += socket.readAll();
                return done() || socket.state() != QAbstractSocket::ConnectedState;
            },
            testsupport::kWorkWaitMs);
        all += socket.readAll();
    };
    if (!closes) {
        readUntil([&] { return bodySize() >= bodyBytes; });
        if (socket.state() == QAbstractSocket::ConnectedState) {
            socket.write("GET /" + kSentinel.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            readUntil([&] { return all.endsWith(sentinelReply()); });
            if (all.endsWith(sentinelReply()))
                all.chop(sentinelReply().size());
        }
    } else {
        readUntil([] { return false; });
    }
    Raw raw;
    raw.closed = socket.state() != QAbstractSocket::ConnectedState;
    const qsizetype end = all.indexOf("\r\n\r\n");
    raw.head = all.left(end);
    raw.body = end < 0 ? QByteArray() : all.mid(end + 4);
    return raw;
}

// One request written as given on an open connection; its answer, once whole or closed.
Raw exchange(QTcpSocket &socket, const QByteArray &request)
{
    socket.write(request);
    QByteArray all;
    Raw raw;
    const auto whole = [&] {
        all += socket.readAll();
        const qsizetype end = all.indexOf("\r\n\r\n");
        raw.head = all.left(end);
        raw.body = end < 0 ? QByteArray() : all.mid(end + 4);
        return end >= 0 && raw.body.size() >= raw.header("Content-Length").toLongLong();
    };
    (void)QTest::qWaitFor(
        [&] { return whole() || socket.state() != QAbstractSocket::ConnectedState; },
        testsupport::kWorkWaitMs);
    whole();
    raw.closed = socket.state() != QAbstractSocket::ConnectedState;
    return raw;
}

bool connectTo(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(testsupport::kWorkWaitMs);
}

// A bare client socket connected to `port`, or -1: it keeps no read-ahead of its own, so
// what it has not read waits in the system's buffers, as the usual ones are, or as small as
// `receiveBuffer` when it is given.
int rawClient(quint16 port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

} // namespace

class TestByteRange : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoopbackServer> m_server;
    QTemporaryDir m_dir;

    // Serves a file larger than what the loopback's buffers hold between the two ends (a send
    // buffer grows to 4 MB), yet small enough to be read in time on a loaded machine; returns
    // its bytes, none if it could not be written.
    QByteArray serveLarge(const QString &name)
    {
        const QByteArray large = pattern(12 * 1024 * 1024);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(large) != large.size())
            return {};
        file.close();
        m_server->setReply(name, LoopbackServer::fileReply(path));
        return large;
    }
    // The feed answered by a server on the test's clock that holds at most three connections,
    // none open yet.
    bool serveFeedFromAServerOfThree()
    {
        m_server->setReply("HomePage/Information/",
                           LoopbackServer::envelope(9002, {}, QVariantList {}));
        m_server->setClock([this] { return m_clock; });
        m_server->setMaxConnections(3);
        m_server->resetMaxOpenConnections();
        return m_server->openConnections() == 0;
    }
    // Whether the system takes no more of the answer going out on a server's `end` until its
    // client reads: the end has no room to write, its client's window is shut, and nothing it
    // sent waits for a reply that could make room.
    static bool answerStalled(QTcpSocket *end)
    {
        const int fd = int(end->socketDescriptor());
        pollfd writable {fd, POLLOUT, 0};
        tcp_info info {};
        socklen_t size = sizeof info;
        return end->bytesToWrite() > 0 && ::poll(&writable, 1, 0) == 0
            && ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_unacked == 0
            && info.tcpi_snd_wnd == 0;
    }

    // The server's end of a bare client's connection.
    QTcpSocket *serverEnd(int client) const
    {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        if (::getsockname(client, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return nullptr;
        for (QTcpSocket *end : m_server->findChildren<QTcpSocket *>()) {
            if (end->peerPort() == ntohs(address.sin_port))
                return end;
        }
        return nullptr;
    }
    QString m_file;
    QByteArray m_bytes;
    // The server's clock while a test moves it, and its cap as it starts.
    qint64 m_clock = 1000;
    int m_maxConnections = 0;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<LoopbackServer>();
        m_maxConnections = m_server->maxConnections();
        testsupport::useFreshHome(m_server->baseUrl());
        m_server->setReply(kSentinel, LoopbackServer::raw("end", "text/plain"));
        // Larger than what the server queues on a connection, so streaming is exercised.
        m_bytes = pattern(1536 * 1024 + 17);
        m_file = m_dir.filePath("clip.mp4");
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_bytes);
    }

    // Back to the server's own clock and limits after a test that moved them.
    // Every connection closed, the application's kept ones among them.
    void cleanup()
    {
        m_server->setMaxConnections(m_maxConnections);
        m_server->setClock([] { return std::numeric_limits<qint64>::max() / 2; });
        m_server->setIdleTimeout(1);
        m_server->closeIdleConnections();
        m_server->setIdleTimeout(0);
        m_server->setClock({});
        QTRY_COMPARE(m_server->openConnections(), 0);
    }

    void ranges_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("length");
        QTest::newRow("none") << QByteArray() << 200 << 0ll << 1000ll;
        QTest::newRow("open end") << QByteArray("bytes=100-") << 206 << 100ll << 900ll;
        QTest::newRow("from zero") << QByteArray("bytes=0-") << 206 << 0ll << 1000ll;
        QTest::newRow("closed") << QByteArray("bytes=10-19") << 206 << 10ll << 10ll;
        QTest::newRow("end past size") << QByteArray("bytes=990-5000") << 206 << 990ll << 10ll;
        QTest::newRow("suffix") << QByteArray("bytes=-10") << 206 << 990ll << 10ll;
        QTest::newRow("suffix larger") << QByteArray("bytes=-5000") << 206 << 0ll << 1000ll;
        QTest::newRow("at size") << QByteArray("bytes=1000-") << 416 << 0ll << 0ll;
        QTest::newRow("past size") << QByteArray("bytes=4000-") << 416 << 0ll << 0ll;
        QTest::newRow("backwards") << QByteArray("bytes=20-10") << 416 << 0ll << 0ll;
        QTest::newRow("empty suffix") << QByteArray("bytes=-0") << 416 << 0ll << 0ll;
        QTest::newRow("other unit") << QByteArray("items=1-2") << 200 << 0ll << 1000ll;
        QTest::newRow("not digits") << QByteArray("bytes=a-") << 200 << 0ll << 1000ll;
        QTest::newRow("negative") << QByteArray("bytes=-") << 200 << 0ll << 1000ll;
        QTest::newRow("several") << QByteArray("bytes=0-1,5-6") << 200 << 0ll << 1000ll;
        QTest::newRow("overflow") << QByteArray("bytes=99999999999999999999-") << 200 << 0ll
                                  << 1000ll;
    }
    void ranges()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        const wire::ByteRange r = wire::ByteRange::of(header, 1000);
        QCOMPARE(r.status, status);
        QCOMPARE(r.total, 1000);
        if (status != 416) {
            QTEST(r.from, "from");
            QTEST(r.length, "length");
        }
        wire::HttpResponse response;
        r.applyTo(response);
        QCOMPARE(response.status, status);
        if (status == 206) {
            QCOMPARE(response.header("Content-Range"),
                     QByteArray("bytes %1-%2/1000")
                         .replace("%1", QByteArray::number(r.from))
                         .replace("%2", QByteArray::number(r.from + r.length - 1)));
        } else if (status == 416) {
            QCOMPARE(response.header("Content-Range"), QByteArray("bytes */1000"));
        } else {
            QVERIFY(response.header("Content-Range").isEmpty());
        }
    }

    // The loopback server streams a file with the range routine and misbehaves on request.
    void servedBodies_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<bool>("hasLength");
        QTest::addColumn<bool>("closed");
        const qint64 n = 1536 * 1024 + 17;
        QTest::newRow("whole") << "file" << QByteArray() << 200 << 0ll << n << true << false;
        QTest::newRow("206") << "file" << QByteArray("bytes=1000-") << 206 << 1000ll << n - 1000
                             << true << false;
        QTest::newRow("416") << "file" << QByteArray("bytes=99999999-") << 416 << 0ll << 0ll << true
                             << false;
        QTest::newRow("ignore range")
            << "ignore" << QByteArray("bytes=1000-") << 200 << 0ll << n << true << false;
        QTest::newRow("no length") << "nolength" << QByteArray("bytes=1000-") << 206 << 1000ll
                                   << n - 1000 << false << true;
        QTest::newRow("stall") << "stall" << QByteArray() << 200 << 0ll << 300000ll << true
                               << false;
        QTest::newRow("cut") << "cut" << QByteArray("bytes=10-") << 206 << 10ll << 300000ll << true
                             << true;
        QTest::newRow("memory body cut")
            << "memcut" << QByteArray() << 200 << 0ll << 5ll << true << true;
    }
    void servedBodies()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, from);
        QFETCH(qint64, bodyBytes);
        QFETCH(bool, hasLength);
        QFETCH(bool, closed);
        LoopbackServer::Reply reply = LoopbackServer::fileReply(m_file);
        reply.ignoreRange = mode == "ignore";
        reply.noContentLength = mode == "nolength";
        if (mode == "stall")
            reply.stallAfter = 300000;
        if (mode == "cut")
            reply.cutAfter = 300000;
        if (mode == "memcut") {
            reply = LoopbackServer::raw("0123456789", "text/plain");
            reply.cutAfter = 5;
        }
        m_server->setReply("clip.mp4", reply);
        const Raw raw = get(m_server->port(), "clip.mp4", range, bodyBytes, closed);
        QCOMPARE(raw.status(), status);
        QCOMPARE(raw.body.size(), bodyBytes);
        if (mode == "memcut")
            QCOMPARE(raw.body, QByteArray("01234"));
        else
            QCOMPARE(raw.body, m_bytes.mid(from, bodyBytes));
        QCOMPARE(!raw.header("Content-Length").isEmpty(), hasLength);
        QCOMPARE(raw.closed, closed);
        if (status == 206)
            QVERIFY(raw.header("Content-Range").startsWith("bytes " + QByteArray::number(from)));
    }

    // The servers' request reader on bytes as any local program may send them: requests in a
    // row, chunked bodies, and sizes that no body may have.
    void readsRequests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("bad");
        const QByteArray chunked = "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("two in a row")
            << QByteArray("GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n") << 2 << false;
        QTest::newRow("unfinished head") << QByteArray("GET /a HTTP/1.1\r\nHost") << 0 << false;
        QTest::newRow("chunked") << chunked + "1\r\na\r\n0\r\n\r\n" << 1 << false;
        QTest::newRow("chunk past the body limit") << chunked + "10000001\r\n" << 0 << true;
        // The largest size after a first chunk overflowed the sum of the two.
        QTest::newRow("largest chunk after a chunk") << chunked + "1\r\na\r\n7fffffffffffffff\r\n"
                                                     << 0 << true;
        QTest::newRow("negative length")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 0 << true;
        // Lengths at the top of the range: no sum over them may overflow.
        QTest::newRow("largest length")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 9223372036854775807\r\n\r\n") << 0
            << true;
        QTest::newRow("length below the largest")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 9223372036854775806\r\n\r\n") << 0
            << true;
        QTest::newRow("length past the body limit")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 268435457\r\n\r\n") << 0 << true;
    }

    void readsRequests()
    {
        QFETCH(QByteArray, bytes);
        wire::RequestReader reader;
        reader.append(bytes);
        int taken = 0;
        wire::Take take;
        for (;;) {
            wire::WireRequest request;
            take = reader.take(request);
            if (take != wire::Take::Request)
                break;
            ++taken;
        }
        QTEST(taken, "requests");
        QTEST(take == wire::Take::Bad, "bad");
    }

    // A body of many small chunks that come one at a time is read as it comes, not again
    // from its start at every piece: the server goes through each byte about once.
    void readsAChunkedBodyOnce()
    {
        m_server->setReply("upload", LoopbackServer::raw("taken", "text/plain"));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(testsupport::kWorkWaitMs));
        const qsizetype before = m_server->examinedBytes();
        QByteArray sent = "POST /upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
        socket.write(sent);
        QByteArray body;
        for (int i = 0; i < 200; ++i) {
            body += char('a' + i % 26);
            const QByteArray chunk = "1\r\n" + body.right(1) + "\r\n";
            socket.write(chunk);
            sent += chunk;
            // Each piece is read before the next one goes: the body so far is held.
            QVERIFY(QTest::qWaitFor([&] { return m_server->pendingBytes() == body.size(); },
                                    testsupport::kWorkWaitMs));
        }
        socket.write("0\r\n\r\n");
        QByteArray reply;
        QVERIFY(QTest::qWaitFor(
            [&] {
                reply += socket.readAll();
                return reply.endsWith("taken");
            },
            testsupport::kWorkWaitMs));
        QVERIFY(reply.startsWith("HTTP/1.1 200"));
        QCOMPARE(m_server->last().body, body);
        QVERIFY2(m_server->examinedBytes() - before <= 2 * (sent.size() + 5),
                 QByteArray::number(m_server->examinedBytes() - before).constData());
    }

    void manyFieldsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("fields"); // form fields and files read
        QTest::addColumn<int>("params"); // values read from `data`
        // Refused only once its `data` is parsed: its commas alone do not pass the bound.
        QTest::addColumn<bool>("parsed");
        const int most = int(wire::WireRequest::maxFields);
        const QByteArray form = "application/x-www-form-urlencoded";
        QTest::newRow("form at the bound")
            << form << QByteArray("a&").repeated(most) << 200 << most << 0 << false;
        QTest::newRow("form past the bound")
            << form << QByteArray("a&").repeated(most + 1) << 413 << 0 << 0 << false;
        // Empty pairs cost nothing and are no fields.
        QTest::newRow("empty pairs")
            << form << QByteArray(200000, '&') + "a=1" << 200 << 1 << 0 << false;
        // One large field is one field.
        QTest::newRow("one large field")
            << form << "a=" + QByteArray(4 * 1024 * 1024, 'x') << 200 << 1 << 0 << false;
        const QByteArray part = "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nx\r\n";
        const QByteArray multipart = "multipart/form-data; boundary=b";
        QTest::newRow("multipart at the bound")
            << multipart << part.repeated(most - 1) + "--b--\r\n"
            << 200 << most - 1 << 0 << false;
        // The closing delimiter opens no part.
        QTest::newRow("multipart of the bound's parts")
            << multipart << part.repeated(most) + "--b--\r\n"
            << 200 << most << 0 << false;
        QTest::newRow("multipart past the bound")
            << multipart << part.repeated(most + 1) + "--b--\r\n"
            << 413 << 0 << 0 << false;
        const auto data = [](const QString &json) {
            return "data=" + QUrl::toPercentEncoding(QDV::jiami(json));
        };
        QStringList members;
        for (int i = 0; i <= most; ++i)
            members << QString("\"k%1\":%1").arg(i);
        const QString last = members.takeLast();
        QTest::newRow("data at the bound")
            << form << data('{' + members.join(',') + '}') << 200 << 1 << most << false;
        QTest::newRow("data past the bound")
            << form << data('{' + members.join(',') + ',' + last + '}') << 413 << 0 << 0 << false;
        // Values at any depth count: one member holding many is many.
        const QString many = QString("0,").repeated(most).chopped(1);
        QTest::newRow("data nested past the bound")
            << form << data("{\"a\":[" + many + "]}") << 413 << 0 << 0 << true;
        // `data` is found wherever a field of that name is: after other fields, under an
        // escaped name, or as a part.
        const QString atBound = '{' + members.join(',') + '}';
        const QString pastBound = '{' + members.join(',') + ',' + last + '}';
        QTest::newRow("data after a field at the bound")
            << form << "a=1&" + data(atBound) << 200 << 2 << most << false;
        QTest::newRow("data after a field past the bound")
            << form << "a=1&" + data(pastBound) << 413 << 0 << 0 << false;
        QTest::newRow("data of an escaped name past the bound")
            << form << "%64%61ta" + data(pastBound).mid(4) << 413 << 0 << 0 << false;
        const auto dataPart = [](const QString &json) {
            return "--b\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n"
                + QDV::jiami(json).toLatin1() + "\r\n--b--\r\n";
        };
        QTest::newRow("data part at the bound")
            << multipart << dataPart(atBound) << 200 << 1 << most << false;
        QTest::newRow("data part past the bound")
            << multipart << dataPart(pastBound) << 413 << 0 << 0 << false;
    }

    // Each field of a body costs the server far more than its bytes: a body of many tiny
    // fields is refused with 413 before any of them is made, and the connection dropped, while
    // forms of as many fields as the bound, or of large ones, are read whole. A refused body
    // costs no more than about one copy of itself: its `data` is counted in its own bytes
    // before any field's text is made or any value parsed.
    void manyFieldsAreRefused()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, parsed);
        if (status != 200) {
            QVERIFY(testsupport::AllocationMeter::watching());
            testsupport::AllocationMeter meter;
            const wire::WireRequest r
                = wire::WireRequest::decode("POST", "/form", {{"Content-Type", type}}, body);
            QVERIFY(r.tooManyFields);
            // A parse holds the values up to the bound, each a few machine words.
            const qsizetype parse = parsed ? 32 * wire::WireRequest::maxFields : 0;
            QVERIFY2(
                meter.peak() <= body.size() + body.size() / 4 + parse + 4096,
                qPrintable(
                    QString("%1 bytes held for a body of %2").arg(meter.peak()).arg(body.size())));
        }
        m_server->setReply("form", LoopbackServer::raw("taken", "text/plain"));
        m_server->clearRequests();
        QTcpSocket socket;
        QVERIFY(connectTo(socket, m_server->port()));
        const Raw raw = exchange(socket,
                                 "POST /form HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type
                                     + "\r\nContent-Length: " + QByteArray::number(body.size())
                                     + "\r\n\r\n" + body);
        QCOMPARE(raw.status(), status);
        if (status != 200) {
            QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
            QCOMPARE(m_server->count(), 0);
            return;
        }
        QCOMPARE(m_server->count(), 1);
        const wire::WireRequest r = m_server->last();
        QCOMPARE(r.body, body);
        QVERIFY(!r.tooManyFields);
        QTEST(int(r.fields.size() + r.files.size()), "fields");
        QTEST(int(r.params.size()), "params");
        if (r.params.size() > 0)
            QCOMPARE(r.params.value("k999").toInt(), 999);
    }

    void oneLargeValueCostsASmallMultiple_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("value"); // the large value, when `data` is an object
        // Large enough that what a decoding holds is the value's copies, not its own few
        // hundred bytes.
        const QString ascii = QString("v").repeated(2 * 1024 * 1024);
        const QString wide = QString::fromUtf8("视").repeated(700 * 1024);
        const QByteArray form = "application/x-www-form-urlencoded";
        const QByteArray multipart = "multipart/form-data; boundary=b";
        QTest::newRow("form, an object of one text")
            << form << "{\"user_id\":\"7\",\"content\":\"" + ascii + "\"}" << ascii;
        QTest::newRow("form, an object of one text past ASCII")
            << form << "{\"user_id\":\"7\",\"content\":\"" + wide + "\"}" << wide;
        QTest::newRow("form, one text alone") << form << '"' + ascii + '"' << QString();
        QTest::newRow("multipart, an object of one text")
            << multipart << "{\"user_id\":\"7\",\"content\":\"" + ascii + "\"}" << ascii;
    }

    // A body of one large `data` value is read holding a small multiple of its bytes: its
    // text is unscrambled where it lies, its parameters are made once, and the field it came
    // in is not made into a text again beside them.
    void oneLargeValueCostsASmallMultiple()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, json);
        QFETCH(QString, value);
        const QByteArray payload = QDV::jiami(json).toLatin1();
        const QByteArray body = type.startsWith("multipart/")
            ? "--b\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n" + payload
                + "\r\n--b--\r\n"
            : "data=" + QUrl::toPercentEncoding(QString::fromLatin1(payload));
        QVERIFY(testsupport::AllocationMeter::watching());
        testsupport::AllocationMeter meter;
        wire::WireRequest r
            = wire::WireRequest::decode("POST", "/form", {{"Content-Type", type}}, body);
        // What decoding held at most, and what the request keeps.
        const qint64 peak = meter.peak();
        const qint64 kept = meter.held();
        QVERIFY2(peak <= 3 * body.size() && kept <= 2 * body.size(),
                 qPrintable(QString("%1 bytes at most and %2 kept for a body of %3")
                                .arg(peak)
                                .arg(kept)
                                .arg(body.size())));
        QVERIFY(!r.tooManyFields);
        QCOMPARE(r.data, json.toUtf8());
        QCOMPARE(r.dataIsObject, !value.isEmpty());
        QCOMPARE(r.params.value("content").toString(), value);
        QCOMPARE(r.fields, (QList<QPair<QString, QString>> {{"data", QString()}}));
    }

    void multipartIsReadAsItsGrammarHasIt_data()
    {
        QTest::addColumn<QByteArray>("boundary");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("malformed");
        // A part of `lines` header lines; its field "f" holds "v".
        const auto part = [](const QByteArray &boundary, int lines) {
            QByteArray head = "Content-Disposition: form-data; name=\"f\"\r\n";
            head += QByteArray("X-Pad: p\r\n").repeated(lines - 1);
            return "--" + boundary + "\r\n" + head + "\r\nv\r\n--" + boundary + "--\r\n";
        };
        const QByteArray longest(70, 'b');
        QTest::newRow("boundary of the longest length")
            << longest << part(longest, 1) << 1 << false;
        // Past it each delimiter would cost its length at every byte of the body.
        const QByteArray tooLong(71, 'b');
        QTest::newRow("boundary past the longest length")
            << tooLong << part(tooLong, 1) << 0 << true;
        QTest::newRow("boundary of the grammar's other characters")
            << QByteArray("'()+_,-./:=? x") << part("'()+_,-./:=? x", 1) << 1 << false;
        QTest::newRow("boundary with a character out of the grammar")
            << QByteArray("a*b") << part("a*b", 1) << 0 << true;
        const int most = int(wire::WireRequest::maxPartHeadLines);
        QTest::newRow("part head of the most lines")
            << QByteArray("b") << part("b", most) << 1 << false;
        QTest::newRow("part head past the most lines")
            << QByteArray("b") << part("b", most + 1) << 0 << true;
        // Bare line feeds end no header line: many of them are one line.
        QTest::newRow("part head of many line feeds")
            << QByteArray("b")
            << "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n"
                + QByteArray("a\n").repeated(100000) + "\r\n\r\nv\r\n--b--"
            << 1 << false;
    }

    // A multipart body is read as its grammar has it, within bounds that keep its reading
    // linear in its bytes: a boundary the grammar allows, and parts of a few header lines.
    // A body out of them is not read past the fault.
    void multipartIsReadAsItsGrammarHasIt()
    {
        QFETCH(QByteArray, boundary);
        QFETCH(QByteArray, body);
        const wire::WireRequest r = wire::WireRequest::decode(
            "POST", "/form",
            {{"Content-Type", "multipart/form-data; boundary=\"" + boundary + '"'}}, body);
        QTEST(r.malformedBody, "malformed");
        QTEST(int(r.fields.size()), "fields");
        if (!r.fields.isEmpty())
            QCOMPARE(r.field("f"), QString("v"));
    }

    // A head must come whole within its time from its first byte: one that trickles a byte
    // at a time, each well within the idle time, is closed once that time has passed, while a
    // body that trickles after a whole head is the idle time's to judge.
    void tricklingHeadIsClosedAtItsDeadline()
    {
        QCOMPARE(m_server->headTimeout(), wire::HttpServer::headSecs);
        m_server->setReply("slow", LoopbackServer::raw("taken", "text/plain"));
        m_server->setClock([this] { return m_clock; });
        m_server->setIdleTimeout(wire::HttpServer::headSecs);
        QTcpSocket head;
        QTcpSocket body;
        QVERIFY(connectTo(head, m_server->port()));
        QVERIFY(connectTo(body, m_server->port()));
        const QByteArray bodyBytes(wire::HttpServer::headSecs + 10, 'b');
        body.write("POST /slow HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                   + QByteArray::number(bodyBytes.size()) + "\r\n\r\n");
        const QByteArray trickled = "GET /slow HTTP/1.1\r\nX-A: " + QByteArray(100, 'a');
        qsizetype sent = 0;
        // A byte of each a second, each read before the clock moves on.
        const auto step = [&] {
            head.write(trickled.mid(sent, 1));
            body.write(bodyBytes.mid(sent, 1));
            ++sent;
            return QTest::qWaitFor([&] { return m_server->pendingBytes() == 2 * sent; },
                                   testsupport::kWorkWaitMs);
        };
        QVERIFY(step());
        for (qint64 second = 1; second < wire::HttpServer::headSecs; ++second) {
            m_clock += 1;
            QVERIFY(step());
            m_server->closeIdleConnections();
            QCOMPARE(head.state(), QAbstractSocket::ConnectedState);
        }
        m_clock += 1;
        m_server->closeIdleConnections();
        QTRY_COMPARE(head.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(body.state(), QAbstractSocket::ConnectedState);
        const Raw answer = exchange(body, bodyBytes.mid(sent));
        QCOMPARE(answer.status(), 200);
        QCOMPARE(m_server->last().body, bodyBytes);
    }

    // With its connections at the cap, the server makes room for a new one by closing the
    // connection whose request has waited longest for the rest of it: heads that trickle,
    // however many, cannot keep the application's calls out.
    void fullServerClosesTheOldestTrickler()
    {
        rlimit files {};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &files), 0);
        QCOMPARE(m_server->maxConnections(),
                 wire::HttpServer::connectionCap(qint64(files.rlim_cur)));
        // The usual limit leaves room for the program's own files, and for a file each
        // connection may be sent.
        QVERIFY(2 * wire::HttpServer::connectionCap(1024) <= 1024 - 32);

        // The application's call comes on a new connection: cleanup() closed the one it kept.
        QVERIFY(serveFeedFromAServerOfThree());
        std::array<QTcpSocket, 3> tricklers;
        for (QTcpSocket &trickler : tricklers) {
            QVERIFY(connectTo(trickler, m_server->port()));
            const qsizetype before = m_server->pendingBytes();
            trickler.write("GET / HTTP/1.1\r\nX-A: ");
            QTRY_VERIFY(m_server->pendingBytes() > before);
            m_clock += 1;
        }
        QCOMPARE(m_server->openConnections(), 3);

        const testsupport::ManagerReply feed
            = testsupport::getCall(&QDVNetworkManager::V5Index, "user_id=0&page=1");
        QVERIFY(feed.success);
        QTRY_COMPARE(tricklers[0].state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(tricklers[1].state(), QAbstractSocket::ConnectedState);
        QCOMPARE(tricklers[2].state(), QAbstractSocket::ConnectedState);
        QCOMPARE(m_server->maxOpenConnections(), 3);
    }

    // When every connection at the cap is being answered, its answer moving, a new one is
    // refused with 503 and what goes out on the others goes on whole.
    void fullServerOfAnswersRefusesNewcomers()
    {
        const QByteArray large = serveLarge("large.mp4");
        QVERIFY(!large.isEmpty());
        // No time passes: the answer has moved within the time a stalled one has.
        m_server->setClock([this] { return m_clock; });
        m_server->setMaxConnections(1);
        QTcpSocket reader;
        reader.setReadBufferSize(16 * 1024);
        QVERIFY(connectTo(reader, m_server->port()));
        reader.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
        reader.write("GET /large.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY(reader.bytesAvailable() > 0);

        QTcpSocket late;
        QVERIFY(connectTo(late, m_server->port()));
        const Raw refused = exchange(late, "GET /large.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(refused.status(), 503);
        QTRY_COMPARE(late.state(), QAbstractSocket::UnconnectedState);

        QByteArray all;
        reader.setReadBufferSize(0);
        (void)testsupport::waitWhileItGoesOn(
            [&] {
                all += reader.readAll();
                return all.size() >= large.size()
                    || reader.state() != QAbstractSocket::ConnectedState;
            },
            [&] { return all.size(); });
        QVERIFY(all.startsWith("HTTP/1.1 200"));
        QVERIFY(all.endsWith(large));
    }

    // Clients that ask for a file and never read it fill the server's places with answers
    // that do not move: a new connection takes the place of the one whose answer has stalled
    // longest, not of one that has just come, and the application's calls are answered.
    void fullServerClosesTheLongestStalledAnswer()
    {
        const QByteArray large = serveLarge("stalled.mp4");
        QVERIFY(!large.isEmpty());
        QVERIFY(serveFeedFromAServerOfThree());
        // The smallest buffers at both ends, which fill at once and grow no more.
        const int buffer = 1;
        std::array<int, 2> stalled {rawClient(m_server->port(), buffer),
                                    rawClient(m_server->port(), buffer)};
        const auto closeAll = qScopeGuard([&] {
            for (const int client : stalled)
                ::close(client);
        });
        // The clock of each one's last byte taken, as the server's end sees it.
        std::array<qint64, 2> tookAt {};
        std::array<QPointer<QTcpSocket>, 2> ends;
        const QByteArray get = "GET /stalled.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (int i = 0; i < 2; ++i) {
            QVERIFY(stalled[i] >= 0);
            QTRY_VERIFY((ends[i] = serverEnd(stalled[i])));
            ends[i]->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, buffer);
            tookAt[i] = m_clock;
            connect(ends[i], &QTcpSocket::bytesWritten, this, [&, i] { tookAt[i] = m_clock; });
            QCOMPARE(::send(stalled[i], get.constData(), size_t(get.size()), 0),
                     ssize_t(get.size()));
            QTRY_VERIFY(answerStalled(ends[i]));
            m_clock += 10;
        }
        QCOMPARE(m_server->openConnections(), 2);
        m_clock += wire::HttpServer::stalledSecs;
        // One that has just come and sent nothing yet, as a call whose request is not read yet.
        const int fresh = rawClient(m_server->port());
        const auto closeFresh = qScopeGuard([&] { ::close(fresh); });
        QTRY_COMPARE(m_server->openConnections(), 3);
        QPointer<QTcpSocket> freshEnd = serverEnd(fresh);
        QVERIFY(freshEnd);

        const testsupport::ManagerReply feed
            = testsupport::getCall(&QDVNetworkManager::V5Index, "user_id=0&page=1");
        QVERIFY(feed.success);
        // The one stalled longest made room; the other keeps its answer.
        QVERIFY(tookAt[0] < tookAt[1]);
        QTRY_VERIFY(!ends[0] || ends[0]->state() != QAbstractSocket::ConnectedState);
        QVERIFY(ends[1] && freshEnd);
        QCOMPARE(ends[1]->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(freshEnd->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(m_server->maxOpenConnections(), 3);
    }

    // A client that takes a large answer a kilobyte a second keeps its connection, though its
    // system, its buffers full, makes room only in steps several idle times apart; a client
    // that takes nothing is
    // kept past the idle time, as it may be such a reader, and closed once the time a full
    // client has is past.
    void slowReaderKeepsItsAnswer()
    {
        const QByteArray large = serveLarge("slow.mp4");
        QVERIFY(!large.isEmpty());
        m_server->setClock([this] { return m_clock; });
        const qint64 idle = 30;
        m_server->setIdleTimeout(idle);
        const qint64 full = wire::HttpServer::fullClientSecs;
        QVERIFY(full > 2 * idle);

        const int reader = rawClient(m_server->port());
        const int silent = rawClient(m_server->port());
        QVERIFY(reader >= 0 && silent >= 0);
        const auto closeBoth = qScopeGuard([&] {
            ::close(reader);
            ::close(silent);
        });
        QTRY_COMPARE(m_server->openConnections(), 2);
        sockaddr_in address {};
        socklen_t length = sizeof address;
        QCOMPARE(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
        QTcpSocket *silentEnd = nullptr;
        for (QTcpSocket *end : m_server->findChildren<QTcpSocket *>()) {
            if (end->peerPort() == ntohs(address.sin_port))
                silentEnd = end;
        }
        QVERIFY(silentEnd);
        const QByteArray get = "GET /slow.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (const int client : {reader, silent})
            QCOMPARE(::send(client, get.constData(), size_t(get.size()), 0), ssize_t(get.size()));
        // The silent one's buffers are full: the system takes no more of its answer for now.
        QTRY_VERIFY(silentEnd->bytesToWrite() > 0);
        // Now and then its system packs what it holds and takes a little more: the time
        // counts from then.
        qint64 silentTook = m_clock;
        connect(silentEnd, &QTcpSocket::bytesWritten, this, [&] { silentTook = m_clock; });

        QByteArray taken;
        const qint64 start = m_clock;
        for (qint64 second = 1; m_clock < start + 2 * full || m_clock < silentTook + full;
             ++second) {
            QVERIFY(second <= 4 * full);
            // A kilobyte a second, which comes at once from what waits in the buffers.
            char bytes[1024];
            qsizetype got = 0;
            ssize_t n = 0;
            (void)QTest::qWaitFor(
                [&] {
                    n = ::recv(reader, bytes + got, sizeof bytes - size_t(got), MSG_DONTWAIT);
                    got += std::max<ssize_t>(n, 0);
                    return got == qsizetype(sizeof bytes) || n == 0
                        || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                },
                testsupport::kWorkWaitMs);
            QCOMPARE(got, qsizetype(sizeof bytes));
            taken.append(bytes, got);
            QCoreApplication::processEvents();
            m_clock += 1;
            m_server->closeIdleConnections();
            if (second == full - idle)
                QCOMPARE(m_server->openConnections(), 2);
        }
        // The silent one is gone, the reader is still taking its answer.
        QTRY_COMPARE(m_server->openConnections(), 1);
        const qsizetype headEnd = taken.indexOf("\r\n\r\n");
        QVERIFY(taken.startsWith("HTTP/1.1 200"));
        QVERIFY(headEnd > 0);
        QCOMPARE(taken.mid(headEnd + 4), large.left(taken.size() - headEnd - 4));
    }

    // A client that sends requests faster than it takes their answers holds, besides the
    // answers waiting for it, no more than one read of its requests: the rest waits unread in
    // the system's buffers. Its answers come whole and in order all the same.
    void requestsAheadWaitUnread()
    {
        m_server->setReply("page", LoopbackServer::raw(QByteArray(512, 'p'), "text/plain"));
        QTcpSocket client;
        QVERIFY(connectTo(client, m_server->port()));
        // Requests of a kilobyte each, so that several reads' worth are a thousand requests
        // and not tens of thousands, which a loaded machine takes minutes to answer.
        const QByteArray get = "GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: "
            + QByteArray(960, 'x') + "\r\n\r\n";
        // Several reads' worth of requests.
        const int asked = int(4 * wire::HttpServer::readBytes / get.size());
        client.write(get.repeated(asked));
        QByteArray answers;
        int answered = 0;
        qsizetype most = 0;
        (void)testsupport::waitWhileItGoesOn(
            [&] {
                most = std::max(most, m_server->pendingBytes());
                answers += client.readAll();
                answered += int(answers.count("HTTP/1.1 200 "));
                // What may begin the next head.
                answers = answers.right(12);
                return answered == asked || client.state() != QAbstractSocket::ConnectedState;
            },
            [&] { return answered; });
        QCOMPARE(answered, asked);
        QVERIFY2(most <= wire::HttpServer::readBytes, QByteArray::number(most).constData());
    }

    // A client that sends thousands of requests at once has them answered a turn at a time:
    // a call that comes on another connection while they are answered waits for no more than
    // a turn or two of them, and the burst's answers still come whole and in order.
    void burstOnOneConnectionYieldsToOthers()
    {
        const int asked = 1000;
        const QByteArray get = "GET /burst HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray call = "GET /call HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // Bare clients: a burst this size lies whole in the server's receive buffer before
        // the server reads any of it.
        const int burst = rawClient(m_server->port());
        const int other = rawClient(m_server->port());
        QVERIFY(burst >= 0 && other >= 0);
        const auto closeBoth = qScopeGuard([&] {
            m_server->setHandler({});
            ::close(burst);
            ::close(other);
        });
        QTRY_COMPARE(m_server->openConnections(), 2);
        QTcpSocket *otherEnd = serverEnd(other);
        QVERIFY(otherEnd);
        // The other's call comes once the burst is being answered: its bytes are in the
        // server's buffers before the server's answer to the burst's first request is out.
        bool called = false;
        m_server->setHandler([&](const wire::WireRequest &request) {
            if (request.path == "burst" && !called) {
                called = true;
                ::send(other, call.constData(), size_t(call.size()), 0);
                int waiting = 0;
                for (QDeadlineTimer deadline(10000);
                     waiting < call.size() && !deadline.hasExpired();)
                    ::ioctl(int(otherEnd->socketDescriptor()), FIONREAD, &waiting);
            }
            return LoopbackServer::raw(request.path.toLatin1(), "text/plain");
        });
        m_server->clearRequests();
        const QByteArray bytes = get.repeated(asked);
        QCOMPARE(::send(burst, bytes.constData(), size_t(bytes.size()), 0), ssize_t(bytes.size()));

        QVERIFY(m_server->waitForCount(asked + 1, 60000));
        QVERIFY(called);
        const QList<wire::WireRequest> requests = m_server->requests();
        qsizetype before = 0;
        while (before < requests.size() && requests.at(before).path == "burst")
            ++before;
        QVERIFY2(before <= 2 * wire::HttpServer::turnRequests,
                 qPrintable(QString("%1 of the burst answered before the other call").arg(before)));

        // Each connection's answers, whole and in order.
        const auto answers = [](int client, int count) {
            QByteArray bytes;
            (void)QTest::qWaitFor(
                [&] {
                    char chunk[65536];
                    const ssize_t n = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
                    if (n > 0)
                        bytes.append(chunk, n);
                    return bytes.count("HTTP/1.1 200") >= count || n == 0;
                },
                60000);
            return bytes;
        };
        const QByteArray burstAnswers = answers(burst, asked);
        QCOMPARE(burstAnswers.count("HTTP/1.1 200"), asked);
        QVERIFY(burstAnswers.endsWith("burst"));
        QCOMPARE(burstAnswers.count("\r\n\r\nburst"), asked);
        QVERIFY(answers(other, 1).endsWith("\r\n\r\ncall"));
    }

    void countsOpenConnections()
    {
        m_server->setReply("held", [] {
            LoopbackServer::Reply r = LoopbackServer::raw("x", "text/plain");
            r.stall = true;
            return r;
        }());
        m_server->resetMaxOpenConnections();
        QList<QTcpSocket *> sockets;
        for (int i = 0; i < 3; ++i) {
            auto *s = new QTcpSocket(this);
            s->connectToHost(QHostAddress::LocalHost, m_server->port());
            QTRY_COMPARE(s->state(), QAbstractSocket::ConnectedState);
            s->write("GET /held HTTP/1.1\r\nHost: x\r\n\r\n");
            sockets.append(s);
        }
        QTRY_COMPARE(m_server->openConnections(), 3);
        QCOMPARE(m_server->maxOpenConnections(), 3);
        delete sockets.takeFirst();
        QTRY_COMPARE(m_server->openConnections(), 2);
        QCOMPARE(m_server->maxOpenConnections(), 3);
        qDeleteAll(sockets);
        QTRY_COMPARE(m_server->openConnections(), 0);
    }
};

QTEST_GUILESS_MAIN(TestByteRange)
#include "tst_byterange.moc"
