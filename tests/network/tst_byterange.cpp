#include "LoopbackServer.h"
#include "TestHome.h"

#include "httpserver/HttpServer.h"
#include "network/wire/ByteRange.h"
#include "network/wire/HttpResponse.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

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
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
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
            20000);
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
    QString m_file;
    QByteArray m_bytes;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<LoopbackServer>();
        testsupport::useFreshHome(m_server->baseUrl());
        m_server->setReply(kSentinel, LoopbackServer::raw("end", "text/plain"));
        // Larger than what the server queues on a connection, so streaming is exercised.
        m_bytes = pattern(1536 * 1024 + 17);
        m_file = m_dir.filePath("clip.mp4");
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_bytes);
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
        QVERIFY(socket.waitForConnected(5000));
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
            QVERIFY(
                QTest::qWaitFor([&] { return m_server->pendingBytes() == body.size(); }, 10000));
        }
        socket.write("0\r\n\r\n");
        QByteArray reply;
        QVERIFY(QTest::qWaitFor(
            [&] {
                reply += socket.readAll();
                return reply.endsWith("taken");
            },
            10000));
        QVERIFY(reply.startsWith("HTTP/1.1 200"));
        QCOMPARE(m_server->last().body, body);
        QVERIFY2(m_server->examinedBytes() - before <= 2 * (sent.size() + 5),
                 QByteArray::number(m_server->examinedBytes() - before).constData());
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
