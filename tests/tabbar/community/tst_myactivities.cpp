/*
 * Plays one user's activity list against scripted replies from a loopback server and checks what
 * is asked, listed and opened. A test signs in, scripts page 1 on its Server, installs that into
 * its Stage and then shows V3ActiveViewController, which asks for page 1 as it appears. After
 * that, gestures alternate with waits, and the results are read from the pager, the table and the
 * stage's log of requests. Replies can be changed between gestures; the next request for that page
 * gets the new one.
 */
#include "ListsFixture.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/community/V3ActiveViewController.h"
#include "tabbar/content/V3ActivityTableViewCell.h"
#include "tabbar/content/V3MainActivityViewController.h"

using namespace listtest;
using platform::Screen;

namespace {

QVariantMap activity(const QVariant &id)
{
    return {{"id", id},
            {"image", QString()},
            {"title", QStringLiteral("活动 %1").arg(QDV::textValue(id))}};
}

// The ids are consecutive text: activities(1, 3) gives "1", "2" and "3". Calling activity()
// directly with an int keeps the id a number instead.
QVariantList activities(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(activity(QString::number(first + i)));
    return rows;
}

} // namespace

class tst_MyActivities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pushed inside a tab bar, as the mine tab does: the tab bar hides while it shows, and
    // again on the way back from an activity.
    void firstAppearanceInsideTheTabBar()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        server.setPage(kActivities, 1, LoopbackServer::envelope(4803, {}, activities(1, 3)));
        server.install(stage);
        stage.makeWindow(QSize(320, 568));
        auto *bar = new TabbarViewController;
        stage.window->setRootViewController(bar);
        stage.window->show();
        Stage::waitIdle();
        auto *list = new V3ActiveViewController;
        platform::NavigationController *nav = bar->controllers().at(0);
        nav->pushViewController(list, false);
        QTRY_COMPARE(list->list().pager.count(), 3);
        Stage::waitIdle();
        QCOMPARE(stage.requestsOf(kActivities).first().query, QString("user_id=8&page=1"));
        // The query travels base64-encoded in one data parameter; the query field compared above
        // is its decoded form.
        QCOMPARE(stage.requestsOf(kActivities).first().target,
                 "/PersonalActivity/Information?data=" + QByteArray("user_id=8&page=1").toBase64());
        QVERIFY(bar->tabBar()->isHidden());
        QCOMPARE(list->tabV()->geometry(), QRect(0, 0, 320, Screen::bounds().height() - 15));
        // Row 1 starts at 192 because row 0 is 192 high.
        QCOMPARE(list->tabV()->rectForRowAtIndexPath({0, 1}), QRectF(0, 192, 320, 192));
        auto *title = qobject_cast<platform::Label *>(list->navigationItem()->titleView());
        QCOMPARE(title->text(), QString("我的活动"));
        QVERIFY(!list->navigationItem()->rightBarButtonItem());
        QVERIFY(
            qobject_cast<V3ActivityTableViewCell *>(list->tabV()->cellForRowAtIndexPath({0, 0})));
        testsupport::saveScreen(stage.window.get(), "myactivities_320x568");

        tapRow(list->tabV(), 1);
        Stage::settle();
        auto *opened = qobject_cast<V3MainActivityViewController *>(nav->viewControllers().last());
        QVERIFY(opened);
        // Row 1 is the second activity, so its id is "2": the ids start at 1.
        QCOMPARE(opened->activity_id(), QString("2"));
        nav->popViewController(false);
        Stage::settle();
        Stage::waitIdle();
        QVERIFY(bar->tabBar()->isHidden());
        QCOMPARE(stage.requestsOf(kActivities).last().query, QString("user_id=8&page=1"));
        // Coming back asks page 1 again; the same three rows are not added a second time, which
        // would make 6.
        QCOMPARE(list->list().pager.count(), 3);

        nav->popViewController(false);
        Stage::settle();
        QVERIFY(!bar->tabBar()->isHidden());
        Stage::waitIdle();
    }

    void paging()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        server.setPage(kActivities, 1, LoopbackServer::envelope(4803, {}, QVariantList()));
        server.install(stage);
        auto *list = new V3ActiveViewController;
        stage.show(list, QSize(375, 667));
        Stage::waitIdle();
        // An empty list: an empty table, spinners stopped.
        QCOMPARE(list->list().pager.count(), 0);
        QVERIFY(!list->list().header()->isRefreshing());
        // 13 * 375 / 320 is 15.23, rounded to 15, so the table ends 15 short of the screen's
        // height.
        QCOMPARE(list->tabV()->geometry(),
                 QRect(0, 0, 375, Screen::bounds().height() - qRound(13 * 375 / 320.0)));

        // Pull-up fails, a second pull-up sends nothing, a pull-down clears the block.
        tabtest::pullUp(list->tabV());
        Stage::waitIdle();
        // canMove() being true is the blocked state: it is set when a later page fails, and
        // pull-ups then send nothing until a pull-down resets it.
        QVERIFY(list->list().pager.canMove());
        const int asked = stage.requestsTo(kActivities);
        tabtest::pullUp(list->tabV());
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.requestsTo(kActivities), asked);
        server.setPage(kActivities, 1,
                       LoopbackServer::envelope(4803, {}, QVariantList {activity(7), activity(8)}));
        server.setPage(kActivities, 2,
                       LoopbackServer::envelope(4804, {}, QVariantList {activity(7), activity(9)}));
        tabtest::pullDown(list->tabV());
        Stage::waitIdle();
        QVERIFY(!list->list().pager.canMove());
        tabtest::pullUp(list->tabV());
        Stage::waitIdle();
        // A row already listed is listed once; ids as numbers open as text.
        QCOMPARE(idsOf(list->list().pager), (QStringList {"7", "8", "9"}));
        // Activity 9 is gone from page 2 on the server, 10 came.
        server.setPage(kActivities, 2,
                       LoopbackServer::envelope(4804, {}, QVariantList {activity(10)}));
        tapRow(list->tabV(), 0);
        Stage::settle();
        auto *opened
            = qobject_cast<V3MainActivityViewController *>(stage.nav->viewControllers().last());
        QVERIFY(opened);
        QCOMPARE(opened->activity_id(), QString("7"));
        stage.nav->popViewController(false);
        Stage::settle();
        Stage::waitIdle();
        // Back from the activity: page 2 asked again, in the place of its own rows.
        QCOMPARE(stage.requestsOf(kActivities).last().query, QString("user_id=8&page=2"));
        // Row 7 stayed credited to page 1 when page 2 repeated it, so page 2 owned only 9. Its new
        // reply swaps 9 for 10 and leaves 7 and 8 alone.
        QCOMPARE(idsOf(list->list().pager), (QStringList {"7", "8", "10"}));
        QCOMPARE(list->tabV()->numberOfRowsInSection(0), 3);

        // Replies that are no list change nothing.
        for (const QVariant &info : {QVariant(QString()), QVariant::fromValue(nullptr),
                                     QVariant(QVariantMap {{"id", "1"}}), QVariant(3)}) {
            // The count stays at 3, which includes row 10 from page 2: a pull-down drops the old
            // rows when a proper list arrives, not when it is asked for.
            server.setPage(kActivities, 1, LoopbackServer::envelope(4803, {}, info));
            tabtest::pullDown(list->tabV());
            Stage::waitIdle();
            QCOMPARE(list->list().pager.count(), 3);
        }
    }
};

// The test class is declared in a source file, so its generated meta-object code is included after
// it.
QTEST_MAIN(tst_MyActivities)
#include "tst_myactivities.moc"
