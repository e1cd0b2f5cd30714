/*
 * Drives the home tab and its two carousels through QtTest against a loopback server. A test
 * normally builds a Stage, queues replies in Picks, shows the controller, waits until it is idle,
 * then compares its pager, table, stored pages and the requests the server saw. The home tab asks
 * for its banner first and for picks after that, so the replies must be in place before the
 * controller appears. Pulls, taps and held replies then exercise paging, late answers and
 * navigation, while the carousel tests build the views directly without a server.
 */
#include "TabbarFixture.h"

#include "ReplyRows.h"
#include "common/FirstPageStore.h"
#include "common/IndexModel.h"
#include "platform/core/Paths.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/content/ADDelegate.h"
#include "tabbar/content/ADView.h"
#include "tabbar/content/BannerView.h"
#include "tabbar/content/V3CourseViewController.h"
#include "tabbar/content/V3IndexTableViewCell.h"
#include "tabbar/content/V3IndexViewController.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/content/V3ZixunViewController.h"
#include "tabbar/content/core/LunboModel.h"
#include "tabbar/live/V3DetailVideoViewController.h"

#include <QFile>
#include <sqlite3.h>

using namespace tabtest;
using platform::IndexPath;
using platform::Screen;

namespace {

// Picks replies handed out in the order the requests come.
struct Picks
{
    // Consumed from the front, one reply per picks request, whatever page was asked. Once it is
    // empty, further picks requests get the failing 1700 envelope, so a test that queues too few
    // replies sees a failed load and not a hang.
    QList<LoopbackServer::Reply> queue;
    // Kept apart from the queue and never used up: each banner request gets the current value.
    // Tests replace it, or set its hold flag, before the appearance they want to influence.
    LoopbackServer::Reply banner = LoopbackServer::envelope(7001, {}, banners(3));

    // The handler captures this object and reads both members when a request arrives. Replies
    // appended or altered after install() therefore still count, which the tests that queue pulls
    // later depend on. The Picks object has to be alive whenever a request comes in.
    void install(Stage &stage)
    {
        stage.server->setHandler([this](const wire::WireRequest &r) {
            if (r.path == kBanner)
                return banner;
            if (r.path == kPicks && !queue.isEmpty())
                return queue.takeFirst();
            return LoopbackServer::envelope(1700, "失败");
        });
    }
};

// Turns the short names used in the test tables into replies. Codes 1701 and 1703 both carry a
// page that the tests expect to be accepted, and 1702 stands apart from 1700: it clears the list,
// whereas 1700 falls back on the stored page. An unknown name aborts the run, so a misspelt table
// entry cannot pass as some other reply.
LoopbackServer::Reply replyOf(const QString &kind)
{
    if (kind == "ok1")
        return LoopbackServer::envelope(1701, {}, picks(1, 5));
    if (kind == "ok2")
        return LoopbackServer::envelope(1701, {}, picks(6, 5));
    if (kind == "okNew")
        return LoopbackServer::envelope(1703, {}, picks(20, 3));
    if (kind == "empty")
        return LoopbackServer::envelope(1703, {}, QVariantList());
    // Only one of the four entries is a dictionary. The list is expected to show that single pick
    // and to skip the text, the number and the nested list.
    if (kind == "mixed")
        return LoopbackServer::envelope(1703, {},
                                        QVariantList {QString("x"), 5, pick(1), QVariantList()});
    if (kind == "fail")
        return LoopbackServer::envelope(1700, "失败");
    if (kind == "1702")
        return LoopbackServer::envelope(1702, "没有更多了");
    // The same code as the reply above, but as JSON text and not as a number; both forms must lead
    // to the same empty list.
    if (kind == "1702text")
        return LoopbackServer::json(QVariantMap {{"code", "1702"}, {"message", "没有更多了"}});
    if (kind == "html")
        return LoopbackServer::html("<html><body><div>502 Bad Gateway</div></body></html>");
    if (kind == "closed")
        return testsupport::closedReply();
    if (kind == "stall")
        return testsupport::stalledReply();
    if (kind == "infoDict")
        return LoopbackServer::envelope(1701, {}, QVariantMap {{"a", 1}});
    if (kind == "infoNull")
        return LoopbackServer::json(
            QVariantMap {{"code", 1701}, {"info", QVariant::fromValue(nullptr)}});
    if (kind == "infoText")
        return LoopbackServer::envelope(1701, {}, QString("没有"));
    qFatal("unknown reply kind");
}

// Works on the store file through a connection of its own, bypassing the model classes, so tests
// can write content those classes would not produce. The && chain runs the statement only when the
// open succeeded, and the close runs in either case because SQLite can hand out a handle even for
// a failed open.
bool rawExec(const QString &sql)
{
    sqlite3 *db = nullptr;
    const bool ok
        = sqlite3_open((platform::Paths::documents() + "/velmora.db").toUtf8().constData(), &db)
            == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Prepares what an earlier run would have left behind. It must run before the controller is shown,
// since the stored page is what a failed first request falls back on. A failed QVERIFY in here
// leaves only this helper, not the calling test, though the test is still marked as failed.
void storeFirstPage(const QString &kind)
{
    if (kind == "none")
        return;
    if (kind == "picks") {
        FirstPageStore::indexModel(QStringLiteral("style_id")).save(picks(50, 3));
        return;
    }
    if (kind == "videos") {
        // As the home feed stores its page.
        FirstPageStore::indexModel().save(
            {QVariantMap {{"demand_id", "1"}, {"title", "视频"}, {"video", "v"}}});
        return;
    }
    // An UPDATE changes only rows that exist, so a page is saved normally first and its text is
    // then overwritten. The statement has no WHERE and therefore reaches every row of the table.
    FirstPageStore::indexModel(QStringLiteral("style_id")).save({});
    // "corrupt" gives JSON that breaks off after a key; the other remaining kind, "object", gives
    // valid JSON whose outermost value is a dictionary where a list is expected. Neither text
    // contains a single quote, which matters because it is pasted into the SQL literal below.
    const QString text = kind == "corrupt" ? "[{\"title\":" : "{\"title\":\"精选 50\"}";
    QVERIFY(rawExec(QString("UPDATE IndexModel SET questionArr='%1'").arg(text)));
}

// Reads the page back from the store, not from the controller. A store with no page and a store
// with an empty page both come out as an empty list here.
QStringList storedTitles()
{
    QStringList out;
    for (const QVariant &row :
         FirstPageStore::indexModel(QStringLiteral("style_id")).load().value_or(QVariantList()))
        out << row.toMap().value("title").toString();
    return out;
}

V3IndexViewController *showHome(Stage &stage, const QSize &size = QSize(375, 667))
{
    auto *home = new V3IndexViewController;
    stage.show(home, size);
    return home;
}

// The home tab shown, its server answering the first page with five picks.
V3IndexViewController *showFirstPage(Stage &stage, Picks &server,
                                     const QSize &size = QSize(375, 667))
{
    // The reply is queued and the handler installed before the controller is shown, because
    // appearing is what sends the first requests. Replies for later pulls can be appended
    // afterwards.
    server.queue << replyOf("ok1");
    server.install(stage);
    return showHome(stage, size);
}

// Scrolls without animation so that the row is already in its final place when its cell is fetched
// and clicked. A failed check returns from this helper only, and the caller carries on.
void clickRow(platform::TableView *table, int row)
{
    table->scrollToRowAtIndexPath({0, row}, platform::TableView::ScrollPosition::Top, false);
    platform::TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
}

// Stands in for the screen behind a carousel and keeps each tapped item in order, so a test can
// check both how many taps were reported and which dictionary came with them.
class Recorder : public ADDelegate
{
public:
    QList<QVariantMap> taps;
    void goBeat(const QVariantMap &item) override { taps << item; }
};

} // namespace

// Each slot is one test, and a slot whose name ends in _data supplies the rows for the test of the
// same name. The tests create their own Stage and share no members, so they do not depend on the
// order they run in.
class TestHomeTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 320 x 568: k = 1 and the "other device" correction.
    void firstDisplayOnTheSmallPhone()
    {
        Stage stage;
        Picks server;
        // The pager filling up shows only that the picks were taken in; waiting for idle
        // afterwards lets the remaining work finish before requests, stored records and geometry
        // are compared.
        V3IndexViewController *home = showFirstPage(stage, server, QSize(320, 568));
        QTRY_COMPARE(home->pager().count(), 5);
        Stage::waitIdle();

        // The banner first, the picks after its reply, with the exact Base64 query.
        const QList<wire::WireRequest> all = stage.server->requests();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).path, kBanner);
        QCOMPARE(all.at(1).target, QByteArray("/Choice/Information/?data=cGFnZT0x"));
        QCOMPARE(all.at(1).query, QString("page=1"));

        // What was shown was kept.
        QCOMPARE(LunboModel::storedList().value(), banners(3));
        // The whole list is kept as one record, so three banners still give a count of 1. The same
        // holds for the five picks checked two lines further down.
        QCOMPARE(LunboModel::searchWithWhere({}, {}, 0, 0).size(), 1);
        QCOMPARE(storedTitles(), pickTitles(1, 5));
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 0).size(), 1);

        platform::TableView *table = home->tabV();
        // Measured from the screen's height, not from the view below the navigation bar.
        QCOMPARE(table->geometry(), QRect(0, 0, 320, 568 - 108));
        QCOMPARE(home->banner()->geometry().size(), QSize(320, 200));
        QCOMPARE(home->banner()->pageControl()->geometry(), QRect(240, 175, 80, 20));
        QCOMPARE(home->banner()->pageControl()->numberOfPages(), 3);
        // The pieces stack without gaps: the banner takes 0 to 200, the section header 200 to 235,
        // and the first row starts at 235 and is 192 high.
        QCOMPARE(table->rectForHeaderInSection(0), QRectF(0, 200, 320, 35));
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}), QRectF(0, 235, 320, 192));
        auto *label = home->sectionHeader()->findChild<platform::Label *>("sectionTitle");
        QCOMPARE(label->text(), QString("Velmora精选"));
        QCOMPARE(label->geometry(), QRect(10, 8, 100, 20));
        auto *title = qobject_cast<platform::Label *>(home->navigationItem()->titleView());
        QCOMPARE(title->text(), QString("Velmora"));
        QCOMPARE(title->textColor(), QColor("#333333"));
        QVERIFY(!home->navigationItem()->leftBarButtonItem());

        auto *cell = qobject_cast<V3IndexTableViewCell *>(table->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->picImg->geometry(), QRect(0, 0, 320, 192));
        QCOMPARE(cell->titleName->geometry(), QRect(0, 170, 320, 15));
        // The band ends flush with the picture, 165 + 27 = 192, and the title at 170 to 185 lies
        // inside it. A change to the row height has to move both.
        QCOMPARE(cell->findChild<platform::Label *>("band")->geometry(), QRect(0, 165, 320, 27));
        QCOMPARE(cell->titleName->text(), QString("精选 1"));
        // Compares cache keys, so the cell must hold the very image that imageNamed() returns and
        // not merely one with equal pixels.
        QCOMPARE(cell->picImg->image().cacheKey(), platform::imageNamed("V3zhan0").cacheKey());
        QVERIFY(!cell->tapLab);
        testsupport::saveScreen(stage.window.get(), "hometab_320x568");
    }

    void framesOnThe667Phone()
    {
        Stage stage;
        Picks server;
        V3IndexViewController *home = showFirstPage(stage, server);
        QTRY_COMPARE(home->pager().count(), 5);
        Stage::waitIdle();
        // Frames are designed for a width of 320 and scaled by k = 1.171875 here. Widget sizes are
        // rounded to whole pixels: 95 * k = 111.33 gives 111 and a table 556 high, and 200 * k =
        // 234.375 gives 234. Row and header heights stay fractional, 225 and 41.015625, so they
        // are compared without rounding.
        const qreal k = 375 / 320.0;
        platform::TableView *table = home->tabV();
        QCOMPARE(table->geometry(), QRect(0, 0, 375, 667 - qRound(95 * k)));
        QCOMPARE(home->banner()->height(), qRound(200 * k));
        QCOMPARE(home->banner()->adScrollView()->contentSize(), QSizeF(3 * 375, qRound(200 * k)));
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}).height(), 192 * k);
        QCOMPARE(table->rectForHeaderInSection(0).height(), 35 * k);
        testsupport::saveScreen(stage.window.get(), "hometab_375x667");
    }

    // Each row names the stored page, the replies in order, a pull to make after the first load,
    // the titles expected at the end, the pager's canMove() and the number of picks requests. In
    // this table canMove is false when the last reply was an accepted page, even an empty one, and
    // true after a failure or a 1702. A request count of 0 means that it is not checked.
    void replies_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("canMove");
        QTest::addColumn<int>("requests");
        const QStringList none;
        const QStringList kept = pickTitles(50, 3);
        QTest::newRow("first load")
            << "none" << QStringList {"ok1"} << "" << pickTitles(1, 5) << false << 1;
        // A 1702 is an answer, not a failure: the stored picks 50 to 52 must disappear, while the
        // failing rows below keep showing them.
        QTest::newRow("1702 hides the stored page")
            << "picks" << QStringList {"1702"} << "" << none << true << 1;
        QTest::newRow("1702 as text")
            << "picks" << QStringList {"1702text"} << "" << none << true << 1;
        QTest::newRow("failing code") << "picks" << QStringList {"fail"} << "" << kept << true << 1;
        QTest::newRow("html page") << "picks" << QStringList {"html"} << "" << kept << true << 1;
        // Qt sends a GET once more when the connection closes unanswered: no count checked.
        QTest::newRow("connection closed")
            << "picks" << QStringList {"closed", "closed"} << "" << kept << true << 0;
        QTest::newRow("timed out") << "picks" << QStringList {"stall"} << "" << kept << true << 1;
        QTest::newRow("info a dictionary")
            << "picks" << QStringList {"infoDict"} << "" << kept << true << 1;
        QTest::newRow("info null")
            << "picks" << QStringList {"infoNull"} << "" << kept << true << 1;
        QTest::newRow("info text")
            << "picks" << QStringList {"infoText"} << "" << kept << true << 1;
        // The feed saves its page without the "style_id" argument that the picks use. After a
        // failed request those videos must not turn up as picks, so the list stays empty.
        QTest::newRow("stored feed videos")
            << "videos" << QStringList {"fail"} << "" << none << true << 1;
        QTest::newRow("stored corrupt")
            << "corrupt" << QStringList {"fail"} << "" << none << true << 1;
        QTest::newRow("stored wrong container")
            << "object" << QStringList {"fail"} << "" << none << true << 1;
        QTest::newRow("non-dictionaries skipped")
            << "none" << QStringList {"mixed"} << "" << QStringList {"精选 1"} << false << 1;
        // An accepted page without rows also clears the stored picks, but unlike a 1702 it leaves
        // canMove false.
        QTest::newRow("empty page") << "picks" << QStringList {"empty"} << "" << none << false << 1;
        QTest::newRow("pull-up") << "none" << QStringList {"ok1", "ok2"} << "up"
                                 << pickTitles(1, 10) << false << 2;
        QTest::newRow("failed pull-up keeps rows")
            << "picks" << QStringList {"ok1", "fail"} << "up" << pickTitles(1, 5) << true << 2;
        // The failed first load leaves canMove true, and in that state a pull-up sends no request:
        // the count stays at 1 and the stored rows remain.
        QTest::newRow("pull-up after a failure asks nothing")
            << "picks" << QStringList {"fail"} << "up" << kept << true << 1;
        QTest::newRow("failed pull-down keeps rows")
            << "none" << QStringList {"ok1", "html"} << "down" << pickTitles(1, 5) << true << 2;
        QTest::newRow("pull-down replaces")
            << "none" << QStringList {"ok1", "okNew"} << "down" << pickTitles(20, 3) << false << 2;
    }
    void replies()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, replies);
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        QFETCH(bool, canMove);
        QFETCH(int, requests);
        Stage stage;
        storeFirstPage(stored);
        Picks server;
        for (const QString &kind : replies)
            server.queue << replyOf(kind);
        server.install(stage);
        V3IndexViewController *home = showHome(stage);
        // The picks request must be on its way before the clock is moved for "stall". Moving it
        // earlier, while only the banner had been asked, would not run out the deadline of this
        // request.
        QTRY_VERIFY(stage.requestsTo(kPicks) >= 1);
        if (replies.first() == "stall") {
            // The request's own deadline, on the moved clock.
            Stage::settle(10'500);
        }
        // The first load has to be over before a pull is made, otherwise the pull would meet a
        // request still running and the expected counts would no longer follow from the table.
        Stage::waitIdle();
        if (action == "up")
            pullUp(home->tabV());
        else if (action == "down")
            pullDown(home->tabV());
        Stage::waitIdle();

        QCOMPARE(titles(home->pager()), expected);
        QCOMPARE(home->pager().canMove(), canMove);
        if (requests > 0)
            QCOMPARE(stage.requestsTo(kPicks), requests);
        // The pager and the table are checked separately, because a list that changed without the
        // table being told would pass the title comparison alone. Both spinners must have stopped
        // too, whatever the outcome was.
        QCOMPARE(home->tabV()->numberOfRowsInSection(0), expected.size());
        QVERIFY(!home->header()->isRefreshing());
        QVERIFY(!home->refreshFooter()->isRefreshing());
    }

    // A page 2 that arrives after a newer page 1 changes neither the list nor the stored page.
    void aLateOlderPageIsDropped()
    {
        Stage stage;
        Picks server;
        // Replies are handed out in request order: page 1 at once, page 2 held by the server, then
        // the new page 1. The pull-down thus completes with picks 20 to 22 while picks 6 to 10 are
        // still waiting, and releasing them afterwards makes the older request the last one to
        // answer.
        LoopbackServer::Reply late = replyOf("ok2");
        late.hold = true;
        server.queue << replyOf("ok1") << late << replyOf("okNew");
        server.install(stage);
        V3IndexViewController *home = showHome(stage);
        QTRY_COMPARE(home->pager().count(), 5);
        Stage::waitIdle();
        pullUp(home->tabV());
        QTRY_COMPARE(stage.server->heldCount(), 1);
        pullDown(home->tabV());
        QTRY_COMPARE(titles(home->pager()), pickTitles(20, 3));
        stage.server->release();
        Stage::waitIdle();
        QCOMPARE(titles(home->pager()), pickTitles(20, 3));
        QCOMPARE(storedTitles(), pickTitles(20, 3));
        // The dropped page still has to end its pull-up, otherwise the footer would go on spinning
        // after its rows were discarded.
        QVERIFY(!home->refreshFooter()->isRefreshing());
    }

    // Each appearance starts over: banner, then page 1, also when the banner fails with
    // nothing stored.
    void everyAppearanceStartsAtPageOne()
    {
        Stage stage;
        Picks server;
        // The third reply is for the second appearance. Replacing the list gives five rows again;
        // appending to the ten already there would give fifteen.
        server.queue << replyOf("ok1") << replyOf("ok2") << replyOf("ok1");
        server.install(stage);
        V3IndexViewController *home = showHome(stage);
        QTRY_COMPARE(home->pager().count(), 5);
        Stage::waitIdle();
        pullUp(home->tabV());
        Stage::waitIdle();
        QCOMPARE(home->pager().count(), 10);

        // Changed after the first appearance, which has stored its three banners by then, so the
        // second one meets a failing banner request with something to fall back on.
        server.banner = LoopbackServer::html("<div>down</div>");
        home->goLog();
        Stage::settle();
        QVERIFY(qobject_cast<V3MessViewController *>(stage.nav->topViewController()));
        stage.nav->popViewController(false);
        // Three picks requests in all: page 1, page 2 for the pull-up, and page 1 again after the
        // return. The last query is checked so that a return continuing with page 3 would be
        // noticed.
        QTRY_COMPARE(stage.requestsTo(kPicks), 3);
        Stage::waitIdle();
        QCOMPARE(stage.requestsOf(kPicks).last().query, QString("page=1"));
        QCOMPARE(titles(home->pager()), pickTitles(1, 5));
        // The failed banner keeps the stored one.
        QCOMPARE(home->banner()->imgs(), banners(3));
    }

    void aFailedBannerWithNothingStoredStillAsksForPicks()
    {
        Stage stage;
        Picks server;
        // Set before the controller is shown, since the banner is its first request. The picks
        // wait for the banner to finish, not for it to succeed, so five rows must still arrive.
        server.banner = LoopbackServer::envelope(7002, "失败");
        V3IndexViewController *home = showFirstPage(stage, server);
        QTRY_COMPARE(home->pager().count(), 5);
        Stage::waitIdle();
        QVERIFY(home->banner()->imgs().isEmpty());
        QVERIFY(!LunboModel::storedList());
    }

    // Only the text "1" opens the video detail. The number 1 goes to the other screen, so the
    // comparison depends on the type of the value and must not be loosened to a conversion.
    void tapsOpenTheirScreens_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<bool>("detail");
        QTest::newRow("text 1") << QVariant(QString("1")) << true;
        QTest::newRow("text 2") << QVariant(QString("2")) << false;
        QTest::newRow("number 1") << QVariant(1) << false;
        QTest::newRow("missing") << QVariant() << false;
    }
    void tapsOpenTheirScreens()
    {
        QFETCH(QVariant, type);
        QFETCH(bool, detail);
        Stage stage;
        Picks server;
        QVariantMap item = pick(7, type);
        // An invalid QVariant in the map would still leave the key present; removing it makes the
        // "missing" row test an item that has no type at all.
        if (!type.isValid())
            item.remove("type");
        server.queue << LoopbackServer::envelope(1703, {}, QVariantList {item});
        server.install(stage);
        V3IndexViewController *home = showHome(stage);
        QTRY_COMPARE(home->pager().count(), 1);
        Stage::waitIdle();
        clickRow(home->tabV(), 0);
        Stage::settle();
        platform::ViewController *top = stage.nav->topViewController();
        if (detail) {
            auto *screen = qobject_cast<V3DetailVideoViewController *>(top);
            QVERIFY(screen);
            QCOMPARE(screen->demand_id(), QString("7"));
        } else {
            auto *screen = qobject_cast<V3ZixunViewController *>(top);
            QVERIFY(screen);
            QCOMPARE(screen->demand_id(), QString("7"));
            QCOMPARE(screen->href(), QString("http://127.0.0.1:9/zixun/7.html"));
        }
        // The home tab has to be on top again before its banner can be clicked. Its return also
        // starts new requests, hence the wait before going on.
        stage.nav->popViewController(false);
        Stage::waitIdle();

        // A banner page opens its course; the message button the notices.
        QTest::mouseClick(home->banner()->pageView(0), Qt::LeftButton);
        Stage::settle();
        auto *course = qobject_cast<V3CourseViewController *>(stage.nav->topViewController());
        QVERIFY(course);
        QCOMPARE(course->demand_id(), QString("100"));
        stage.nav->popViewController(false);
        Stage::waitIdle();
        auto *message = home->navigationItem()->rightBarButtonItem()->customView();
        QTest::mouseClick(message, Qt::LeftButton);
        Stage::settle();
        QVERIFY(qobject_cast<V3MessViewController *>(stage.nav->topViewController()));
        Stage::waitIdle();
    }

    // A pull-down's page 1 held back while the pull-up after it answers: that page 2 is not
    // put on the rows page 1 replaces, and the next pull-up asks it again.
    void aLaterPageWaitsForItsFirstPage()
    {
        Stage stage;
        Picks server;
        V3IndexViewController *home = showFirstPage(stage, server);
        QTRY_COMPARE(home->pager().count(), 5);
        Stage::waitIdle();
        platform::TableView *table = home->tabV();
        LoopbackServer::Reply first = replyOf("okNew");
        first.hold = true;
        // Page 2 is asked twice, so its reply is queued twice: the first one is refused because
        // page 1 is still held, the second is taken once page 1 has arrived.
        server.queue << first << replyOf("ok2") << replyOf("ok2");
        pullDown(table);
        QTRY_COMPARE(stage.server->heldCount(), 1);
        pullUp(table);
        // The page number goes up when the request is sent, not when it is answered. Once the
        // early page 2 is refused it falls back to 1, which is why the next pull-up asks for 2 and
        // not for 3.
        QCOMPARE(home->pager().page(), 2);
        QTRY_COMPARE(home->pager().page(), 1);
        QCOMPARE(home->pager().count(), 5);
        // The refused page 2 must not end the pull-down: its page 1 is still held back, so the
        // header keeps spinning until the release.
        QVERIFY(home->header()->isRefreshing());

        stage.server->release();
        QTRY_COMPARE(home->pager().count(), 3);
        Stage::waitIdle();
        QVERIFY(!home->header()->isRefreshing());
        pullUp(table);
        Stage::waitIdle();
        QCOMPARE(stage.server->requestsTo(kPicks).last().arg("page"), QString("2"));
        QStringList titles;
        for (const PagedList::Row &row : home->pager().rows())
            titles << row->value("title").toString();
        // Three rows from the new page 1 followed by the five of the repeated page 2, eight in
        // all. None of the picks 1 to 5 may be left among them.
        QCOMPARE(titles,
                 (QStringList {"精选 20", "精选 21", "精选 22", "精选 6", "精选 7", "精选 8",
                               "精选 9", "精选 10"}));
        QCOMPARE(table->numberOfRowsInSection(0), 8);
    }

    // Rows of a later page are added below without making the earlier cells again.
    void pulledUpRowsAreInsertedInPlace()
    {
        Stage stage;
        Picks server;
        server.queue << replyOf("ok1") << replyOf("ok2");
        server.install(stage);
        V3IndexViewController *home = showHome(stage);
        QTRY_COMPARE(home->pager().count(), 5);
        Stage::waitIdle();
        platform::TableView *table = home->tabV();
        // The first reply has been used by now, so first() is page 2. Holding it gives time to
        // note the cells on screen after the pull but before the new rows are inserted.
        server.queue.first().hold = true;
        pullUp(table);
        QTRY_COMPARE(stage.server->heldCount(), 1);
        QMap<int, platform::TableViewCell *> before;
        for (const IndexPath &path : table->indexPathsForVisibleRows())
            before.insert(path.row, table->cellForRowAtIndexPath(path));
        // Row 4 is the last one before the insertion point. Without it in sight, the comparison
        // below would say nothing about the cells next to the new rows.
        QVERIFY(before.contains(4));
        stage.server->release();
        QTRY_COMPARE(home->pager().count(), 10);
        // The rows that were in sight keep their cells; row 5 is new, in sight where the
        // footer spun, and fades in.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(table->cellForRowAtIndexPath({0, it.key()}), it.value());
        platform::TableViewCell *added = table->cellForRowAtIndexPath({0, 5});
        QVERIFY(added);
        // Read before the fade has been given any time. Half of rowFadeMs later the value must lie
        // strictly between 0 and 1, and a further full rowFadeMs brings it well past the end, so
        // it must be exactly 1.
        QCOMPARE(platform::ViewHelpers::alpha(added), 0.0);
        Stage::settle(platform::TableView::rowFadeMs / 2);
        QVERIFY(platform::ViewHelpers::alpha(added) > 0.0);
        QVERIFY(platform::ViewHelpers::alpha(added) < 1.0);
        Stage::settle(platform::TableView::rowFadeMs);
        QCOMPARE(platform::ViewHelpers::alpha(added), 1.0);
        table->setContentOffset(table->maximumOffset());
        Stage::settle();
        // Row 9 is reached only by scrolling after the insertion. It must come up fully opaque,
        // with the tenth title, and not be left at the start of a fade.
        auto *last = qobject_cast<V3IndexTableViewCell *>(table->cellForRowAtIndexPath({0, 9}));
        QVERIFY(last);
        QCOMPARE(last->titleName->text(), QString("精选 10"));
        QCOMPARE(platform::ViewHelpers::alpha(last), 1.0);
        Stage::waitIdle();
    }

    // Titles come from the server and may be absent, null, marked up or numeric. The first two
    // give an empty label, 42 becomes "42", and the markup appears letter for letter because the
    // label is set to plain text; with automatic detection Qt would render the tags.
    void missingTextsAndMarkup()
    {
        Stage stage;
        Picks server;
        QVariantMap noTitle = pick(1);
        noTitle.remove("title");
        noTitle.remove("image");
        QVariantMap nullTitle = pick(2);
        nullTitle.insert("title", QVariant::fromValue(nullptr));
        QVariantMap markup = pick(3);
        markup.insert("title", "<b>粗体</b> &amp;");
        QVariantMap number = pick(4);
        number.insert("title", 42);
        server.queue << LoopbackServer::envelope(1703, {},
                                                 QVariantList {noTitle, nullTitle, markup, number});
        server.install(stage);
        V3IndexViewController *home = showHome(stage, QSize(320, 568));
        QTRY_COMPARE(home->pager().count(), 4);
        Stage::waitIdle();
        const QStringList expected {"", "", "<b>粗体</b> &amp;", "42"};
        for (int row = 0; row < 4; ++row) {
            home->tabV()->scrollToRowAtIndexPath({0, row}, platform::TableView::ScrollPosition::Top,
                                                 false);
            auto *cell = qobject_cast<V3IndexTableViewCell *>(
                home->tabV()->cellForRowAtIndexPath({0, row}));
            QVERIFY(cell);
            QCOMPARE(cell->titleName->text(), expected.at(row));
            QCOMPARE(cell->titleName->textFormat(), Qt::PlainText);
        }
        testsupport::saveScreen(stage.window.get(), "hometab_markup");
    }

    void aLockedOrCorruptStoreStillShowsTheServer_data()
    {
        QTest::addColumn<bool>("corrupt");
        QTest::newRow("locked") << false;
        QTest::newRow("corrupt") << true;
    }
    void aLockedOrCorruptStoreStillShowsTheServer()
    {
        QFETCH(bool, corrupt);
        Stage stage;
        const QString path = platform::Paths::documents() + "/velmora.db";
        sqlite3 *holder = nullptr;
        if (corrupt) {
            DBModel::reload();
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // These bytes do not begin with the header SQLite expects, so the file exists and can
            // be opened, but SQLite rejects it as not being a database when it is read.
            file.write(QByteArray(8192, 'x'));
            file.close();
            DBModel::reload();
        } else {
            // Going through rawExec makes sure that the database file exists before the second
            // connection locks it. BEGIN EXCLUSIVE takes the lock at once instead of waiting for a
            // first write, so the store is already blocked when the controller starts.
            QVERIFY(rawExec("CREATE TABLE hold(x)"));
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
            QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        Picks server;
        V3IndexViewController *home = showFirstPage(stage, server);
        QTRY_COMPARE(home->pager().count(), 5);
        Stage::waitIdle();
        QCOMPARE(home->banner()->imgs().size(), 3);
        QCOMPARE(home->tabV()->numberOfRowsInSection(0), 5);
        // The holder is set only in the locked case. The lock is kept until the checks are done,
        // so banner and rows had to come from the replies and not from a store that had become
        // free again.
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
    }

    // A reply for a screen that left its stack starts nothing more.
    void aScreenOffItsStackStartsNothing()
    {
        Stage stage;
        Picks server;
        // With the banner held, the controller is caught between its two steps: the picks are
        // asked only after the banner's reply, which here comes after the controller has been
        // popped.
        server.banner.hold = true;
        server.install(stage);
        auto *first = new V3MessViewController;
        stage.show(first);
        // The QPointer turns null when the controller is destroyed, so waiting for it also shows
        // that the outstanding request does not keep the screen alive.
        QPointer<V3IndexViewController> home = new V3IndexViewController;
        stage.nav->pushViewController(home, false);
        QTRY_COMPARE(stage.server->heldCount(), 1);
        stage.nav->popViewController(false);
        stage.server->release();
        QTRY_VERIFY(home.isNull());
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kPicks), 0);
        QCOMPARE(stage.nav->topViewController(), first);
    }

    // ---- the carousel ----

    void carouselPages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("none") << 0 << QSize(320, 568);
        QTest::newRow("four on 375") << 4 << QSize(375, 667);
        QTest::newRow("a thousand") << 1000 << QSize(375, 667);
    }
    void carouselPages()
    {
        QFETCH(int, count);
        QFETCH(QSize, screen);
        Stage stage;
        stage.makeWindow(screen);
        BannerView banner(Screen::rect(0, 0, 320, 200), stage.window.get());
        banner.show();
        // Filled with five pages first so that the second call has something to remove. The counts
        // below would be too high if pages of the earlier list were left behind, above all in the
        // case of no banners.
        banner.resume(banners(5));
        banner.resume(banners(count));
        const int w = screen.width();
        QCOMPARE(banner.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 2);
        QCOMPARE(banner.adScrollView()->contentSize().width(), qreal(count) * w);
        QCOMPARE(banner.pageControl()->numberOfPages(), count);
        QCOMPARE(banner.pageControl()->currentPage(), 0);
        QCOMPARE(banner.adScrollView()
                     ->contentView()
                     ->findChildren<platform::ImageView *>(Qt::FindDirectChildrenOnly)
                     .size(),
                 count);
        if (count > 0) {
            // Pages lie side by side, each one screen wide: with four on 375 the last starts at 3
            // * 375 = 1125. Its tag is its index.
            QCOMPARE(banner.pageView(count - 1)->geometry(),
                     QRect((count - 1) * w, 0, w, qRound(Screen::w(200))));
            QCOMPARE(platform::ViewHelpers::tag(banner.pageView(count - 1)), count - 1);
        }
        // A swipe to the end lands on the last page.
        banner.adScrollView()->setContentOffset(QPointF(qMax(0, count - 1) * w, 0));
        QCOMPARE(banner.pageControl()->currentPage(), qMax(0, count - 1));
        // A native window for each page would be costly with a thousand of them, so neither the
        // carousel nor anything inside it may request one.
        for (QWidget *widget : banner.findChildren<QWidget *>())
            QVERIFY(!widget->testAttribute(Qt::WA_NativeWindow));
        QVERIFY(!banner.testAttribute(Qt::WA_NativeWindow));
    }

    // The lit dot is the nearest page, with halves going up, limited to the pages there are. At
    // 375 per page, 0.49 is an offset of 183.75 and stays on 0, 0.5 is 187.5 and gives 1, while
    // -0.7 and 3.8 are held to 0 and 3.
    void carouselFollowsTheOffset_data()
    {
        QTest::addColumn<qreal>("pages");
        QTest::addColumn<int>("expected");
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("just under half") << 0.49 << 0;
        QTest::newRow("half") << 0.5 << 1;
        QTest::newRow("page and a half less") << 1.49 << 1;
        QTest::newRow("past the start") << -0.7 << 0;
        QTest::newRow("last") << 3.0 << 3;
        QTest::newRow("past the end") << 3.8 << 3;
    }
    void carouselFollowsTheOffset()
    {
        QFETCH(qreal, pages);
        QFETCH(int, expected);
        Stage stage;
        stage.makeWindow(QSize(375, 667));
        BannerView banner(Screen::rect(0, 0, 320, 200), stage.window.get());
        banner.resume(banners(4));
        banner.adScrollView()->setContentOffset(QPointF(pages * 375, 0));
        QCOMPARE(banner.pageControl()->currentPage(), expected);
    }

    void carouselTapsAndDots()
    {
        Stage stage;
        stage.makeWindow(QSize(375, 667));
        BannerView banner(Screen::rect(0, 0, 320, 200), stage.window.get());
        stage.window->show();
        banner.show();
        Recorder recorder;
        banner.setDelegate(&recorder);
        banner.resume(banners(4));
        // The shorter list replaces the longer one, so the dots, the pages and the item passed to
        // the delegate must all come from the three banners.
        banner.resume(banners(3));

        // The right half of the control: next dot, the strip slides one page.
        platform::PageControl *dots = banner.pageControl();
        QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(dots->width() - 2, dots->height() / 2));
        // The dot changes at the click, while the strip needs springMs to slide; the offset is
        // therefore compared only after that time and a small margin.
        QCOMPARE(dots->currentPage(), 1);
        Stage::settle(platform::ScrollView::springMs + 50);
        QCOMPARE(banner.adScrollView()->contentOffset().x(), 375.0);
        QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(dots->width() - 2, dots->height() / 2));
        Stage::settle(platform::ScrollView::springMs + 50);
        QCOMPARE(banner.adScrollView()->contentOffset().x(), 750.0);
        QCOMPARE(dots->currentPage(), 2);

        // The message has to be announced before the click that logs it. QtTest also fails the
        // test if it never appears, so this checks the logged index as well.
        QTest::ignoreMessage(QtInfoMsg, "tap 2");
        QTest::mouseClick(banner.pageView(2), Qt::LeftButton);
        QCOMPARE(recorder.taps.size(), 1);
        QCOMPARE(recorder.taps.first(), banners(3).at(2).toMap());
        testsupport::saveScreen(&banner, "hometab_banner_page3");

        // Pulled past the end the last dot stays lit.
        banner.adScrollView()->setContentOffset(QPointF(3 * 375 + 120, 0));
        QCOMPARE(dots->currentPage(), 2);
    }

    void theTwinReadsItsOwnItems()
    {
        Stage stage;
        stage.makeWindow(QSize(320, 568));
        ADView ad(Screen::rect(0, 0, 320, 140), stage.window.get());
        Recorder recorder;
        ad.setDelegate(&recorder);
        // This carousel gets its items through setImgModels() and builds from them in resume(),
        // which takes no list here, so the items have to be set first.
        ad.setImgModels({QVariantMap {{"new_image", QString()}, {"id", "a"}},
                         QVariantMap {{"new_image", QString()}, {"id", "b"}}});
        ad.resume();
        QCOMPARE(ad.pageControl()->geometry(), QRect(240, 120, 80, 20));
        QCOMPARE(ad.pageView(1)->geometry(), QRect(320, 0, 320, 140));
        QCOMPARE(ad.pageView(0)->image().cacheKey(), platform::imageNamed("V3_banar").cacheKey());
        QTest::ignoreMessage(QtInfoMsg, "tap 1");
        ad.selectModel(1);
        // value(0) returns an empty map when nothing was recorded, so a missing delegate call
        // shows up as a failed comparison and not as an access beyond the list.
        QCOMPARE(recorder.taps.value(0).value("id").toString(), QString("b"));
    }
};

// Supplies main() with an application object and runs the slots. The test class is declared in a
// source file, so its generated meta-object code has to be included after it, as the next line
// does.
QTEST_MAIN(TestHomeTab)
#include "tst_hometab.moc"
