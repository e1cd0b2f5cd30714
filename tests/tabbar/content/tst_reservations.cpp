/*
 * Runs the reservation list against a loopback server, and two smaller screens without one,
 * checking requests, paging, frames and navigation. A list test fills Server::reservationPages,
 * installs the server and shows the list; pullUp() and pullDown() then trigger further requests,
 * and the pager's titles tell which answers were taken. Replies can be replaced between requests
 * or held until release(), which lets a test choose the order in which they arrive. Sign-in comes
 * before the list is shown, because the user id is part of its query.
 */
#include "QueueIdle.h"
#include "TabbarFixture.h"

#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/content/Test2ViewController.h"
#include "tabbar/content/TestViewController.h"
#include "tabbar/content/V3ReserveViewController.h"
#include "tabbar/content/V3VideoDTableViewCell.h"
#include "tabbar/content/V3VideoViewController.h"

using namespace tabtest;
using platform::Screen;

namespace {

// The id is padded to two digits and used as the day, so id 1 gives day 01. Ids from 1 to 31 make
// real days, and the highest used here is 31.
QVariantMap reservation(int id)
{
    return {{"image", QString()},
            {"start_time", QStringLiteral("2026-12-%1 20:00").arg(id, 2, 10, QLatin1Char('0'))},
            {"title", QStringLiteral("预约 %1").arg(id)}};
}

// Ids run on from first: reservations(4, 2) holds 4 and 5. Distinct ranges let a test see which
// reply a row came from.
QVariantList reservations(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(reservation(first + i));
    return rows;
}

// Mirrors reservations(): the same arguments give the titles that those rows should show.
QStringList reservationTitles(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("预约 %1").arg(first + i);
    return out;
}

// A user id whose query's Base64 holds "+", "/" and "=", none of which may be re-encoded
// on the way (ids of digits alone can only give "=").
QString awkwardUser()
{
    // In the query, "d=>" encodes as "ZD0+" and ">>?" as "Pj4/". The 19 bytes leave a lone "1" at
    // the end, which becomes "MQ==".
    const QString user = QStringLiteral(">>>?");
    const QByteArray b64 = QString("user_id=%1&page=1").arg(user).toUtf8().toBase64();
    // If one of the three characters were missing the result would be empty, and the caller's
    // check would fail instead of the test passing without proving anything.
    return b64.contains('+') && b64.contains('/') && b64.contains('=') ? user : QString();
}

// The reservation list pushed inside the home tab of a tab bar, as the mine tab does.
struct Opened
{
    // Both are plain pointers for the test to look through; nothing here deletes them.
    TabbarViewController *bar = nullptr;
    V3VideoViewController *list = nullptr;
};

// The tab bar is shown and left to settle before the list is pushed, so the start-up work of the
// tabs does not mix with the list's.
Opened openInBar(Stage &stage, const QSize &size = QSize(320, 568))
{
    stage.makeWindow(size);
    Opened opened;
    opened.bar = new TabbarViewController;
    stage.window->setRootViewController(opened.bar);
    stage.window->show();
    Stage::waitIdle();
    opened.list = new V3VideoViewController;
    opened.bar->controllers().at(0)->pushViewController(opened.list, false);
    return opened;
}

} // namespace

class TestReservations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingAsksPageOneOfTheUser()
    {
        Stage stage;
        const QString user = awkwardUser();
        QVERIFY(!user.isEmpty());
        Stage::signIn(user);
        Server server;
        server.reservationPages.insert(1, LoopbackServer::envelope(2803, {}, reservations(1, 3)));
        server.install(stage);
        Opened opened = openInBar(stage);
        V3VideoViewController *list = opened.list;
        QTRY_COMPARE(list->pager().count(), 3);
        Stage::waitIdle();

        const QList<wire::WireRequest> sent = stage.requestsOf(kReservations);
        // Opening asks for one page and does not fetch ahead.
        QCOMPARE(sent.size(), 1);
        const QByteArray b64 = QString("user_id=%1&page=1").arg(user).toUtf8().toBase64();
        // The target is compared as sent, so a percent-encoded "+", "/" or "=" would fail here.
        // The next line compares the query in readable form.
        QCOMPARE(sent.first().target, "/PersonalAppointment/Information?data=" + b64);
        QCOMPARE(sent.first().query, QString("user_id=%1&page=1").arg(user));

        // Frames at k = 1 on a screen that is neither 667 nor 736 high.
        QCOMPARE(list->mesTab()->geometry(), QRect(0, 0, 320, Screen::bounds().height() - 15));
        // The second row starts where the first ends, 192 down, which fixes the row height as
        // well.
        QCOMPARE(list->mesTab()->rectForRowAtIndexPath({0, 1}), QRectF(0, 192, 320, 192));
        auto *cell
            = qobject_cast<V3VideoDTableViewCell *>(list->mesTab()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        // titleName shows the start time and tapLab the title, the reverse of what the names
        // suggest.
        QCOMPARE(cell->titleName->text(), QString("2026-12-01 20:00"));
        QCOMPARE(cell->tapLab->text(), QString("预约 1"));
        QCOMPARE(cell->picImg->geometry(), QRect(0, 0, 320, 192));
        QCOMPARE(cell->titleName->geometry(), QRect(0, 80, 320, 15));
        QCOMPARE(cell->tapLab->geometry(), QRect(0, 105, 320, 10));
        auto *title = qobject_cast<platform::Label *>(list->navigationItem()->titleView());
        QCOMPARE(title->text(), QString("我的预约"));

        // The tab bar hides while the list shows and comes back when it leaves.
        QVERIFY(opened.bar->tabBar()->isHidden());
        testsupport::saveScreen(stage.window.get(), "reservations_320x568");
        QTest::mouseClick(list->navigationItem()->leftBarButtonItem()->customView(),
                          Qt::LeftButton);
        Stage::settle();
        // Only the tab's own root is left, so the list was popped.
        QCOMPARE(opened.bar->controllers().at(0)->viewControllers().size(), 1);
        QVERIFY(!opened.bar->tabBar()->isHidden());
        Stage::waitIdle();
    }

    void the667Correction()
    {
        Stage stage;
        Server server;
        server.install(stage);
        auto *list = new V3VideoViewController;
        stage.show(list);
        Stage::waitIdle();
        // 13 × 375 / 320 = 15.23, rounded to 15. Scaling the 15 of the 320 wide screen would give
        // 17.58, so this size needs its own constant.
        QCOMPARE(list->mesTab()->geometry(),
                 QRect(0, 0, 375, Screen::bounds().height() - qRound(13 * 375 / 320.0)));
    }

    // A failed page 2 keeps the rows and stops pull-up until a pull-down succeeds.
    void failuresKeepRowsAndPullDownRestoresPaging()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        server.reservationPages.insert(1, LoopbackServer::envelope(2803, {}, reservations(1, 3)));
        // Page 2 answers with HTML where the list expects an envelope, which makes the request
        // fail although a reply arrives.
        server.reservationPages.insert(2, LoopbackServer::html("<div>oops</div>"));
        server.install(stage);
        auto *list = new V3VideoViewController;
        stage.show(list);
        QTRY_COMPARE(list->pager().count(), 3);
        Stage::waitIdle();
        pullUp(list->mesTab());
        Stage::waitIdle();
        QCOMPARE(titles(list->pager()), reservationTitles(1, 3));
        // canMove() is true while pull-up is stopped and false again once the pull-down has
        // succeeded.
        QVERIFY(list->pager().canMove());
        pullUp(list->mesTab());
        Stage::waitIdle();
        // One request each for pages 1 and 2: the second pull-up sent nothing. The footer must
        // still stop spinning, or it would stay busy for good.
        QCOMPARE(stage.requestsTo(kReservations), 2);
        QVERIFY(!list->refreshFooter()->isRefreshing());

        // Replaced after install(), so the requests that follow get these answers.
        server.reservationPages.insert(1, LoopbackServer::envelope(2803, {}, reservations(4, 2)));
        server.reservationPages.insert(2, LoopbackServer::envelope(2804, {}, QVariantList()));
        server.reservationPages.insert(3, LoopbackServer::envelope(2804, {}, reservations(9, 1)));
        pullDown(list->mesTab());
        Stage::waitIdle();
        // A successful page 1 replaces the old rows instead of adding to them.
        QCOMPARE(titles(list->pager()), reservationTitles(4, 2));
        QVERIFY(!list->pager().canMove());
        // An empty page adds nothing; the next pull-up asks for the page after it.
        pullUp(list->mesTab());
        Stage::waitIdle();
        QCOMPARE(list->pager().count(), 2);
        pullUp(list->mesTab());
        Stage::waitIdle();
        // The page number moved on although page 2 was empty, so paging does not get stuck asking
        // for it.
        QCOMPARE(stage.requestsOf(kReservations).last().query, QString("user_id=8&page=3"));
        QCOMPARE(titles(list->pager()), reservationTitles(4, 2) + reservationTitles(9, 1));
        QVERIFY(!list->header()->isRefreshing());
    }

    // A page 2 that arrives after a newer page 1 is dropped.
    void aLateOlderPageIsDropped()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        server.reservationPages.insert(1, LoopbackServer::envelope(2803, {}, reservations(1, 3)));
        // Ids 30 and 31 appear in no other reply of this test, so a late row would stand out.
        LoopbackServer::Reply late = LoopbackServer::envelope(2804, {}, reservations(30, 2));
        late.hold = true;
        server.reservationPages.insert(2, late);
        server.install(stage);
        auto *list = new V3VideoViewController;
        stage.show(list);
        QTRY_COMPARE(list->pager().count(), 3);
        Stage::waitIdle();
        pullUp(list->mesTab());
        // The page 2 request must have reached the server before the pull-down, or there would be
        // no older answer to arrive late.
        QTRY_COMPARE(stage.server->heldCount(), 1);
        server.reservationPages.insert(1, LoopbackServer::envelope(2803, {}, reservations(5, 1)));
        pullDown(list->mesTab());
        QTRY_COMPARE(titles(list->pager()), reservationTitles(5, 1));
        stage.server->release();
        // The released reply needs time to come in; comparing at once could pass before it was
        // handled.
        Stage::waitIdle();
        QCOMPARE(titles(list->pager()), reservationTitles(5, 1));
    }

    // The pull-down's page 1 held back while the pull-up after it answers: page 2 waits for
    // it, asked again by the next pull-up, and is listed after the new page 1.
    void aLaterPageWaitsForItsFirstPage()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        server.reservationPages.insert(1, LoopbackServer::envelope(2803, {}, reservations(1, 3)));
        server.reservationPages.insert(2, LoopbackServer::envelope(2804, {}, reservations(30, 2)));
        server.install(stage);
        auto *list = new V3VideoViewController;
        stage.show(list);
        QTRY_COMPARE(list->pager().count(), 3);
        Stage::waitIdle();
        // Only the refreshed page 1 is held. Page 2 is free to answer, so it overtakes.
        LoopbackServer::Reply first = LoopbackServer::envelope(2803, {}, reservations(5, 2));
        first.hold = true;
        server.reservationPages.insert(1, first);
        pullDown(list->mesTab());
        QTRY_COMPARE(stage.server->heldCount(), 1);
        pullUp(list->mesTab());
        // The pull-up raises the page at once, before an answer is in.
        QCOMPARE(list->pager().page(), 2);
        // Page 2's answer came ahead of its page 1, so it is not listed and the page falls back to
        // 1. That lets the next pull-up ask for 2 again.
        QTRY_COMPARE(list->pager().page(), 1);
        QCOMPARE(titles(list->pager()), reservationTitles(1, 3));
        // The early page 2 must not end the pull-down, whose own reply is still held.
        QVERIFY(list->header()->isRefreshing());
        stage.server->release();
        QTRY_COMPARE(titles(list->pager()), reservationTitles(5, 2));
        Stage::waitIdle();
        pullUp(list->mesTab());
        Stage::waitIdle();
        QCOMPARE(titles(list->pager()), reservationTitles(5, 2) + reservationTitles(30, 2));
        // Rows 5, 6, 30 and 31: the table has followed the pager.
        QCOMPARE(list->mesTab()->numberOfRowsInSection(0), 4);
    }

    void theEmptyActivitiesScreen()
    {
        Stage stage;
        auto *screen = new V3ReserveViewController;
        stage.show(screen, QSize(320, 568));
        Stage::settle();
        auto *title = qobject_cast<platform::Label *>(screen->navigationItem()->titleView());
        QCOMPARE(title->text(), QString("我的活动"));
        auto *back = qobject_cast<platform::Button *>(
            screen->navigationItem()->leftBarButtonItem()->customView());
        QCOMPARE(back->geometry().size(), QSize(40, 40));
        // Copies of one image share a cache key, so this holds when both come from the same cached
        // picture, a stricter check than equal pixels.
        QCOMPARE(back->image().cacheKey(), platform::imageNamed("back").cacheKey());
        QTest::mouseClick(back, Qt::LeftButton);
        Stage::settle();
        // The screen is the root of its stack, so the back button has nothing to pop.
        QCOMPARE(stage.nav->topViewController(), screen);
        // The queue is emptied first, so a request sent late would be on record before the next
        // check.
        QVERIFY(testsupport::waitForIdleQueue());
        QVERIFY(stage.server->requests().isEmpty());
        testsupport::saveScreen(stage.window.get(), "reserve_empty");
    }

    // The slide runs on the clock; a second tap during it is ignored; the sign-up page
    // pops back to a preview ready to slide again.
    void thePrototypeSlide()
    {
        Stage stage;
        auto *preview = new TestViewController;
        stage.show(preview, QSize(320, 568));
        Stage::settle();
        QVERIFY(stage.nav->isNavigationBarHidden());
        // Kept to compare with later, since the picture must be back in this place after the
        // slide.
        const QRect away = preview->img()->geometry();
        // Half a screen left of and above the origin. QRectF is used because QRect::center() works
        // in whole pixels.
        QCOMPARE(QRectF(away).center(), QPointF(-160, -284));
        QCOMPARE(preview->button()->geometry(), QRect(80, 100, 80, 40));
        QCOMPARE(preview->button()->title(), QString("预告"));

        QTest::mouseClick(preview->button(), Qt::LeftButton);
        QVERIFY(preview->isSliding());
        platform::Clock::instance().advance(TestViewController::slideMs / 2);
        QCoreApplication::processEvents();
        const QPointF halfway = QRectF(preview->img()->geometry()).center();
        // Strictly between the start at -160 and the screen's centre at 160. The range leaves the
        // easing of the slide open.
        QVERIFY(halfway.x() > -160 && halfway.x() < 160);
        QTest::mouseClick(preview->button(), Qt::LeftButton);
        // A full duration from the halfway point is more than the first slide needs. A second
        // slide started by the extra tap could push another page, which the next check would
        // count.
        Stage::settle(TestViewController::slideMs);
        QCOMPARE(stage.nav->viewControllers().size(), 2);
        auto *signUp = qobject_cast<Test2ViewController *>(stage.nav->topViewController());
        QVERIFY(signUp);
        QCOMPARE(preview->img()->geometry(), away);
        QCOMPARE(signUp->button()->title(), QString("我要报名"));
        QCOMPARE(signUp->button()->geometry(), QRect(200, 400, 80, 40));
        testsupport::saveScreen(stage.window.get(), "prototype_signup");

        QTest::mouseClick(signUp->button(), Qt::LeftButton);
        // The clock is not advanced here, so the pop has to finish without an animation.
        QCoreApplication::processEvents();
        QCOMPARE(stage.nav->topViewController(), preview);
        QVERIFY(stage.nav->isNavigationBarHidden());
        QCOMPARE(preview->img()->geometry(), away);
        // A slide still marked as running would make the preview ignore the next tap.
        QVERIFY(!preview->isSliding());
        testsupport::saveScreen(stage.window.get(), "prototype_preview");
    }
};

QTEST_MAIN(TestReservations)
#include "tst_reservations.moc"
