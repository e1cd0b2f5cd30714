#include "AllocationMeter.h"
#include "DemoServerFixture.h"
#include "WallTime.h"

#include "network/requests/photofile.h"
#include "network/wire/ByteRange.h"

#include <QHostAddress>
#include <QTcpSocket>

using namespace demoservertest;

namespace {

// What came back on a raw connection: the status, the body, and whether the server closed it.
struct RawReply
{
    int status = 0;
    QByteArray body;
    QByteArray allow;
    bool closed = false;
};

// Reads the answer on `socket` until its body is whole (none after a HEAD) or the server
// closes the connection.
RawReply readReply(QTcpSocket &socket, bool head = false)
{
    QByteArray bytes;
    RawReply reply;
    const auto whole = [&] {
        bytes += socket.readAll();
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = bytes.left(end).split('\n');
        reply.status = lines.first().split(' ').value(1).toInt();
        qsizetype length = 0;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
            else if (line.toLower().startsWith("allow:"))
                reply.allow = line.mid(6).trimmed();
        }
        reply.body = bytes.mid(end + 4);
        return head || reply.body.size() >= length;
    };
    (void)QTest::qWaitFor(
        [&] { return whole() || socket.state() == QAbstractSocket::UnconnectedState; },
        testsupport::kWorkWaitMs);
    whole();
    reply.closed = socket.state() == QAbstractSocket::UnconnectedState;
    return reply;
}

// One request written as given on a fresh connection, and its answer.
RawReply exchange(quint16 port, const QByteArray &request, bool head = false)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                         testsupport::kWorkWaitMs))
        return {};
    socket.write(request);
    return readReply(socket, head);
}

// A file of `size` bytes that differ from one place to the next; its bytes.
QByteArray writeFile(const QString &path, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        return {};
    return bytes;
}

// The files this process holds open, its sockets among them.
qsizetype openFiles()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// The parameters as a web page's form would carry them: the scrambled `data` field,
// URL-encoded.
QByteArray formBody(const QVariantMap &params)
{
    return "data=" + QUrl::toPercentEncoding(QDV::jiami(QDV::dictionaryToJson(params)));
}

} // namespace

// The demo server answers the application alone: no web page in the user's browser may make
// it act, whatever it sends, and no program may hold its connections or its memory.
class TestDemoGuard
    : public QObject
    , public DemoServerFixture
{
    Q_OBJECT

    const QString phone = "13800000040";
    const QString account = "13912345670";

    // What a refused request must leave as it was.
    struct Kept
    {
        qint64 balance = 0;
        int withdrawals = 0;
        qsizetype accounts = 0;
        qsizetype ledger = 0;
        qsizetype printed = 0;
        bool password = false;
        friend bool operator==(const Kept &, const Kept &) = default;
    };
    Kept kept(qint64 user) const
    {
        return {server->store().wallet(user).balance,
                server->store().withdrawalCount(user),
                server->store().accounts(user).size(),
                server->store().ledger(user).size(),
                printed.size(),
                server->store().checkWithdrawPassword(user, "135790")};
    }

private Q_SLOTS:
    void init() { startFresh(); }
    void cleanup() { stop(); }

    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        // Header lines; "{host}" is the server's own address and port, "{port}" its port.
        QTest::addColumn<QByteArrayList>("headers");
        // "withdraw", "bind", "code", "register code" or "forget code": what the body asks;
        // "withdrawal in the body": the body is a whole withdrawal request.
        QTest::addColumn<QString>("asks");
        QTest::addColumn<int>("status");
        const QByteArray host = "Host: {host}";
        const QByteArray withdraw = "WoolWidth/Information";
        QTest::newRow("cross-site form")
            << QByteArray("POST") << withdraw
            << QByteArrayList {host, "Origin: http://evil.example"} << "withdraw" << 403;
        QTest::newRow("page of no origin")
            << QByteArray("POST") << QByteArray("Code/WidthCode")
            << QByteArrayList {host, "Origin: null"} << "code" << 403;
        QTest::newRow("page on the loopback address")
            << QByteArray("POST") << QByteArray("WoolWidth/ZhifubaoBinding")
            << QByteArrayList {host, "Origin: http://127.0.0.1:{port}"} << "bind" << 403;
        QTest::newRow("registration code, cross-site")
            << QByteArray("POST") << QByteArray("Code/SendOut")
            << QByteArrayList {host, "origin: https://evil.example"} << "register code" << 403;
        // A browser's fetch metadata marks a page's request even where it sends no Origin
        // (a picture, a plain navigation); only an address the user typed is from no site.
        QTest::newRow("page's picture, fetch metadata")
            << QByteArray("POST") << withdraw
            << QByteArrayList {host, "Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: no-cors",
                               "Sec-Fetch-Dest: image"}
            << "withdraw" << 403;
        QTest::newRow("fetch site alone")
            << QByteArray("POST") << QByteArray("Code/WidthCode")
            << QByteArrayList {host, "sec-fetch-site: same-site"} << "code" << 403;
        QTest::newRow("fetch mode alone")
            << QByteArray("POST") << withdraw << QByteArrayList {host, "Sec-Fetch-Mode: navigate"}
            << "withdraw" << 403;
        QTest::newRow("fetch destination alone")
            << QByteArray("POST") << QByteArray("WoolWidth/ZhifubaoBinding")
            << QByteArrayList {host, "Sec-Fetch-Dest: document"} << "bind" << 403;
        QTest::newRow("typed address")
            << QByteArray("POST") << withdraw
            << QByteArrayList {host, "Sec-Fetch-Site: none", "Sec-Fetch-Mode: navigate",
                               "Sec-Fetch-Dest: document"}
            << "withdraw" << 403;
        QTest::newRow("name rebound to loopback")
            << QByteArray("POST") << withdraw << QByteArrayList {"Host: evil.example:{port}"}
            << "withdraw" << 403;
        QTest::newRow("rebound name, code")
            << QByteArray("POST") << QByteArray("Code/ForgetWidthCode")
            << QByteArrayList {"Host: evil.example:{port}"} << "forget code" << 403;
        QTest::newRow("loopback without the port")
            << QByteArray("POST") << withdraw << QByteArrayList {"Host: 127.0.0.1"} << "withdraw"
            << 403;
        QTest::newRow("another port") << QByteArray("POST") << withdraw
                                      << QByteArrayList {"Host: localhost:1"} << "withdraw" << 403;
        QTest::newRow("no host") << QByteArray("POST") << withdraw << QByteArrayList {}
                                 << "withdraw" << 403;
        QTest::newRow("two hosts")
            << QByteArray("POST") << withdraw << QByteArrayList {host, "Host: evil.example:{port}"}
            << "withdraw" << 403;
        QTest::newRow("two hosts, the other first")
            << QByteArray("POST") << withdraw << QByteArrayList {"Host: evil.example:{port}", host}
            << "withdraw" << 403;
        QTest::newRow("withdrawal by GET")
            << QByteArray("GET") << withdraw << QByteArrayList {host} << "withdraw" << 405;
        QTest::newRow("withdrawal by HEAD")
            << QByteArray("HEAD") << withdraw << QByteArrayList {host} << "withdraw" << 405;
        QTest::newRow("withdrawal by PUT")
            << QByteArray("PUT") << withdraw << QByteArrayList {host} << "withdraw" << 405;
        QTest::newRow("binding by HEAD")
            << QByteArray("HEAD") << QByteArray("WoolWidth/ZhifubaoBinding")
            << QByteArrayList {host} << "bind" << 405;
        QTest::newRow("code by GET") << QByteArray("GET") << QByteArray("Code/WidthCode")
                                     << QByteArrayList {host} << "code" << 405;
        QTest::newRow("registration code by HEAD")
            << QByteArray("HEAD") << QByteArray("Code/SendOut") << QByteArrayList {host}
            << "register code" << 405;
        // A read by another method carries, as its body, a withdrawal the server would take
        // if it read that body as a request of its own.
        QTest::newRow("feed by POST") << QByteArray("POST") << QByteArray("HomePage/Information/")
                                      << QByteArrayList {host} << "withdrawal in the body" << 405;
        QTest::newRow("feed by HEAD") << QByteArray("HEAD") << QByteArray("HomePage/Information/")
                                      << QByteArrayList {host} << "withdrawal in the body" << 405;
        QTest::newRow("picture by POST")
            << QByteArray("POST")
            << QByteArray("media/" + demo::DemoContent::coverFile(1).toLatin1())
            << QByteArrayList {host} << "withdrawal in the body" << 405;
    }

    // Each request a web page could make, or one by a method the application does not use,
    // is refused before anything runs: the balance, the accounts, the ledger, the password
    // and the codes sent stay as they were, and the proof waiting for the user's own
    // withdrawal is still there for it.
    void refusedRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArrayList, headers);
        QFETCH(QString, asks);
        QFETCH(int, status);
        const QString id = registerUser(phone, "secret40");
        QVERIFY(!id.isEmpty());
        const qint64 user = id.toLongLong();
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        QVERIFY(
            postCall(&M::yanzhengshouji,
                     {{"user_id", id}, {"phone_number", phone}, {"code", server->lastCode(phone)}})
                .success);
        QVERIFY(postCall(&M::bindAlipay,
                         {{"user_id", id}, {"zhifubao", account}, {"zhifubao_xingming", "李四"}})
                    .success);
        // The first password leaves a proof for one withdrawal or one binding.
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "135790"}}).success);
        const Kept before = kept(user);

        const QVariantMap money {{"user_id", id},
                                 {"zhifubao", account},
                                 {"zhifubao_xingming", "李四"},
                                 {"wool", "8000"}};
        QVariantMap params = money;
        if (asks == "bind")
            params = {{"user_id", id}, {"zhifubao", "13900000099"}, {"zhifubao_xingming", "张三"}};
        else if (asks == "code" || asks == "forget code")
            params = {{"phone_number", phone}};
        else if (asks == "register code")
            params = {{"phone_number", "13800000041"}};
        const QByteArray ownHost = "Host: 127.0.0.1:" + QByteArray::number(server->port());
        QByteArray body = formBody(params);
        if (asks == "withdrawal in the body")
            body = "POST /WoolWidth/Information HTTP/1.1\r\n" + ownHost
                + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QByteArray request = method + " /" + path + " HTTP/1.1\r\n";
        for (QByteArray line : headers) {
            line.replace("{host}", "127.0.0.1:" + QByteArray::number(server->port()));
            line.replace("{port}", QByteArray::number(server->port()));
            request += line + "\r\n";
        }
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        const RawReply reply = exchange(server->port(), request, method == "HEAD");
        QCOMPARE(reply.status, status);
        // A refused method names the one the call is taken by: the application reads the
        // feed and the media by GET and sends everything else by POST.
        if (status == 405) {
            const QByteArray allowed = path.startsWith("media/") ? "GET, HEAD"
                : path.startsWith("HomePage/")                   ? "GET"
                                                                 : "POST";
            QCOMPARE(reply.allow, allowed);
        }
        if (method == "HEAD") {
            QVERIFY(reply.body.isEmpty());
        } else {
            const QVariantMap error = QJsonDocument::fromJson(reply.body).toVariant().toMap();
            QVERIFY2(error.contains("code") && !error.value("message").toString().isEmpty(),
                     reply.body.constData());
        }
        QVERIFY(before == kept(user));
        QVERIFY(server->lastCode("13800000041").isEmpty());

        // The application's own withdrawal still goes through, on the proof left for it.
        QVERIFY(postCall(&M::tixianMoney, money).success);
        QCOMPARE(server->store().wallet(user).balance, before.balance - 8000);
        QCOMPARE(server->store().withdrawalCount(user), before.withdrawals + 1);
    }

    void applicationCallsThroughEitherName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("loopback address") << "127.0.0.1";
        QTest::newRow("loopback name") << "localhost";
    }

    // The application reaches the server by whichever loopback name its address uses: its
    // calls by POST and by GET, and the media by GET and HEAD.
    void applicationCallsThroughEitherName()
    {
        QFETCH(QString, name);
        const QString base = QString("http://%1:%2/").arg(name).arg(server->port());
        testsupport::useFreshHome(base);
        const QString id = registerUser(phone, "secret40");
        QVERIFY(!id.isEmpty());
        const Reply signIn
            = postCall(&M::phoneLog, {{"phone_number", phone}, {"password", "secret40"}});
        QVERIFY(signIn.success);
        const Reply feed = getCall(&M::V5Index, "user_id=" + id + "&page=1");
        QVERIFY(feed.success);
        const QString video = feed.result.toList().value(0).toMap().value("image").toString();
        QVERIFY2(video.startsWith(base), qPrintable(video));
        // A picture of the media folder, by GET and by HEAD.
        QDir().mkpath(server->content().mediaDir());
        QFile picture(server->content().mediaDir() + "/probe.png");
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("picture bytes");
        picture.close();
        QCOMPARE(fetch(base + "media/probe.png"), QByteArray("picture bytes"));
        const QByteArray head = "HEAD /media/probe.png HTTP/1.1\r\nHost: " + name.toLatin1() + ':'
            + QByteArray::number(server->port()) + "\r\n\r\n";
        const RawReply headReply = exchange(server->port(), head, true);
        QCOMPARE(headReply.status, 200);
        QVERIFY(headReply.body.isEmpty());
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
    }

    // A page's picture of a read carries fetch metadata but no Origin: it is refused, so it
    // changes nothing that the application's next call is answered from. Here the user's own
    // collection list, opened in the user centre, keeps its delete answered as that list
    // expects, though a page asked for the tab bar's list in between.
    void pagesReadChangesNoLaterAnswer()
    {
        const QString id = registerUser(phone, "secret40");
        QVERIFY(!id.isEmpty());
        QVERIFY(postCall(&M::V5postCollect, {{"user_id", id}, {"demand_id", "5"}}).success);
        QVERIFY(getCall(&M::V5collectXX, QString("user_id=%1&page=1").arg(id)).success);
        const QByteArray picture = "GET /PersonalCollection/Information?data="
            + QDV::base64Encode(QString("user_id=%1&page=1").arg(id)).toLatin1()
            + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server->port())
            + "\r\nSec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\n"
              "Sec-Fetch-Dest: image\r\n\r\n";
        QCOMPARE(exchange(server->port(), picture).status, 403);
        const Reply deleted = postCall(&M::V5delCollect, {{"user_id", id}, {"collection_id", "5"}});
        QVERIFY2(deleted.success, qPrintable(deleted.result.toString()));
        QVERIFY(!server->store().isCollected(id.toLongLong(), 5));
    }

    // A connection that says nothing is closed after the idle time, counted from the last
    // byte that went either way; the demo server turns the limit on.
    void idleConnectionsAreClosed()
    {
        QCOMPARE(server->idleTimeout(), demo::DemoServer::idleSecs);
        qint64 clock = 1000;
        server->setClock([&clock] { return clock; });
        QTcpSocket silent;
        QTcpSocket slow;
        for (QTcpSocket *socket : {&silent, &slow})
            socket->connectToHost(QHostAddress::LocalHost, server->port());
        QTRY_COMPARE(server->openConnections(), 2);
        clock += 20;
        // Half a request, then nothing.
        slow.write("POST /Code/WidthCode HTTP/1.1\r\nHost: 127.0.0.1:"
                   + QByteArray::number(server->port()) + "\r\nContent-Length: 100\r\n\r\nda");
        QTRY_VERIFY(server->pendingBytes() > 0);
        clock += demo::DemoServer::idleSecs - 21;
        server->closeIdleConnections();
        QCOMPARE(server->openConnections(), 2);
        clock += 1;
        server->closeIdleConnections();
        QTRY_COMPARE(silent.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(slow.state(), QAbstractSocket::ConnectedState);
        clock += 19;
        server->closeIdleConnections();
        QCOMPARE(slow.state(), QAbstractSocket::ConnectedState);
        clock += 1;
        server->closeIdleConnections();
        QTRY_COMPARE(slow.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(server->openConnections(), 0);
        QCOMPARE(server->pendingBytes(), qsizetype(0));
        // The application connects anew and is answered.
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
    }

    // A client that takes its answer slowly, as a paused player takes its video, is not
    // idle while it reads: each byte that goes out to it restarts the idle time, however
    // long the whole answer takes, and its connection stays to answer its next request.
    void slowReaderIsNotIdle()
    {
        qint64 clock = 1000;
        server->setClock([&clock] { return clock; });
        QDir().mkpath(server->content().mediaDir());
        // Larger than what the loopback's buffers hold between the two ends.
        const qint64 size = 32 * 1024 * 1024;
        writeFile(server->content().mediaDir() + "/large.mp4", size);

        QTcpSocket reader;
        reader.setReadBufferSize(64 * 1024);
        reader.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(reader.waitForConnected(testsupport::kWorkWaitMs));
        QTRY_COMPARE(server->openConnections(), 1);
        // The server's end of the connection tells when bytes went out to the reader.
        const QList<QTcpSocket *> ends = server->findChildren<QTcpSocket *>();
        QCOMPARE(ends.size(), 1);
        int writes = 0;
        connect(ends.first(), &QTcpSocket::bytesWritten, this, [&writes] { ++writes; });
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server->port());
        reader.write("GET /media/large.mp4 HTTP/1.1\r\n" + host + "\r\n\r\n");

        // Half an idle time passes after each write: the answer takes many idle times.
        QByteArray head;
        qint64 body = -1;
        int seen = 0;
        qint64 passed = 0;
        (void)testsupport::waitWhileItGoesOn(
            [&] {
                if (writes > seen) {
                    seen = writes;
                    clock += demo::DemoServer::idleSecs / 2;
                    passed += demo::DemoServer::idleSecs / 2;
                    server->closeIdleConnections();
                }
                const QByteArray bytes = reader.readAll();
                if (body < 0) {
                    head += bytes;
                    const qsizetype end = head.indexOf("\r\n\r\n");
                    if (end >= 0)
                        body = head.size() - end - 4;
                } else {
                    body += bytes.size();
                }
                return body >= size || reader.state() == QAbstractSocket::UnconnectedState;
            },
            [&] { return head.size() + body; });
        QVERIFY(head.startsWith("HTTP/1.1 200"));
        QCOMPARE(body, size);
        QVERIFY(passed > 4 * demo::DemoServer::idleSecs);
        // Still open: the next request on it is answered.
        reader.write("HEAD /media/large.mp4 HTTP/1.1\r\n" + host + "\r\n\r\n");
        QCOMPARE(readReply(reader, true).status, 200);
    }

    void unreadAnswersHoldTheirConnection_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("asked");
        // Each answer a file larger than what goes onto a connection at once, so that it
        // stays open while it goes out.
        QTest::newRow("videos") << QByteArray("media/clip.mp4") << 30;
        // Together well past the bound.
        QTest::newRow("feed pages")
            << "HomePage/Information/?data=" + QDV::base64Encode("page=1").toLatin1() << 400;
    }

    // A client that asks without reading holds little: once the answers waiting for it
    // pass a bound, or one of them is a file still going out, none of its requests is read
    // until it reads, so that it holds one file and about the bound. Others are answered
    // meanwhile; its answers then come whole and in order; and a client that reads nothing
    // for the idle time is closed.
    void unreadAnswersHoldTheirConnection()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, asked);
        qint64 clock = 1000;
        server->setClock([&clock] { return clock; });
        QDir().mkpath(server->content().mediaDir());
        const QByteArray video = writeFile(server->content().mediaDir() + "/clip.mp4", 512 * 1024);
        const QByteArray get = "GET /" + path
            + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server->port()) + "\r\n\r\n";
        const qsizetype filesBefore = openFiles();

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(client.waitForConnected(testsupport::kWorkWaitMs));
        QTRY_COMPARE(server->openConnections(), 1);
        QTcpSocket *end = server->findChildren<QTcpSocket *>().value(0);
        QVERIFY(end);
        // Small buffers between the two ends while the client does not read, so that the
        // answers wait in the server; large ones while it reads, so that the test is quick.
        const auto buffers = [&](int bytes) {
            end->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, bytes);
            client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
            client.setReadBufferSize(bytes < 1024 * 1024 ? bytes / 2 : 0);
        };
        buffers(32 * 1024);

        client.write(get.repeated(asked));
        // Answers come: the server has read what the client sent. The application is answered
        // meanwhile, after what the server did then.
        QTRY_VERIFY(client.bytesAvailable() > 0);
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        QVERIFY2(end->bytesToWrite() <= wire::HttpServer::maxUnsentBytes + 64 * 1024,
                 QByteArray::number(end->bytesToWrite()).constData());
        QVERIFY2(openFiles() - filesBefore <= 16,
                 QByteArray::number(openFiles() - filesBefore).constData());

        // Read, the answers come whole, in the order asked.
        buffers(1024 * 1024);
        QByteArray bytes;
        QByteArray first;
        int answered = 0;
        qint64 read = 0;
        bool whole = true;
        (void)testsupport::waitWhileItGoesOn(
            [&] {
                const QByteArray got = client.readAll();
                read += got.size();
                bytes += got;
                for (;;) {
                    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
                    if (headEnd < 0)
                        break;
                    qsizetype length = -1;
                    for (const QByteArray &line : bytes.left(headEnd).split('\n')) {
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    }
                    if (length < 0 || bytes.size() < headEnd + 4 + length)
                        break;
                    const QByteArray answer = bytes.mid(headEnd + 4, length);
                    if (first.isEmpty())
                        first = answer;
                    whole = whole && bytes.startsWith("HTTP/1.1 200") && answer == first;
                    bytes.remove(0, headEnd + 4 + length);
                    ++answered;
                }
                return answered == asked || client.state() != QAbstractSocket::ConnectedState;
            },
            [&] { return read; });
        QCOMPARE(answered, asked);
        QVERIFY(whole);
        if (path.startsWith("media/"))
            QCOMPARE(first, video);

        // Asked again and never read: its answers wait for it, so it is kept past the idle
        // time, as a client that reads too slowly to be seen reading would be, and closed once
        // the time a full client has is past.
        buffers(32 * 1024);
        client.write(get.repeated(asked));
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        QTRY_VERIFY(end->bytesToWrite() > 0 || wire::BodyStream::isSending(end));
        clock += demo::DemoServer::idleSecs;
        server->closeIdleConnections();
        QCOMPARE(server->openConnections(), 1);
        clock += wire::HttpServer::fullClientSecs - demo::DemoServer::idleSecs;
        server->closeIdleConnections();
        QTRY_COMPARE(server->openConnections(), 0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                client.readAll();
                return client.state() == QAbstractSocket::UnconnectedState;
            },
            testsupport::kWorkWaitMs));
        QTRY_VERIFY(openFiles() <= filesBefore + 4);
    }

    // A large body is decoded away from the event loop, which its fields and `data` would
    // hold for a time in proportion to it: a call that comes while it is decoded is answered
    // at once, and the large one after, in its turn.
    void largeBodyHoldsNoOtherCall()
    {
        // A `data` of many values, the costliest body to decode for its size.
        QString json = "{\"a\":[" + QString("0,").repeated(8 * 1024 * 1024) + "0]}";
        const QByteArray body = "data=" + QUrl::toPercentEncoding(QDV::jiami(json));
        json.clear();
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server->port());
        const QByteArray request = "POST /Code/WidthCode HTTP/1.1\r\n" + host
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QTcpSocket large;
        large.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(large.waitForConnected(testsupport::kWorkWaitMs));
        const qsizetype before = server->examinedBytes();
        large.write(request);
        // The server has read the whole request; then a call comes.
        QVERIFY(testsupport::waitWhileItGoesOn(
            [&] { return server->examinedBytes() - before >= request.size(); },
            [&] { return server->examinedBytes(); }));
        const RawReply feed = exchange(server->port(),
                                       "GET /HomePage/Information/?data="
                                           + QDV::base64Encode("user_id=0&page=1").toLatin1()
                                           + " HTTP/1.1\r\n" + host + "\r\n\r\n");
        QCOMPARE(feed.status, 200);
        QVERIFY(large.readAll().isEmpty());
        QByteArray answer;
        QVERIFY(QTest::qWaitFor(
            [&] {
                answer += large.readAll();
                return answer.contains("\r\n\r\n");
            },
            120000));
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.left(40).constData());
        QTRY_COMPARE(server->pendingBytes(), qsizetype(0));
    }

    // A call of one large value is decoded away from the event loop, and its answer makes
    // nothing of its size on the loop: the call's parameters are taken as the decoding read
    // them, not parsed again there.
    void largeValueIsAnsweredWithoutAnotherParse()
    {
        const QString json
            = "{\"user_id\":\"0\",\"content\":\"" + QString("v").repeated(4 * 1024 * 1024) + "\"}";
        const QByteArray body = "data=" + QUrl::toPercentEncoding(QDV::jiami(json));
        const QByteArray request = "POST /GetWoDeQianBao/info HTTP/1.1\r\nHost: 127.0.0.1:"
            + QByteArray::number(server->port())
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(client.waitForConnected(testsupport::kWorkWaitMs));
        const qsizetype before = server->examinedBytes();
        client.write(request);
        // The server has read the whole call; what its loop does from now on is measured.
        QTRY_VERIFY_WITH_TIMEOUT(server->examinedBytes() - before >= request.size(), 120000);
        QVERIFY(testsupport::AllocationMeter::watching());
        testsupport::AllocationMeter meter;
        const RawReply answer = readReply(client);
        QCOMPARE(answer.status, 200);
        QCOMPARE(QJsonDocument::fromJson(answer.body).toVariant().toMap().value("code").toInt(),
                 4501);
        QVERIFY2(meter.peak() <= body.size() / 8,
                 qPrintable(QString("%1 bytes made on the loop for a body of %2")
                                .arg(meter.peak())
                                .arg(body.size())));
    }

    void announcedSizesAreRefusedCleanly_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        QTest::newRow("largest length") << QByteArray("Content-Length: 9223372036854775807") << 400;
        QTest::newRow("length below the largest")
            << QByteArray("Content-Length: 9223372036854775806") << 400;
        QTest::newRow("past the body limit") << QByteArray("Content-Length: 268435457") << 400;
        QTest::newRow("past the memory bound") << QByteArray("Content-Length: 67108865") << 413;
        QTest::newRow("largest chunk")
            << QByteArray("Transfer-Encoding: chunked\r\n\r\n7fffffffffffffff") << 400;
    }

    // A head announcing a body of any size, up to the largest number, is refused with a
    // clean answer, and the server goes on answering.
    void announcedSizesAreRefusedCleanly()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        const RawReply reply
            = exchange(server->port(),
                       "POST /Code/WidthCode HTTP/1.1\r\nHost: 127.0.0.1:"
                           + QByteArray::number(server->port()) + "\r\n" + header + "\r\n\r\n");
        QCOMPARE(reply.status, status);
        QCOMPARE(server->pendingBytes(), qsizetype(0));
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
    }

    void framingIsReadStrictly_data()
    {
        // The header lines after the host, and the body.
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray chunked = "Transfer-Encoding: chunked\r\n";
        const QByteArray chunks = "5\r\nabcde\r\n0\r\n\r\n";
        QTest::newRow("length") << QByteArray("Content-Length: 5\r\n") << QByteArray("abcde")
                                << 200;
        QTest::newRow("length with a sign")
            << QByteArray("Content-Length: +5\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("two lengths that differ")
            << QByteArray("Content-Length: 5\r\nContent-Length: 3\r\n") << QByteArray("abcde")
            << 400;
        QTest::newRow("the same length twice")
            << QByteArray("Content-Length: 5\r\nContent-Length: 5\r\n") << QByteArray("abcde")
            << 200;
        QTest::newRow("lengths in a list")
            << QByteArray("Content-Length: 5, 5\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("space before the colon")
            << QByteArray("Content-Length : 5\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("chunks") << chunked << chunks << 200;
        QTest::newRow("chunk with an extension")
            << chunked << QByteArray("5;x=y\r\nabcde\r\n0\r\n\r\n") << 200;
        QTest::newRow("length beside chunks") << "Content-Length: 5\r\n" + chunked << chunks << 400;
        QTest::newRow("chunks beside a length") << chunked + "Content-Length: 5\r\n"
                                                << chunks << 400;
        QTest::newRow("chunk size with a sign")
            << chunked << QByteArray("+5\r\nabcde\r\n0\r\n\r\n") << 400;
        QTest::newRow("chunk size in C's hex")
            << chunked << QByteArray("0x5\r\nabcde\r\n0\r\n\r\n") << 400;
        QTest::newRow("another coding before chunks")
            << QByteArray("Transfer-Encoding: gzip, chunked\r\n") << chunks << 400;
        // A line that begins with white space would continue the one before it: read as a
        // header of its own it would give the request a body.
        QTest::newRow("folded line holding a length")
            << QByteArray("X-A: a\r\n Content-Length: 5\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("folded line after a tab")
            << QByteArray("X-A: a\r\n\tContent-Length: 5\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("chunk not ended by its line end")
            << chunked << QByteArray("5\r\nabcdeXX0\r\n\r\n") << 400;
        QTest::newRow("chunks with trailers")
            << chunked << QByteArray("5\r\nabcde\r\n0\r\nX-T: 1\r\nX-U: 2\r\n\r\n") << 200;
        QTest::newRow("trailer without a colon")
            << chunked << QByteArray("5\r\nabcde\r\n0\r\nX-T: 1\r\nnocolon\r\n\r\n") << 400;
        QTest::newRow("folded trailer")
            << chunked << QByteArray("5\r\nabcde\r\n0\r\nX-T: 1\r\n X-U: 2\r\n\r\n") << 400;
        // A CR that another reader takes for a line end, a vertical tab or form feed that
        // another trims as white space, a NUL that ends another's text: each could give a
        // proxy another request than this server reads.
        QTest::newRow("bare CR inside a line")
            << QByteArray("X-A: a\rContent-Length: 5\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("bare CR before the line end")
            << QByteArray("Content-Length: 5\r\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("vertical tab after a length")
            << QByteArray("Content-Length: 5\x0b\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("form feed after chunks")
            << QByteArray("Transfer-Encoding: chunked\x0c\r\n") << chunks << 400;
        QTest::newRow("NUL in a value")
            << QByteArray("X-A: a") + '\0' + QByteArray("b\r\nContent-Length: 5\r\n")
            << QByteArray("abcde") << 400;
        QTest::newRow("@ in a field name")
            << QByteArray("X@A: 1\r\nContent-Length: 5\r\n") << QByteArray("abcde") << 400;
        QTest::newRow("bare CR in a trailer")
            << chunked << QByteArray("5\r\nabcde\r\n0\r\nX-T: 1\rX-U: 2\r\n\r\n") << 400;
        QTest::newRow("bare CR before the last trailer's line end")
            << chunked << QByteArray("5\r\nabcde\r\n0\r\nX-T: 1\r\r\n\r\n") << 400;
        QTest::newRow("bare CR before the first line end")
            << QByteArray("X-A: 1\r\r\n") + QByteArray("Content-Length: 5\r\n")
            << QByteArray("abcde") << 400;
        // What the grammar allows stays allowed.
        QTest::newRow("tabs around and inside a value")
            << QByteArray("X-A:\ta\tb \r\nContent-Length:\t5\t\r\n") << QByteArray("abcde") << 200;
        QTest::newRow("UTF-8 in a value")
            << QByteArray("X-A: \xe5\xa4\x9c\r\nContent-Length: 5\r\n") << QByteArray("abcde")
            << 200;
        QTest::newRow("marks in a field name")
            << QByteArray("X-A!#$%&'*+.^_`|~9: 1\r\nContent-Length: 5\r\n") << QByteArray("abcde")
            << 200;
        // Sent in one piece, as large a head as one that trickles past the bound.
        QTest::newRow("head past the bound")
            << "X-Pad: " + QByteArray(wire::HttpServer::maxHeadBytes + 6 * 1024, 'p')
                + "\r\nContent-Length: 5\r\n"
            << QByteArray("abcde") << 400;
    }

    // A body is framed as the grammar has it, or the request is refused with 400: no two readers of
    // one request, a proxy and this server, could find different bodies in it. The server goes on
    // answering.
    void framingIsReadStrictly()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const RawReply reply
            = exchange(server->port(),
                       "POST /MessageReturn/info HTTP/1.1\r\nHost: 127.0.0.1:"
                           + QByteArray::number(server->port()) + "\r\n" + headers + "\r\n" + body);
        QCOMPARE(reply.status, status);
        QCOMPARE(server->pendingBytes(), qsizetype(0));
        QVERIFY(getCall(&M::V5Index, "user_id=0&page=1").success);
    }

    void unreadableBodiesAreRefused_data()
    {
        // The call, the body's type, and its body; "{png}" is a picture's bytes.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        // The status and code of the answer, and for an upload the files it counted.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("files");
        const QByteArray upload = "index.php/Test/index";
        const QByteArray b70(70, 'b');
        const QByteArray part = "Content-Disposition: form-data; name=\"file\"; "
                                "filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n{png}\r\n";
        const auto multipart = [](const QByteArray &boundary) {
            return "multipart/form-data; boundary=" + boundary;
        };
        QTest::newRow("upload of one file")
            << upload << multipart("B") << "--B\r\n" + part + "--B--\r\n"
            << 200 << 5005 << 1;
        QTest::newRow("upload, a boundary of 70 characters")
            << upload << multipart(b70) << "--" + b70 + "\r\n" + part + "--" + b70 + "--\r\n"
            << 200 << 5005 << 1;
        QTest::newRow("upload, a boundary of 71 characters")
            << upload << multipart(b70 + 'b')
            << "--" + b70 + "b\r\n" + part + "--" + b70 + "b--\r\n"
            << 400 << 0 << 0;
        QTest::newRow("upload, a part with no head end")
            << upload << multipart("B")
            << QByteArray("--B\r\nContent-Disposition: form-data; name=\"file\"\r\n--B--\r\n")
            << 400 << 0 << 0;
        QTest::newRow("upload, no closing delimiter")
            << upload << multipart("B") << "--B\r\n" + part << 400 << 0 << 0;
        QTest::newRow("upload, no boundary")
            << upload << QByteArray("multipart/form-data") << "--B\r\n" + part + "--B--\r\n"
            << 400 << 0 << 0;
        QTest::newRow("profile edit, a part with no head end")
            << QByteArray("PersonalInformationModification/Edit") << multipart("B")
            << QByteArray("--B\r\nContent-Disposition: form-data; name=\"data\"\r\n--B--\r\n")
            << 400 << 0 << 0;
    }

    // A multipart body that cannot be read as its grammar has it is refused with 400 and an
    // error, which the application reads as a failure, never as the success of a call that
    // found nothing in it.
    void unreadableBodiesAreRefused()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(int, files);
        QFile png(writePng("part.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        body.replace("{png}", png.readAll());
        const RawReply reply = exchange(
            server->port(),
            "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server->port())
                + "\r\nContent-Type: " + type
                + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QCOMPARE(reply.status, status);
        const QVariantMap answer = QJsonDocument::fromJson(reply.body).toVariant().toMap();
        QCOMPARE(answer.value("code").toInt(), code);
        QVERIFY(!answer.value("message").toString().isEmpty());
        if (status == 200)
            QCOMPARE(answer.value("info").toMap().value("count").toInt(), files);
        bool success = false;
        requests::photofile::rule().judgeResponse(QString::fromUtf8(reply.body),
                                                  [&](const QVariant &, bool ok) { success = ok; });
        if (path == "index.php/Test/index")
            QCOMPARE(success, status == 200);
        QVERIFY(QDir(data->path() + "/uploads").isEmpty());
        QVERIFY(getCall(&M::V5Index, "user_id=0&page=1").success);
    }

    void requestLineIsReadStrictly_data()
    {
        // The request line, without its line end.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("status");
        const QByteArray post = "POST /MessageReturn/info ";
        QTest::newRow("HTTP/1.1") << post + "HTTP/1.1" << 200;
        QTest::newRow("HTTP/1.0") << post + "HTTP/1.0" << 200;
        QTest::newRow("a later minor version") << post + "HTTP/1.2" << 200;
        QTest::newRow("version with a tail") << post + "HTTP/1.1x" << 400;
        QTest::newRow("version of two digits") << post + "HTTP/1.10" << 400;
        QTest::newRow("version without its minor") << post + "HTTP/1." << 400;
        QTest::newRow("version in small letters") << post + "http/1.1" << 400;
        QTest::newRow("another major version") << post + "HTTP/2.0" << 400;
        QTest::newRow("vertical tab after the version") << post + "HTTP/1.1\x0b" << 400;
        QTest::newRow("space after the version") << post + "HTTP/1.1 " << 400;
        QTest::newRow("bare CR in the target")
            << QByteArray("POST /MessageReturn/info\rX HTTP/1.1") << 400;
        QTest::newRow("tab in the target")
            << QByteArray("POST /MessageReturn/\tinfo HTTP/1.1") << 400;
        QTest::newRow("method that is no token")
            << QByteArray("PO@ST /MessageReturn/info HTTP/1.1") << 400;
        QTest::newRow("two spaces") << QByteArray("POST  /MessageReturn/info HTTP/1.1") << 400;
    }

    // The request line is a token, a target and HTTP/1 with a minor version, one space
    // apart, or the request is refused with 400; the server goes on answering.
    void requestLineIsReadStrictly()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, status);
        const RawReply reply
            = exchange(server->port(),
                       line + "\r\nHost: 127.0.0.1:" + QByteArray::number(server->port())
                           + "\r\nContent-Length: 5\r\n\r\nabcde");
        QCOMPARE(reply.status, status);
        QCOMPARE(server->pendingBytes(), qsizetype(0));
        QVERIFY(getCall(&M::V5Index, "user_id=0&page=1").success);
    }

    void lastRequestClosesItsConnection_data()
    {
        // The request's version and its Connection header lines; what it asks for; whether
        // the connection stays open after its answer.
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArrayList>("headers");
        QTest::addColumn<QString>("asks");
        QTest::addColumn<bool>("kept");
        const QByteArray v11 = "HTTP/1.1";
        const QByteArray v10 = "HTTP/1.0";
        QTest::newRow("1.1") << v11 << QByteArrayList {} << "feed" << true;
        QTest::newRow("1.1, keep-alive")
            << v11 << QByteArrayList {"Connection: keep-alive"} << "feed" << true;
        QTest::newRow("1.1, close")
            << v11 << QByteArrayList {"Connection: close"} << "feed" << false;
        QTest::newRow("1.1, close in capitals")
            << v11 << QByteArrayList {"connection: CLOSE"} << "feed" << false;
        QTest::newRow("1.1, close in a list")
            << v11 << QByteArrayList {"Connection: keep-alive, close"} << "feed" << false;
        QTest::newRow("1.1, close on a second line")
            << v11 << QByteArrayList {"Connection: te", "Connection: close"} << "feed" << false;
        QTest::newRow("1.1, a longer option")
            << v11 << QByteArrayList {"Connection: closed"} << "feed" << true;
        QTest::newRow("1.0") << v10 << QByteArrayList {} << "feed" << false;
        QTest::newRow("1.0, keep-alive")
            << v10 << QByteArrayList {"Connection: Keep-Alive"} << "feed" << true;
        QTest::newRow("1.0, keep-alive and close")
            << v10 << QByteArrayList {"Connection: keep-alive", "Connection: close"} << "feed"
            << false;
        QTest::newRow("1.1, close, a refused call")
            << v11 << QByteArrayList {"Connection: close"} << "unknown call" << false;
        QTest::newRow("1.1, close, a file")
            << v11 << QByteArrayList {"Connection: close"} << "file" << false;
        QTest::newRow("1.0, a file") << v10 << QByteArrayList {} << "file" << false;
        QTest::newRow("1.1, a file") << v11 << QByteArrayList {} << "file" << true;
        QTest::newRow("1.1, close, a file's head")
            << v11 << QByteArrayList {"Connection: close"} << "file's head" << false;
    }

    // A request that ends its connection, by "Connection: close" or as HTTP/1.0 without
    // keep-alive, is answered whole, with "Connection: close", and the server then closes
    // the connection: a request sent after it on the same connection is not answered. Any
    // other keeps the connection for the next.
    void lastRequestClosesItsConnection()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArrayList, headers);
        QFETCH(QString, asks);
        QFETCH(bool, kept);
        QDir().mkpath(server->content().mediaDir());
        const QByteArray video = writeFile(server->content().mediaDir() + "/clip.mp4", 512 * 1024);
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server->port()) + "\r\n";
        const QByteArray feed
            = "/HomePage/Information/?data=" + QDV::base64Encode("user_id=0&page=1").toLatin1();
        QByteArray first = asks == "feed" ? "GET " + feed
            : asks == "unknown call"      ? QByteArray("GET /No/Such/Call")
            : asks == "file"              ? QByteArray("GET /media/clip.mp4")
                                          : QByteArray("HEAD /media/clip.mp4");
        first += ' ' + version + "\r\n" + host;
        for (const QByteArray &line : headers)
            first += line + "\r\n";
        first += "\r\n";
        const QByteArray next = "GET " + feed + " HTTP/1.1\r\n" + host + "\r\n";

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(client.waitForConnected(testsupport::kWorkWaitMs));
        client.write(first + next);
        // The answers as they come, each a head and its body.
        QList<QPair<QByteArray, QByteArray>> answers;
        QByteArray bytes;
        (void)QTest::qWaitFor(
            [&] {
                bytes += client.readAll();
                for (;;) {
                    const qsizetype end = bytes.indexOf("\r\n\r\n");
                    if (end < 0)
                        break;
                    const QByteArray head = bytes.left(end);
                    qsizetype length = 0;
                    for (const QByteArray &line : head.split('\n')) {
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    }
                    if (answers.isEmpty() && asks == "file's head")
                        length = 0;
                    if (bytes.size() < end + 4 + length)
                        break;
                    answers.append({head, bytes.mid(end + 4, length)});
                    bytes.remove(0, end + 4 + length);
                }
                return answers.size() == 2 || client.state() == QAbstractSocket::UnconnectedState;
            },
            testsupport::kWorkWaitMs);
        QVERIFY(!answers.isEmpty());
        const QByteArray head = answers.first().first.toLower();
        const QByteArray status = asks == "unknown call" ? "http/1.1 404" : "http/1.1 200";
        QVERIFY2(head.startsWith(status), head.constData());
        QVERIFY2(head.contains(kept ? "\r\nconnection: keep-alive" : "\r\nconnection: close"),
                 head.constData());
        if (asks == "file")
            QVERIFY(answers.first().second == video);
        if (kept) {
            QCOMPARE(answers.size(), 2);
            QVERIFY(answers.last().first.startsWith("HTTP/1.1 200"));
            QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
        } else {
            QCOMPARE(answers.size(), 1);
            QVERIFY(bytes.isEmpty());
            QCOMPARE(client.state(), QAbstractSocket::UnconnectedState);
            QTRY_COMPARE(server->openConnections(), 0);
        }
        QCOMPARE(server->pendingBytes(), qsizetype(0));
    }

    // Unfinished requests hold no more than the bound between them, each counted for what
    // has come of it: one that announces more than the bound is refused with 413 on its
    // head; one that announces nearly all of it and trickles holds only what it sent; and
    // when the bytes that come would pass the bound, the body holding the most is refused
    // with 503, so that the application's calls, which hold little, are always answered.
    void unfinishedBodiesAreBounded()
    {
        QCOMPARE(server->pendingBytesLimit(), demo::DemoServer::maxPendingBytes);
        // A small bound keeps the test quick; the mechanism is the same.
        const qsizetype bound = 1024 * 1024;
        server->setPendingBytesLimit(bound);
        const QByteArray body = formBody({{"phone_number", phone}});
        const QByteArray head = "POST /Code/WidthCode HTTP/1.1\r\nHost: 127.0.0.1:"
            + QByteArray::number(server->port())
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: ";
        // A body of `size` bytes that the server answers as a code request.
        const auto padded = [&](qsizetype size) {
            return body + '&' + QByteArray(size - body.size() - 1, 'x');
        };
        const auto open = [&](QTcpSocket &socket) {
            socket.connectToHost(QHostAddress::LocalHost, server->port());
            return socket.waitForConnected(testsupport::kWorkWaitMs);
        };

        // One body larger than the bound on its own is refused on its head.
        QTcpSocket large;
        QVERIFY(open(large));
        large.write(head + QByteArray::number(bound + 1) + "\r\n\r\n");
        QCOMPARE(readReply(large).status, 413);
        QTRY_VERIFY(large.state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(server->pendingBytes(), qsizetype(0));

        // One that announces nearly the bound and sends a little holds that little.
        QTcpSocket trickling;
        QVERIFY(open(trickling));
        const QByteArray slowBody = padded(bound - 300);
        trickling.write(head + QByteArray::number(slowBody.size()) + "\r\n\r\n"
                        + slowBody.left(10));
        QTRY_COMPARE(server->pendingBytes(), qsizetype(10));
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);

        // Two bodies that fill the bound between them.
        QTcpSocket first;
        QVERIFY(open(first));
        const QByteArray firstBody = padded(800 * 1024);
        first.write(head + QByteArray::number(firstBody.size()) + "\r\n\r\n"
                    + firstBody.left(600 * 1024));
        QTRY_VERIFY(server->pendingBytes() >= 600 * 1024);
        QTcpSocket second;
        QVERIFY(open(second));
        // What is held of a body once its head is read; the bound is then all but full.
        const qsizetype room = bound - server->pendingBytes() - 8;
        const QByteArray secondBody = padded(room + 100 * 1024);
        second.write(head + QByteArray::number(secondBody.size()) + "\r\n\r\n"
                     + secondBody.left(room));
        QTRY_COMPARE(server->pendingBytes(), bound - 8);

        // The application's calls are answered: one that comes whole holds nothing.
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        // A body that comes in pieces needs room: the body holding the most makes it.
        QTcpSocket third;
        QVERIFY(open(third));
        third.write(head + QByteArray::number(body.size()) + "\r\n\r\n" + body.left(20));
        const RawReply busy = readReply(first);
        QCOMPARE(busy.status, 503);
        QVERIFY(!QJsonDocument::fromJson(busy.body)
                     .toVariant()
                     .toMap()
                     .value("message")
                     .toString()
                     .isEmpty());
        QVERIFY(server->pendingBytes() <= bound);

        // The others go on and are answered once whole.
        third.write(body.mid(20));
        QCOMPARE(readReply(third).status, 200);
        second.write(secondBody.mid(room));
        const RawReply answered = readReply(second);
        QCOMPARE(answered.status, 200);
        QCOMPARE(QJsonDocument::fromJson(answered.body).toVariant().toMap().value("code").toInt(),
                 7002);
        trickling.write(slowBody.mid(10));
        QCOMPARE(readReply(trickling).status, 200);
        QCOMPARE(server->pendingBytes(), qsizetype(0));
    }
};

QTEST_MAIN(TestDemoGuard)
#include "tst_demoguard.moc"
