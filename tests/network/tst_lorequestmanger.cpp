/*
 * Calls the static methods of LORequestManger against a loopback HTTP server and checks both ends:
 * the request the server read and what the callbacks delivered. init starts a new server and
 * points VELMORA_LO_BASE at its jiekou path. A test then sets the server's reply, makes a call
 * whose two callbacks share one Result, and runs the event loop with QTRY_COMPARE until a counter
 * moves. Reply and environment must be in place before the call. cleanup removes both server and
 * variable, so request counts and addresses do not carry over to the next test.
 */
#include "LoopbackServer.h"
#include "QueueIdle.h"
#include "TestHome.h"

#include "network/LORequestManger.h"

#include <QImage>
#include <QtTest>

using testsupport::LoopbackServer;

namespace {

// The outcomes are counted rather than flagged, so a call that has reported twice by the time of a
// check shows as 2 and fails it.
struct Result
{
    int successes = 0;
    int failures = 0;
    QVariant object;
    LORequestManger::Operation operation;
    QString error;
};

// The lambda keeps its own shared_ptr. A failed check returns from the test function at once, and
// a reply that comes after that still writes into a living Result.
LORequestManger::Success onSuccess(const std::shared_ptr<Result> &r)
{
    return [r](const QVariant &object) {
        ++r->successes;
        r->object = object;
    };
}

LORequestManger::Failure onFailure(const std::shared_ptr<Result> &r)
{
    return [r](const LORequestManger::Operation &op, const QString &error) {
        ++r->failures;
        r->operation = op;
        r->error = error;
    };
}

} // namespace

class TestLORequestManger : public QObject
{
    Q_OBJECT
    LoopbackServer *server = nullptr;

private Q_SLOTS:
    void init()
    {
        server = new LoopbackServer(this);
        testsupport::useFreshHome(server->baseUrl());
        // The word is joined without a slash, so this relies on baseUrl() ending in one.
        qputenv("VELMORA_LO_BASE", (server->baseUrl() + "jiekou").toUtf8());
    }
    void cleanup()
    {
        delete server;
        server = nullptr;
        qunsetenv("VELMORA_LO_BASE");
    }

    void defaultBaseIsALoopbackTestAddress()
    {
        // Undoes what init set, to reach the built-in base. The second address below has a scheme
        // of its own and comes back without the base in front.
        qunsetenv("VELMORA_LO_BASE");
        QCOMPARE(LORequestManger::addressFor("/a/b").toString(),
                 QString("http://127.0.0.1:8080/jiekou/a/b"));
        QCOMPARE(LORequestManger::addressFor("http://example.invalid/x").toString(),
                 QString("http://example.invalid/x"));
    }

    void postSendsAFormAndParsesTheReply()
    {
        server->setDefaultReply(LoopbackServer::json(QVariantList {1, "two"}));
        auto r = std::make_shared<Result>();
        LORequestManger::POST("/login", {{"name", "a b+c"}, {"n", 3}}, onSuccess(r), onFailure(r));
        QTRY_COMPARE(r->successes + r->failures, 1);
        QCOMPARE(r->successes, 1);
        QCOMPARE(r->object, QVariant(QVariantList {1, "two"}));
        const wire::WireRequest req = server->last();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.path, QString("jiekou/login"));
        // QVariantMap sorts its keys, so n comes before name although the call lists name first.
        // The space becomes %20 and the plus %2B; a bare plus would be read as a space by a form
        // decoder.
        QCOMPARE(req.body, QByteArray("n=3&name=a%20b%2Bc"));
    }

    void fullAddressIsUsedUnchanged()
    {
        server->setDefaultReply(LoopbackServer::json(QVariantMap {{"a", 1}}));
        auto r = std::make_shared<Result>();
        LORequestManger::GET(server->baseUrl() + "other/path?x=1", onSuccess(r), onFailure(r));
        QTRY_COMPARE(r->successes, 1);
        // target is the raw request target with leading slash and query, unlike path, which the
        // other tests compare without the slash. No jiekou appears in it: the base was not put in
        // front.
        QCOMPARE(server->last().target, QByteArray("/other/path?x=1"));
        QCOMPARE(server->last().method, QByteArray("GET"));
        QCOMPARE(r->object.toMap().value("a").toInt(), 1);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        // Tells whether the failed operation still carries a parsed object. In the 500 row the
        // body is good JSON of an accepted type, so the object is there although the status makes
        // the call a failure.
        QTest::addColumn<bool>("hasObject");
        QTest::newRow("not json") << 200 << QByteArray("hello") << QByteArray("application/json")
                                  << false;
        QTest::newRow("json of an unacceptable type")
            << 200 << QByteArray("{\"a\":1}") << QByteArray("text/html") << false;
        QTest::newRow("error status with a json body")
            << 500 << QByteArray("{\"a\":1}") << QByteArray("application/json") << true;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(bool, hasObject);
        server->setDefaultReply(LoopbackServer::raw(body, type, status));
        auto r = std::make_shared<Result>();
        // Must come before the call. QtTest also fails the test if an announced message never
        // appears, so this checks that the GET logs the line.
        if (!hasObject)
            QTest::ignoreMessage(QtWarningMsg, QString::fromUtf8("网络错误").toUtf8().constData());
        LORequestManger::GET("/x", onSuccess(r), onFailure(r));
        QTRY_COMPARE(r->failures, 1);
        QCOMPARE(r->successes, 0);
        QVERIFY(r->operation.hasResponse);
        QCOMPARE(r->operation.statusCode, status);
        QCOMPARE(r->operation.responseObject.isValid(), hasObject);

        // A POST reports the same failure without the console line.
        auto p = std::make_shared<Result>();
        LORequestManger::POST("/x", {}, onSuccess(p), onFailure(p));
        QTRY_COMPARE(p->failures, 1);
    }

    void getWithoutAnAnswerLogsANetworkError()
    {
        // Replaces the address from init with a port where nothing is expected to listen, so the
        // failure comes without any HTTP response.
        qputenv("VELMORA_LO_BASE", "http://127.0.0.1:9/jiekou");
        QTest::ignoreMessage(QtWarningMsg, QString::fromUtf8("网络错误").toUtf8().constData());
        auto r = std::make_shared<Result>();
        LORequestManger::GET("/x", onSuccess(r), onFailure(r));
        QTRY_COMPARE(r->failures, 1);
        QVERIFY(!r->operation.hasResponse);
        QVERIFY(!r->error.isEmpty());
    }

    void getSendsNoCookies()
    {
        LoopbackServer::Reply withCookie = LoopbackServer::json(QVariantMap {});
        withCookie.response.setHeader("Set-Cookie", "session=abc; Path=/");
        server->setDefaultReply(withCookie);
        auto first = std::make_shared<Result>();
        LORequestManger::POST("/login", {}, onSuccess(first), onFailure(first));
        QTRY_COMPARE(first->successes, 1);
        auto second = std::make_shared<Result>();
        LORequestManger::POST("/again", {}, onSuccess(second), onFailure(second));
        QTRY_COMPARE(second->successes, 1);
        // Shows that the cookie was stored and is sent by a POST. Without this step the empty
        // header of the GET below would prove nothing.
        QVERIFY(server->last().header("Cookie").contains("session=abc"));
        auto get = std::make_shared<Result>();
        LORequestManger::GET("/plain", onSuccess(get), onFailure(get));
        QTRY_COMPARE(get->successes, 1);
        QVERIFY(server->last().header("Cookie").isEmpty());
    }

    void uploadSendsTheImageAsAJpegPart()
    {
        server->setDefaultReply(LoopbackServer::json(QVariantMap {{"ok", true}}));
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::blue);
        auto r = std::make_shared<Result>();
        LORequestManger::UPLOADIMAGE("/up", {{"uid", "5"}}, image, onSuccess(r), onFailure(r));
        QTRY_COMPARE(r->successes, 1);
        const wire::WireRequest req = server->last();
        QCOMPARE(req.path, QString("jiekou/up"));
        QCOMPARE(req.field("uid"), QString("5"));
        QCOMPARE(req.files.size(), 1);
        QCOMPARE(req.files.at(0).name, QString("img"));
        QCOMPARE(req.files.at(0).fileName, QString("head.jpg"));
        QCOMPARE(req.files.at(0).contentType, QByteArray("image/jpeg"));
        // FF D8 is the marker that opens a JPEG stream; decoding the part on the next line shows
        // that the rest is a readable image too.
        QVERIFY(req.files.at(0).content.startsWith("\xFF\xD8"));
        QVERIFY(!QImage::fromData(req.files.at(0).content).isNull());

        // A full address is still put behind the base address.
        auto full = std::make_shared<Result>();
        LORequestManger::UPLOADIMAGE("http://elsewhere.invalid/up", {}, image, onSuccess(full),
                                     onFailure(full));
        QTRY_COMPARE(full->successes, 1);
        QCOMPARE(server->last().path, QString("jiekouhttp://elsewhere.invalid/up"));
    }

    void uploadWithoutAnImageFailsWithoutSending()
    {
        auto r = std::make_shared<Result>();
        LORequestManger::UPLOADIMAGE("/up", {}, QImage(), onSuccess(r), onFailure(r));
        // This check runs before the event loop gets a turn, so a failure reported from inside the
        // call would already count as 1 here.
        QCOMPARE(r->failures, 0); // reported later, never inside the call
        QTRY_COMPARE(r->failures, 1);
        // Lets the queue go idle first, so that a request sent by mistake would have had time to
        // reach the server before the count is read.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(server->count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLORequestManger)
#include "tst_lorequestmanger.moc"
