#include "DemoServerFixture.h"

#include <QHostAddress>
#include <QTcpSocket>

using namespace demoservertest;

namespace {

// What came back on a raw connection: the status, the body, and whether the server closed it.
struct RawReply
{
    int status = 0;
    QByteArray body;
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
        }
        reply.body = bytes.mid(end + 4);
        return head || reply.body.size() >= length;
    };
    (void)QTest::qWaitFor(
        [&] { return whole() || socket.state() == QAbstractSocket::UnconnectedState; }, 15000);
    whole();
    reply.closed = socket.state() == QAbstractSocket::UnconnectedState;
    return reply;
}

// One request written as given on a fresh connection, and its answer.
RawReply exchange(quint16 port, const QByteArray &request, bool head = false)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {};
    socket.write(request);
    return readReply(socket, head);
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
        // "withdraw", "bind", "code", "register code" or "forget code": what the body asks.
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
        QTest::newRow("feed by POST") << QByteArray("POST") << QByteArray("HomePage/Information/")
                                      << QByteArrayList {host} << "withdraw" << 405;
        QTest::newRow("feed by HEAD") << QByteArray("HEAD") << QByteArray("HomePage/Information/")
                                      << QByteArrayList {host} << "withdraw" << 405;
        QTest::newRow("picture by POST")
            << QByteArray("POST")
            << QByteArray("media/" + demo::DemoContent::coverFile(1).toLatin1())
            << QByteArrayList {host} << "withdraw" << 405;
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
        const QByteArray body = formBody(params);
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
    // idle: its connection stays while the answer waits to go out, and the answer comes
    // whole.
    void slowReaderIsNotIdle()
    {
        qint64 clock = 1000;
        server->setClock([&clock] { return clock; });
        QDir().mkpath(server->content().mediaDir());
        QFile video(server->content().mediaDir() + "/large.mp4");
        QVERIFY(video.open(QIODevice::WriteOnly));
        // Larger than what the loopback's buffers hold between the two ends.
        const qint64 size = 32 * 1024 * 1024;
        const QByteArray block(1024 * 1024, 'v');
        for (qint64 written = 0; written < size; written += block.size())
            video.write(block);
        video.close();

        QTcpSocket reader;
        reader.setReadBufferSize(64 * 1024);
        reader.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(reader.waitForConnected(5000));
        reader.write("GET /media/large.mp4 HTTP/1.1\r\nHost: 127.0.0.1:"
                     + QByteArray::number(server->port()) + "\r\n\r\n");
        QTRY_COMPARE(reader.bytesAvailable(), qint64(64 * 1024));
        clock += demo::DemoServer::idleSecs + 1;
        server->closeIdleConnections();

        QByteArray head;
        qint64 body = -1;
        (void)QTest::qWaitFor(
            [&] {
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
            60000);
        QVERIFY(head.startsWith("HTTP/1.1 200"));
        QCOMPARE(body, size);
        QCOMPARE(reader.state(), QAbstractSocket::ConnectedState);
    }

    // Unfinished requests together hold no more than the bound: one that would take the
    // total past it is refused with 503, one that alone passes it with 413, and the
    // requests that fit, the application's among them, are answered.
    void unfinishedBodiesAreBounded()
    {
        QCOMPARE(server->pendingBytesLimit(), demo::DemoServer::maxPendingBytes);
        // A small bound keeps the test quick; the mechanism is the same.
        const qsizetype bound = 1024 * 1024;
        server->setPendingBytesLimit(bound);
        const QByteArray body = formBody({{"phone_number", phone}});
        const QByteArray padded = body + '&' + QByteArray(600 * 1024 - body.size() - 1, 'x');
        const QByteArray head = "POST /Code/WidthCode HTTP/1.1\r\nHost: 127.0.0.1:"
            + QByteArray::number(server->port())
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: ";
        const QByteArray request = head + QByteArray::number(padded.size()) + "\r\n\r\n";

        // One body larger than the bound on its own is refused on its head.
        QTcpSocket large;
        large.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(large.waitForConnected(5000));
        large.write(head + QByteArray::number(bound + 1) + "\r\n\r\n");
        QCOMPARE(readReply(large).status, 413);
        QTRY_VERIFY(large.state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(server->pendingBytes(), qsizetype(0));

        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(first.waitForConnected(5000));
        first.write(request + padded.left(500 * 1024));
        QTRY_VERIFY(server->pendingBytes() >= padded.size());

        // A second body of the same size would take the total past the bound.
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(second.waitForConnected(5000));
        second.write(request);
        const RawReply busy = readReply(second);
        QCOMPARE(busy.status, 503);
        QVERIFY(!QJsonDocument::fromJson(busy.body)
                     .toVariant()
                     .toMap()
                     .value("message")
                     .toString()
                     .isEmpty());
        QTRY_VERIFY(second.state() == QAbstractSocket::UnconnectedState);
        QVERIFY(server->pendingBytes() <= bound);

        // The application's calls fit beside the first body, which is answered once whole.
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        first.write(padded.mid(500 * 1024));
        const RawReply answered = readReply(first);
        QCOMPARE(answered.status, 200);
        QCOMPARE(QJsonDocument::fromJson(answered.body).toVariant().toMap().value("code").toInt(),
                 7002);
        QCOMPARE(server->pendingBytes(), qsizetype(0));
    }
};

QTEST_MAIN(TestDemoGuard)
#include "tst_demoguard.moc"
