/*
 * Checks that the shared application's network indicator is on exactly while requests are
 * unanswered. The loopback server holds its replies, so the test itself decides when each request
 * ends and can read the indicator between the two releases.
 */
#include "LoopbackServer.h"
#include "TestHome.h"

#include "app/main/NetworkActivity.h"
#include "network/QDVNetworkManager.h"
#include "platform/ui/Application.h"

#include <QtTest>

using testsupport::LoopbackServer;

class TestNetworkActivity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void spinnerTurnsWhileRequestsAreInProgress()
    {
        LoopbackServer server;
        testsupport::useFreshHome(server.baseUrl());
        NetworkActivity::showInStatusBar();
        NetworkActivity::showInStatusBar(); // a second call adds no second connection
        LoopbackServer::Reply held = LoopbackServer::envelope(9002, {}, QVariantList());
        held.hold = true;
        server.setDefaultReply(held);

        platform::Application &app = platform::Application::shared();
        // The indicator must be off before the first request, or the later checks would prove
        // nothing.
        QVERIFY(!app.isNetworkActivityIndicatorVisible());
        int answered = 0;
        auto done = [&answered](const QVariant &, bool) {
            ++answered;
        };
        QDVNetworkManager::share()->V5Index("user_id=0&page=1", done);
        QDVNetworkManager::share()->V5Index("user_id=0&page=2", done);
        // Both requests must have arrived before one is released, so that one is surely left open.
        QVERIFY(server.waitForCount(2));
        QVERIFY(app.isNetworkActivityIndicatorVisible());

        // Still turning while one of the two is unanswered.
        server.release(1);
        QTRY_COMPARE(answered, 1);
        QVERIFY(app.isNetworkActivityIndicatorVisible());
        server.release();
        QTRY_COMPARE(answered, 2);
        // Polled rather than read once, since it may go off after the last callback.
        QTRY_VERIFY(!app.isNetworkActivityIndicatorVisible());
    }
};

QTEST_MAIN(TestNetworkActivity)
#include "tst_networkactivity.moc"
