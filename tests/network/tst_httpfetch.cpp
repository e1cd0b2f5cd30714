/*
 * Exercises HttpFetch against a loopback HTTP server that runs in the test itself, so no case
 * needs an outside network. A fetch is started with a callback that writes into a shared Answer,
 * and the test then spins the event loop until the answer is in or the fetch has gone. The path
 * asked for selects how the server behaves, from a plain body to a stalled or trickling
 * connection. Deadline cases switch the process-wide clock to manual and step it by hand, so they
 * depend on exact milliseconds and not on real waiting. Cleanup puts the clock back and waits for
 * fetches and connections to drain before the next case.
 */
#include "LoopbackServer.h"
#include "TestHome.h"

#include "network/HttpFetch.h"
#include "platform/core/Clock.h"

#include <QThread>
#include <QtTest>
#include <memory>

using testsupport::LoopbackServer;
using Failure = HttpFetch::Failure;

// Lets Failure travel through QVariant, which the data table columns and QFETCH rely on. It has to
// stand at global scope, before the first use of the type in a column.
Q_DECLARE_METATYPE(HttpFetch::Failure)

// Named, not anonymous: the test class below captures these types, and an unnamed
// namespace would give them a linkage the class does not have.
namespace httpfetchtest {

// What one fetch reported. The call count is kept beside the result so that a missing answer, an
// early one and a second one can be told apart.
struct Answer
{
    int calls = 0;
    bool onGuiThread = false;
    HttpFetch::Result result;
};

// Builds the callback handed to a fetch. The lambda holds its own shared_ptr, because a failed
// QCOMPARE returns from the test at once and a late answer must still find somewhere to write.
HttpFetch::Done recorder(const std::shared_ptr<Answer> &answer)
{
    return [answer](const HttpFetch::Result &result) {
        ++answer->calls;
        answer->result = result;
        answer->onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    };
}

// 606 bytes: a 6-byte AMR header line and 600 bytes of filler. The cap cases depend on this size.
const QByteArray clip = QByteArray("#!AMR\n") + QByteArray(600, '\x3c');
const QByteArray page = "<!DOCTYPE html><html><body><div>502 Bad Gateway</div></body></html>";

} // namespace httpfetchtest
using namespace httpfetchtest;

// Qt Test runs initTestCase once, and init and cleanup around every test and every data row. The
// server is therefore shared by all cases, while request counts start again for each.
class TestHttpFetch : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoopbackServer> m_server;
    // Paths are appended to this as they are, with no slash put between.
    QString m_base;

    // Waits until every fetch has answered (or been dropped) and its job is gone.
    static bool settled()
    {
        // qWaitFor keeps processing events while it polls, so answers that are due can still be
        // delivered. It returns false when the time runs out.
        return QTest::qWaitFor([] { return HttpFetch::runningCount() == 0; },
                               testsupport::kWorkWaitMs);
    }
    // Waits until the client has closed every connection it gave up on. The network library
    // carries out an abort on a thread of its own; a process that ends before that thread
    // got to it leaves the transfer's state behind.
    bool abandonedConnectionsClosed() const
    {
        return QTest::qWaitFor(
            [this] { return m_server->inFlight() == 0 && m_server->tricklingCount() == 0; },
            testsupport::kWorkWaitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The server comes first, since its address is needed both for the base and for the fresh
        // home.
        m_server = std::make_unique<LoopbackServer>();
        m_base = m_server->baseUrl();
        testsupport::useFreshHome(m_base);
        // Maps each path to one behaviour. A path not listed here, such as "missing", falls
        // through to the 404 page at the end.
        m_server->setHandler([](const wire::WireRequest &request) {
            if (request.path == "clip.amr")
                return LoopbackServer::raw(clip, "audio/amr");
            if (request.path == "empty")
                return LoopbackServer::raw({}, "audio/amr");
            if (request.path == "page")
                return LoopbackServer::html(QString::fromLatin1(page), 200);
            // The same page under a type that doesn't say HTML, so it can be recognised only by
            // its content.
            if (request.path == "page-as-octets")
                return LoopbackServer::raw(page, "application/octet-stream");
            // Starts with an angle bracket like a page does, yet must be let through.
            if (request.path == "svg")
                return LoopbackServer::raw("<?xml version=\"1.0\"?><svg/>", "image/svg+xml");
            if (request.path == "error-500")
                return LoopbackServer::html("<div>500</div>", 500);
            if (request.path == "json-404")
                return LoopbackServer::json(QVariantMap {{"code", 404}}, 404);
            if (request.path == "closed") {
                LoopbackServer::Reply reply;
                reply.close = true;
                return reply;
            }
            if (request.path == "stall") {
                LoopbackServer::Reply reply;
                reply.stall = true;
                return reply;
            }
            // The body is far longer than the 30 bytes the deadline test hands out.
            if (request.path == "trickle") {
                LoopbackServer::Reply reply
                    = LoopbackServer::raw(QByteArray(1000, 'x'), "audio/amr");
                reply.trickle = true;
                return reply;
            }
            return LoopbackServer::html("<div>404</div>", 404);
        });
    }
    // Tests compare request counts with absolute numbers, so requests from the previous case must
    // not linger.
    void init() { m_server->clearRequests(); }
    void cleanup()
    {
        // Runs after a failed case too, so a manual clock can't leak into the next test.
        platform::Clock::instance().setManual(false);
        QVERIFY(settled());
        QVERIFY(abandonedConnectionsClosed());
    }

    void theBodyArrivesOnTheGuiThreadLater()
    {
        auto answer = std::make_shared<Answer>();
        HttpFetch::get(m_base + "clip.amr", {}, nullptr, recorder(answer));
        // The event loop hasn't run since the call, so an answer here would mean the callback was
        // invoked from inside get().
        QCOMPARE(answer->calls, 0);
        QTRY_COMPARE(answer->calls, 1);
        QVERIFY(answer->result.ok());
        QCOMPARE(answer->result.status, 200);
        QCOMPARE(answer->result.body, clip);
        QCOMPARE(answer->result.contentType, QString("audio/amr"));
        QVERIFY(answer->onGuiThread);
    }

    void aWorkerThreadIsAnsweredOnTheGuiThread()
    {
        auto answer = std::make_shared<Answer>();
        QThread *worker = QThread::create(
            [this, answer] { HttpFetch::get(m_base + "clip.amr", {}, nullptr, recorder(answer)); });
        worker->start();
        // Blocks the main thread without running its event loop, so get() has to return without
        // help from there. The worker has finished before the answer is awaited, so delivery can't
        // depend on it.
        QVERIFY(worker->wait(testsupport::kWorkWaitMs));
        delete worker;
        QTRY_COMPARE(answer->calls, 1);
        QVERIFY(answer->result.ok());
        QVERIFY(answer->onGuiThread);
    }

    // The cap is 1 MiB except in the last row, where the 606-byte clip meets a cap of 100. Status
    // is kept even when the body is refused, and is 0 when the connection closed without a
    // response.
    void failuresComeWithoutABody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("status");
        QTest::newRow("not found page") << "missing" << qint64(1 << 20) << Failure::Status << 404;
        QTest::newRow("server error page")
            << "error-500" << qint64(1 << 20) << Failure::Status << 500;
        QTest::newRow("json error") << "json-404" << qint64(1 << 20) << Failure::Status << 404;
        QTest::newRow("html page") << "page" << qint64(1 << 20) << Failure::HtmlPage << 200;
        QTest::newRow("html page as octets")
            << "page-as-octets" << qint64(1 << 20) << Failure::HtmlPage << 200;
        QTest::newRow("closed connection")
            << "closed" << qint64(1 << 20) << Failure::Transport << 0;
        QTest::newRow("declared past the cap")
            << "clip.amr" << qint64(100) << Failure::TooLarge << 200;
    }
    void failuresComeWithoutABody()
    {
        QFETCH(QString, path);
        QFETCH(qint64, cap);
        QFETCH(Failure, failure);
        QFETCH(int, status);
        HttpFetch::Options options;
        options.maxBytes = cap;
        auto answer = std::make_shared<Answer>();
        HttpFetch::get(m_base + path, options, nullptr, recorder(answer));
        QTRY_COMPARE(answer->calls, 1);
        QCOMPARE(answer->result.failure, failure);
        QCOMPARE(answer->result.status, status);
        QVERIFY(answer->result.body.isEmpty());
        QVERIFY(!answer->result.ok());
        // Once the job is gone nothing more can come from it, so the second look at the count
        // catches a fetch that answers twice.
        QVERIFY(settled());
        QCOMPARE(answer->calls, 1);
    }

    void bodiesThatAreNoPage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("acceptHtml");
        QTest::newRow("a page, when pages are wanted") << "page" << true;
        QTest::newRow("a drawing in xml") << "svg" << false;
        QTest::newRow("an empty body") << "empty" << false;
        QTest::newRow("exactly at the cap") << "clip.amr" << false;
    }
    void bodiesThatAreNoPage()
    {
        QFETCH(QString, path);
        QFETCH(bool, acceptHtml);
        HttpFetch::Options options;
        options.acceptHtml = acceptHtml;
        // The cap is inclusive: 606 bytes against a limit of 606 must still pass. The page, at 67
        // bytes, is well below it.
        options.maxBytes = clip.size();
        auto answer = std::make_shared<Answer>();
        HttpFetch::get(m_base + path, options, nullptr, recorder(answer));
        QTRY_COMPARE(answer->calls, 1);
        QVERIFY(answer->result.ok());
        if (path == "page")
            QCOMPARE(answer->result.body, page);
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x";
        QTest::newRow("resource") << "qrc:/images/abc.svg";
        QTest::newRow("no host") << "http:///x";
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "not an address";
    }
    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, address);
        QVERIFY(!HttpFetch::isWebAddress(address));
        auto answer = std::make_shared<Answer>();
        HttpFetch::get(address, {}, nullptr, recorder(answer));
        // Even an address refused outright is answered later through the event loop, so callers
        // see one order of events for every outcome.
        QCOMPARE(answer->calls, 0);
        QTRY_COMPARE(answer->calls, 1);
        QCOMPARE(answer->result.failure, Failure::NotWebAddress);
        QCOMPARE(m_server->count(), 0);
    }

    // The total deadline holds however the bytes trickle in; the idle one runs again with
    // every byte.
    void deadlines_data()
    {
        QTest::addColumn<HttpFetch::Deadline>("deadline");
        QTest::addColumn<bool>("endsAtTheTime");
        QTest::newRow("total") << HttpFetch::Deadline::Total << true;
        QTest::newRow("idle") << HttpFetch::Deadline::Idle << false;
    }
    // With a limit of 3000 ms, the total deadline ends at 2700 + 300 = 3000. The idle one restarts
    // at the last bytes, at 2700, and so ends at 5700.
    void deadlines()
    {
        QFETCH(HttpFetch::Deadline, deadline);
        QFETCH(bool, endsAtTheTime);
        platform::Clock &clock = platform::Clock::instance();
        clock.setManual(true);
        HttpFetch::Options options;
        options.timeoutMs = 3000;
        options.deadline = deadline;
        auto answer = std::make_shared<Answer>();
        HttpFetch::get(m_base + "trickle", options, nullptr, recorder(answer));
        // This fetch's own connection, once the previous case's has gone.
        QVERIFY(m_server->waitForCount(1));
        QTRY_COMPARE(m_server->tricklingCount(), 1);
        // Bytes at 900, 1800 and 2700 ms.
        for (int i = 0; i < 3; ++i) {
            clock.advance(900);
            QCOMPARE(answer->calls, 0);
            const qint64 before = HttpFetch::bytesReceived();
            m_server->trickle(QByteArray(10, 'x'));
            // The bytes must have reached the fetch before the clock moves again, or the idle
            // deadline would restart from a later time. The counter is a running total, hence the
            // comparison with its earlier value.
            QTRY_COMPARE(HttpFetch::bytesReceived(), before + 10);
        }
        clock.advance(300);
        if (endsAtTheTime) {
            QCOMPARE(answer->calls, 1);
            QCOMPARE(answer->result.failure, Failure::TimedOut);
            return;
        }
        // 300 + 2699 = 2999 ms since the last bytes, one short of the limit.
        clock.advance(2699);
        QCOMPARE(answer->calls, 0);
        clock.advance(1);
        QCOMPARE(answer->calls, 1);
        QCOMPARE(answer->result.failure, Failure::TimedOut);
    }

    void aSilentServerTimesOut()
    {
        platform::Clock &clock = platform::Clock::instance();
        clock.setManual(true);
        HttpFetch::Options options;
        options.timeoutMs = 5000;
        auto answer = std::make_shared<Answer>();
        HttpFetch::get(m_base + "stall", options, nullptr, recorder(answer));
        QVERIFY(m_server->waitForCount(1));
        clock.advance(4999);
        QCOMPARE(answer->calls, 0);
        // The timeout is delivered from within advance(), so the count can be checked directly,
        // without waiting.
        clock.advance(1);
        QCOMPARE(answer->calls, 1);
        QCOMPARE(answer->result.failure, Failure::TimedOut);
        QCOMPARE(answer->result.status, 0);
    }

    void aContextThatGoesAwayStopsTheFetch()
    {
        auto answer = std::make_shared<Answer>();
        auto context = std::make_unique<QObject>();
        HttpFetch::get(m_base + "stall", {}, context.get(), recorder(answer));
        QVERIFY(m_server->waitForCount(1));
        QCOMPARE(HttpFetch::runningCount(), 1);
        context.reset();
        QVERIFY(settled());
        QCOMPARE(answer->calls, 0);

        // Gone before the fetch even started.
        context = std::make_unique<QObject>();
        HttpFetch::get(m_base + "clip.amr", {}, context.get(), recorder(answer));
        context.reset();
        QCoreApplication::processEvents(); // the start runs, and finds its context gone
        QCOMPARE(HttpFetch::runningCount(), 0);
        // Still the one request from the first half: the second fetch never reached the server.
        QCOMPARE(m_server->count(), 1);
        QCOMPARE(answer->calls, 0);
    }
};

// Creates a QCoreApplication with no GUI, so the "GUI thread" in these tests is the application's
// main thread.
QTEST_GUILESS_MAIN(TestHttpFetch)
#include "tst_httpfetch.moc"
