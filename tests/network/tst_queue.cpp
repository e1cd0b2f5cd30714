#include "LoopbackServer.h"
#include "NetworkTestUtil.h"
#include "TestHome.h"

#include "network/HttpRequest.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "network/ReplyRule.h"
#include "platform/core/Clock.h"
#include "platform/core/PendingWork.h"

#include <QNetworkReply>
#include <QPointer>
#include <QtTest>

using testsupport::LoopbackServer;

namespace {

QString page(const wire::WireRequest &r)
{
    for (const auto &item : r.queryItems) {
        if (item.first == "page")
            return item.second;
    }
    return {};
}

QVariantMap dataField(const QVariantMap &params)
{
    return {{QStringLiteral("data"), QDV::jiami(QDV::dictionaryToJson(params))}};
}

} // namespace

// The request queue, the inactivity watchdog on the moved clock, and the lifetime of the
// screens that make calls.
class TestQueue : public QObject
{
    Q_OBJECT
    LoopbackServer *server = nullptr;
    QDVNetworkManager *manager = nullptr;

    // Runs the event loop until every call the queue runs has reached the server whole and
    // every reply the client still reads belongs to one of them: a call started beyond those
    // would show by then as one more reply, and a check that no further call went means
    // something.
    bool serverHasEveryRunningCall() const
    {
        return QTest::qWaitFor(
            [this] {
                int replies = 0;
                for (QNetworkReply *r : manager->networkQueue()->findChildren<QNetworkReply *>())
                    replies += r->isRunning() ? 1 : 0;
                return server->inFlight() == manager->networkQueue()->runningCount()
                    && server->inFlight() == replies;
            },
            testsupport::kWorkWaitMs);
    }

    // The one call under way, and the reply its client reads: what the test waits on before
    // it moves the clock, so the clock moves from the progress the client has really seen.
    HttpRequest *requestUnderWay() const
    {
        const auto requests = manager->networkQueue()->findChildren<HttpRequest *>();
        for (HttpRequest *r : requests) {
            if (!r->isFinished())
                return r;
        }
        return nullptr;
    }
    QNetworkReply *replyUnderWay() const
    {
        const auto replies = manager->networkQueue()->findChildren<QNetworkReply *>();
        for (QNetworkReply *r : replies) {
            if (r->isRunning())
                return r;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        server = new LoopbackServer(this);
        testsupport::useFreshHome(server->baseUrl());
        manager = QDVNetworkManager::share();
    }
    void cleanup()
    {
        server->release();
        QTRY_COMPARE(manager->networkQueue()->requestsCount(), 0);
        platform::Clock::instance().setManual(false);
        delete server;
        server = nullptr;
    }

    void atMostFourRunAndTheRestWaitInOrder()
    {
        LoopbackServer::Reply held = LoopbackServer::envelope(9002, {}, QVariantList());
        held.hold = true;
        server->setDefaultReply(held);
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 1; i <= 7; ++i) {
            outcomes.push_back(std::make_shared<Outcome>());
            manager->V5Index(QString("user_id=0&page=%1").arg(i), recorder(outcomes.back()));
        }
        QVERIFY(server->waitForCount(4));
        QVERIFY(serverHasEveryRunningCall());
        QCOMPARE(server->count(), 4);
        QCOMPARE(manager->networkQueue()->runningCount(), 4);
        QCOMPARE(manager->networkQueue()->requestsCount(), 7);

        server->release(1);
        QVERIFY(server->waitForCount(5));
        QVERIFY(serverHasEveryRunningCall());
        QCOMPARE(server->count(), 5);
        QCOMPARE(page(server->last()), QString("5"));
        // One place at a time, so that each call that waits is seen to start alone: two started
        // together go out on two connections, which the server may read in either order.
        server->release(1);
        QVERIFY(server->waitForCount(6));
        QCOMPARE(page(server->last()), QString("6"));

        server->setDefaultReply(LoopbackServer::envelope(9002, {}, QVariantList()));
        server->release();
        QTRY_COMPARE(manager->networkQueue()->requestsCount(), 0);
        QCOMPARE(server->count(), 7);
        QCOMPARE(server->maxInFlight(), 4);
        QStringList pages;
        for (const auto &r : server->requests())
            pages << page(r);
        QCOMPARE(pages.mid(4), QStringList({"5", "6", "7"}));
        for (const auto &o : outcomes) {
            QCOMPARE(o->calls, 1);
            QVERIFY(o->success);
            QVERIFY(o->onGuiThread);
        }
    }

    void completionMayQueueNewCalls()
    {
        server->setDefaultReply(LoopbackServer::envelope(9002, {}, QVariantList()));
        int completed = 0;
        std::function<void(int)> chain = [&](int n) {
            manager->V5Index(QString("user_id=0&page=%1").arg(n),
                             [&, n](const QVariant &, bool ok) {
                                 QVERIFY(ok);
                                 ++completed;
                                 if (n < 6) {
                                     chain(n + 1);
                                     chain(n + 1);
                                 }
                             });
        };
        chain(5);
        QTRY_COMPARE(completed, 3);
        QTRY_COMPARE(manager->networkQueue()->requestsCount(), 0);
        QCOMPARE(server->count(), 3);
    }

    void aFailedRequestLeavesTheOthersAlone()
    {
        server->setHandler([](const wire::WireRequest &r) {
            LoopbackServer::Reply reply = LoopbackServer::envelope(9002, {}, QVariantList());
            reply.close = page(r) == "2";
            return reply;
        });
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 1; i <= 3; ++i) {
            outcomes.push_back(std::make_shared<Outcome>());
            manager->V5Index(QString("user_id=0&page=%1").arg(i), recorder(outcomes.back()));
        }
        QTRY_VERIFY(outcomes[0]->calls && outcomes[1]->calls && outcomes[2]->calls);
        QVERIFY(outcomes[0]->success);
        QVERIFY(!outcomes[1]->success);
        QCOMPARE(outcomes[1]->result.toString(), ReplyRule::timeoutText());
        QVERIFY(outcomes[2]->success);
    }

    void watchdogFiresAfterTenSecondsWithoutProgress()
    {
        platform::Clock::instance().setManual(true);
        LoopbackServer::Reply stall;
        stall.stall = true;
        server->setDefaultReply(stall);
        const int before = logRecords();
        auto outcome = std::make_shared<Outcome>();
        manager->V5Index("user_id=0&page=1", recorder(outcome));
        QPointer<QNetworkReply> reply = replyUnderWay();
        QPointer<HttpRequest> request = requestUnderWay();
        QVERIFY(reply && request);
        QSignalSpy sent(reply.data(), &QNetworkReply::requestSent);
        QVERIFY(server->waitForCount(1));
        // The client has seen its request go: the clock moves from the last progress it saw.
        QTRY_VERIFY(!sent.isEmpty());
        platform::Clock::instance().advance(9900);
        QVERIFY(request && !request->isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(outcome->calls, 0);
        platform::Clock::instance().advance(200);
        QTRY_COMPARE(outcome->calls, 1);
        QVERIFY(!outcome->success);
        QCOMPARE(outcome->result.toString(), ReplyRule::timeoutText());
        QCOMPARE(logRecords(), before + 1);
        QCOMPARE(server->count(), 1);
    }

    void progressRestartsTheWatchdog_data()
    {
        QTest::addColumn<bool>("progressHeldBack");
        // Only Qt's progress reports restart it here: the bytes wait in the reply, unread.
        QTest::newRow("progress reported") << false;
        // Qt spaces its download progress reports out in time: bytes that come soon after the
        // start or the last report come without one. The bytes read restart it then.
        QTest::newRow("progress held back") << true;
    }
    void progressRestartsTheWatchdog()
    {
        QFETCH(bool, progressHeldBack);
        platform::Clock::instance().setManual(true);
        const QByteArray first = "{\"code\":9002,";
        // Room for bytes that come one by one until Qt reports them; JSON allows the spaces.
        const QByteArray room(4096, ' ');
        const QByteArray whole = first + room + "\"info\":[]}";
        LoopbackServer::Reply slow = LoopbackServer::raw(whole, "application/json");
        slow.trickle = true;
        server->setDefaultReply(slow);
        auto outcome = std::make_shared<Outcome>();
        manager->V5Index("user_id=0&page=1", recorder(outcome));
        QPointer<QNetworkReply> reply = replyUnderWay();
        QPointer<HttpRequest> request = requestUnderWay();
        QVERIFY(reply && request);
        QSignalSpy progress(reply.data(), &QNetworkReply::downloadProgress);
        if (progressHeldBack)
            QObject::disconnect(reply, SIGNAL(downloadProgress(qint64, qint64)), request, nullptr);
        else
            QObject::disconnect(reply, SIGNAL(readyRead()), request, nullptr);
        QTRY_COMPARE(server->tricklingCount(), 1);
        QTRY_VERIFY(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        platform::Clock::instance().advance(9000);
        server->trickle(first);
        qsizetype sent = first.size();
        if (progressHeldBack) {
            QTRY_COMPARE(request->responseData(), first);
        } else {
            QTRY_COMPARE(reply->bytesAvailable(), sent);
            while (progress.isEmpty() || progress.last().at(0).toLongLong() < sent) {
                QVERIFY(sent < first.size() + room.size());
                server->trickle(" ");
                ++sent;
                QTRY_COMPARE(reply->bytesAvailable(), sent);
            }
        }
        // Eighteen seconds after the request went, but only nine after the last bytes came.
        platform::Clock::instance().advance(9000);
        QVERIFY(request && !request->isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(outcome->calls, 0);
        server->trickle(whole.mid(sent));
        QTRY_COMPARE(outcome->calls, 1);
        QVERIFY(outcome->success);
    }

    void stalledFormPostFailsWithinFifteenSeconds()
    {
        platform::Clock::instance().setManual(true);
        LoopbackServer::Reply stall;
        stall.stall = true;
        server->setDefaultReply(stall);
        auto outcome = std::make_shared<Outcome>();
        manager->V5fan(dataField({{"content", "x"}}), recorder(outcome));
        QPointer<QNetworkReply> reply = replyUnderWay();
        QPointer<HttpRequest> request = requestUnderWay();
        QVERIFY(reply && request);
        QSignalSpy sent(reply.data(), &QNetworkReply::uploadProgress);
        QVERIFY(server->waitForCount(1));
        // The whole body has gone, well inside the first buffer, and the client has seen it
        // go: still pending at 14.9 s.
        QTRY_VERIFY(!sent.isEmpty() && sent.last().at(0).toLongLong() > 0
                    && sent.last().at(0) == sent.last().at(1));
        platform::Clock::instance().advance(9900);
        QVERIFY(request && !request->isFinished());
        platform::Clock::instance().advance(5000);
        QVERIFY(request && !request->isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(outcome->calls, 0);
        QCOMPARE(manager->networkQueue()->requestsCount(), 1);
        platform::Clock::instance().advance(200);
        QTRY_COMPARE(outcome->calls, 1);
        QCOMPARE(outcome->result.toString(), ReplyRule::timeoutText());
    }

    void ownerIsKeptUntilItsCallsReported()
    {
        LoopbackServer::Reply held = LoopbackServer::envelope(1901);
        held.hold = true;
        server->setDefaultReply(held);
        auto *screen = new QObject;
        QPointer<QObject> guard(screen);
        bool ranWithScreenAlive = false;
        manager->V5fan(
            dataField({{"content", "x"}}),
            [&](const QVariant &, bool) { ranWithScreenAlive = !guard.isNull(); }, screen);
        manager->V5fan(dataField({{"content", "y"}}), {}, screen);
        QCOMPARE(platform::PendingWork::instance().count(screen), 2);
        platform::PendingWork::instance().deleteWhenIdle(screen);
        QVERIFY(server->waitForCount(2));
        // Both calls are held at the server; a screen given up too early would go with the
        // deferred deletes posted so far.
        QCOMPARE(platform::PendingWork::instance().count(screen), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
        server->release(1);
        QTRY_COMPARE(platform::PendingWork::instance().count(screen), 1);
        QVERIFY(guard);
        server->release();
        QTRY_VERIFY(guard.isNull());
        QVERIFY(ranWithScreenAlive);
    }

    void completionNeverReachesAnOwnerDeletedByOtherMeans()
    {
        LoopbackServer::Reply held = LoopbackServer::envelope(1901);
        held.hold = true;
        server->setDefaultReply(held);
        auto *screen = new QObject;
        int calls = 0;
        auto unowned = std::make_shared<Outcome>();
        manager->V5fan(
            dataField({{"content", "x"}}), [&](const QVariant &, bool) { ++calls; }, screen);
        manager->V5fan(dataField({{"content", "y"}}), recorder(unowned));
        QVERIFY(server->waitForCount(2));
        delete screen;
        server->release();
        QTRY_COMPARE(unowned->calls, 1);
        QTRY_COMPARE(manager->networkQueue()->requestsCount(), 0);
        QCOMPARE(calls, 0);
    }

    void callWithoutCompletionStillSends()
    {
        server->setDefaultReply(LoopbackServer::envelope(1901));
        manager->V5fan(dataField({{"content", "x"}}));
        QVERIFY(server->waitForCount(1));
        QTRY_COMPARE(manager->networkQueue()->requestsCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
