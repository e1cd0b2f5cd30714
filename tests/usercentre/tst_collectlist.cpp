/*
 * Drives the collection list screen against a loopback server and checks which requests it sends
 * and which rows it keeps. A test fills a Collections fixture with replies per page and per
 * deleted id, then calls open(), which pushes the controller and waits until none of its calls is
 * pending. Replies must be in place before open(), since that already loads page 1. They are
 * looked up when a request arrives, so a test can change a page's answer between two pull-ups.
 * Pull-ups, deletions and taps then act on the real controller, and the tests compare its row
 * array with the requests the server recorded.
 */
#include "../feed/FeedFixture.h"
#include "UserInput.h"

#include "feed/V4playerViewController.h"
#include "platform/core/PendingWork.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "usercentre/V5CollectTableViewCell.h"
#include "usercentre/V5CollectViewController.h"

#include "platform/ui/Application.h"

using namespace feedtest;
using platform::IndexPath;

namespace {

// The handler compares the whole path, so the trailing slash is part of the match; the delete path
// has none.
const QString kList = QStringLiteral("PersonalCollection/Information/");
const QString kDelete = QStringLiteral("PersonalCollection/Delete");

// Ids run from first to first + count - 1, so rows(4, 2) continues rows(1, 3) without a gap or a
// duplicate. The same number gives the same row again, which lets a test rebuild the row it
// expects.
QVariantList rows(int first, int count)
{
    QVariantList out;
    for (int i = 0; i < count; ++i) {
        QVariantMap row = video(first + i);
        // The remainder keeps the day between 1 and 9, so the literal 0 before it always makes two
        // digits: video 2 gets 2024-05-03 and video 9 gets 2024-05-01.
        row.insert("time", QString("2024-05-0%1 21:30").arg(1 + (first + i) % 9));
        out.append(row);
    }
    return out;
}

// Pages by number; a page without an entry fails with the server's empty-list code.
struct Collections
{
    Stage stage;
    QHash<int, LoopbackServer::Reply> pages;
    // Keyed by collection_id; an id without an entry is deleted successfully with code 1602.
    QHash<QString, LoopbackServer::Reply> deletes;
    V5CollectViewController *list = nullptr;
    // Set by a test just before the step that meets a lost page. The next waitForReplies() uses it
    // up, so it has to be set again for another lost page.
    bool stalled = false;

    Collections()
    {
        stage.signIn("7");
        // The handler keeps a pointer to this fixture and reads both tables on each request, so
        // the fixture must stay in place while the server runs.
        stage.server->setHandler([this](const wire::WireRequest &r) {
            if (r.path == kList)
                return pages.value(r.arg("page").toInt(),
                                   LoopbackServer::envelope(1502, "暂无收藏"));
            if (r.path == kDelete)
                return deletes.value(r.arg("collection_id"),
                                     LoopbackServer::envelope(1602, "删除成功"));
            return LoopbackServer::envelope(0, "unknown");
        });
    }
    // Inserting replaces an earlier entry for the page, which is how a lost page is made to answer
    // later. Pages with rows use 1503; the tests pass 1504 for an empty list.
    void ok(int page, const QVariant &info, int code = 1503)
    {
        pages.insert(page, LoopbackServer::envelope(code, {}, info));
    }
    // The test has to set stalled as well, so that the wait moves the clock past the time-out.
    void lost(int page)
    {
        LoopbackServer::Reply reply;
        reply.stall = true;
        pages.insert(page, reply);
    }
    // The plain controller goes in first, so the list has something beneath it to return to when
    // it is popped.
    void open()
    {
        stage.show(new platform::ViewController);
        // The screens' first style change would otherwise lay out a view not yet in the
        // window.
        platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
        list = new V5CollectViewController;
        stage.nav->pushViewController(list, false);
        waitForReplies();
    }
    // Until every call of the list has reported.
    void waitForReplies()
    {
        if (stalled) {
            // A page that never answers ends with the request's time-out.
            QTRY_VERIFY(stage.server->inFlight() > 0);
            // The clock moves only once the request is in flight; moved earlier, it would not
            // count towards that request's time-out.
            platform::Clock::instance().advance(10'500);
            stalled = false;
        }
        QTRY_COMPARE(platform::PendingWork::instance().count(list), 0);
        // Events posted by the last reply still have to run before a test looks at the screen.
        QCoreApplication::processEvents();
    }
    // Reads the controller's own array, not the cells, so rows outside the visible part count too.
    QStringList ids() const
    {
        QStringList out;
        for (const auto &row : list->array())
            out << row->value("demand_id").toString();
        return out;
    }
    // Queries in the order they were sent, failed ones included, so a page asked for twice appears
    // twice.
    QStringList pagesAsked() const
    {
        QStringList out;
        for (const wire::WireRequest &r : stage.requestsOf(kList))
            out << r.query;
        return out;
    }
    // Starts at the end of the content and drags 300 further, which is what sets off the footer.
    // The first pause lets the footer slide in, the second lets it slide out, so the caller finds
    // it at rest. When the list asks for nothing, the wait between them has nothing to wait for.
    void pullUp()
    {
        platform::TableView *table = list->tableV();
        table->setContentOffset(table->maximumOffset());
        table->beginDragging();
        table->dragBy(QPointF(0, -300));
        table->endDragging();
        Stage::settle(platform::RefreshComponent::slideInMs + 50);
        waitForReplies();
        Stage::settle(platform::RefreshComponent::slideOutMs + 50);
    }
    // Calls the delegate road directly, without the gesture. The row is an index into the list as
    // it stands at the call, and the answer may still be outstanding on return.
    void swipeDelete(int row)
    {
        list->commitEditingStyle(list->tableV(),
                                 platform::TableViewDataSource::EditingStyle::Delete,
                                 IndexPath::forRow(row));
    }
};

// Compared as a whole string, so the order of the two arguments matters.
QString q(int page)
{
    return QString("user_id=7&page=%1").arg(page);
}

} // namespace

class TestCollectList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theFirstPageFillsTheRows()
    {
        Collections c;
        c.ok(1, rows(1, 3));
        c.open();
        QCOMPARE(c.pagesAsked(), QStringList {q(1)});
        QCOMPARE(c.ids(), QStringList({"1", "2", "3"}));
        QVERIFY(c.list->kongLab()->isHidden());
        QCOMPARE(c.list->page(), 1);
        // False means that a pull-up may still ask for a page; true means that paging has stopped.
        QVERIFY(!c.list->canMove());

        auto *cell = qobject_cast<V5CollectTableViewCell *>(
            c.list->tableV()->cellForRowAtIndexPath(IndexPath::forRow(1)));
        QVERIFY(cell);
        QCOMPARE(cell->userName()->text(), QString("梦游猫2"));
        QCOMPARE(cell->content()->text(), QString("夜里的猫 2"));
        QCOMPARE(cell->updateTime()->text(), QString("2024-05-03 21:30"));
        // Empty addresses keep the placeholders.
        QCOMPARE(cell->headImg()->image(), platform::imageNamed("vy_defaultx"));
        QCOMPARE(cell->imgView()->image(), platform::imageNamed("abc"));
        QCOMPARE(cell->height(), qRound(platform::Screen::w(130)));
        testsupport::saveScreen(c.stage.window.get(), "profile_collections");
    }

    void theEmptyTextFollowsTheFirstReply_data()
    {
        QTest::addColumn<int>("kind"); // 0 empty page, 1 failing code, 2 HTML page
        QTest::addColumn<bool>("canMove");
        // An empty page is a proper answer and leaves paging on, while a failing code or a page
        // that is not JSON stops it.
        QTest::newRow("empty page") << 0 << false;
        QTest::newRow("failing code") << 1 << true;
        QTest::newRow("HTML page") << 2 << true;
    }
    void theEmptyTextFollowsTheFirstReply()
    {
        QFETCH(int, kind);
        QFETCH(bool, canMove);
        Collections c;
        // Kind 1 needs no entry: page 1 is then missing from the table and the handler answers
        // 1502.
        if (kind == 0)
            c.ok(1, QVariantList {}, 1504);
        if (kind == 2)
            c.pages.insert(1, LoopbackServer::html("<div>Bad Gateway</div>", 502));
        c.open();
        QVERIFY(c.ids().isEmpty());
        QVERIFY(!c.list->kongLab()->isHidden());
        QCOMPARE(c.list->kongLab()->text(), QString("还没有收藏任何视频\n\n快去看看吧"));
        QCOMPARE(c.list->canMove(), canMove);
        if (kind == 0)
            testsupport::saveScreen(c.stage.window.get(), "profile_collections_empty");

        // After a failure a pull-up only ends the footer.
        c.pullUp();
        // The empty first page lets the pull-up ask for page 2, making two requests; after a
        // failure the first one stays alone.
        QCOMPARE(c.pagesAsked().size(), canMove ? 1 : 2);
        QVERIFY(!c.list->refreshFooter()->isRefreshing());
    }

    void pullingUpAppendsLaterPages()
    {
        Collections c;
        c.ok(1, rows(1, 3));
        c.ok(2, rows(4, 2));
        c.ok(3, QVariantList {}, 1504);
        c.open();
        c.pullUp();
        QCOMPARE(c.ids(), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(c.list->tableV()->numberOfRowsInSection(0), 5);
        QVERIFY(!c.list->refreshFooter()->isRefreshing());

        // An empty later page inserts nothing and the next pull-up goes on.
        c.pullUp();
        QCOMPARE(c.ids().size(), 5);
        QVERIFY(!c.list->canMove());
        c.pullUp();
        QCOMPARE(c.pagesAsked(), QStringList({q(1), q(2), q(3), q(4)}));
        // Page 4 fails: from now on a pull-up asks for nothing.
        QVERIFY(c.list->canMove());
        // The empty text belongs to the first page, so a failure on page 4 does not bring it up
        // over five rows.
        QVERIFY(c.list->kongLab()->isHidden());
        c.pullUp();
        QCOMPARE(c.pagesAsked().size(), 4);
        QCOMPARE(c.ids().size(), 5);
        QVERIFY(!c.list->refreshFooter()->isRefreshing());
    }

    // A time-out is not treated like a failing code: paging stays on and the page number is not
    // used up, so the next pull-up asks for page 2 again.
    void aLostConnectionLetsTheSamePageBeAskedAgain()
    {
        Collections c;
        c.ok(1, rows(1, 3));
        c.lost(2);
        c.open();
        // Set after open(), because page 1 answers normally and only the pull-up meets the lost
        // page.
        c.stalled = true;
        c.pullUp();
        QVERIFY(!c.list->refreshFooter()->isRefreshing());
        QVERIFY(!c.list->canMove());
        QCOMPARE(c.ids().size(), 3);

        c.ok(2, rows(4, 1));
        c.pullUp();
        QCOMPARE(c.pagesAsked(), QStringList({q(1), q(2), q(2)}));
        QCOMPARE(c.ids(), QStringList({"1", "2", "3", "4"}));
    }

    void aLostFirstPageIsAskedForAgainByThePullUp()
    {
        Collections c;
        c.lost(1);
        c.stalled = true;
        c.open();
        QVERIFY(c.ids().isEmpty());
        QVERIFY(!c.list->canMove());
        c.ok(1, rows(1, 2));
        c.pullUp();
        QCOMPARE(c.pagesAsked(), QStringList({q(1), q(1)}));
        QCOMPARE(c.ids(), QStringList({"1", "2"}));
        QVERIFY(c.list->kongLab()->isHidden());
    }

    void aSuccessWithoutRowsChangesNothing()
    {
        Collections c;
        c.ok(1, rows(1, 2));
        // The success code arrives with a string where the list of rows should be.
        c.ok(2, QString(""));
        c.open();
        c.pullUp();
        QCOMPARE(c.ids().size(), 2);
        QVERIFY(!c.list->canMove());
        QVERIFY(!c.list->refreshFooter()->isRefreshing());
    }

    void deletionsRemoveTheirOwnRowsInAnyOrder()
    {
        Collections c;
        c.ok(1, rows(1, 4));
        // The first deletion's answer is held until the second has come back.
        LoopbackServer::Reply held = LoopbackServer::envelope(1602, "删除成功");
        held.hold = true;
        c.deletes.insert("2", held);
        c.open();
        c.swipeDelete(1); // video 2
        // Video 2 is still listed while its answer is held, so video 3 is still at index 2.
        c.swipeDelete(2); // video 3
        QTRY_COMPARE(c.ids(), QStringList({"1", "2", "4"}));
        // The held answer must have reached the server's queue before release() can let it go.
        QTRY_COMPARE(c.stage.server->heldCount(), 1);
        c.stage.server->release();
        c.waitForReplies();
        QCOMPARE(c.ids(), QStringList({"1", "4"}));
        QCOMPARE(c.list->tableV()->numberOfRowsInSection(0), 2);

        QStringList sent;
        for (const wire::WireRequest &r : c.stage.requestsOf(kDelete)) {
            QCOMPARE(r.params.value("user_id").toString(), QString("7"));
            sent << r.params.value("collection_id").toString();
        }
        // Sorted so that the check does not depend on which request arrived first.
        sent.sort();
        QCOMPARE(sent, QStringList({"2", "3"}));
    }

    void aFailedDeletionKeepsTheRow()
    {
        Collections c;
        c.ok(1, rows(1, 2));
        c.deletes.insert("1", LoopbackServer::envelope(1601, "请先登录"));
        c.open();
        c.swipeDelete(0);
        c.waitForReplies();
        QCOMPARE(c.ids(), QStringList({"1", "2"}));
    }

    // A list emptied by deleting differs from an empty first page: the text stays hidden.
    void deletingTheLastRowLeavesNoEmptyText()
    {
        Collections c;
        c.ok(1, rows(1, 1));
        c.open();
        c.swipeDelete(0);
        c.waitForReplies();
        QVERIFY(c.ids().isEmpty());
        QVERIFY(c.list->kongLab()->isHidden());
    }

    void theSwipeButtonDeletesThroughTheServer()
    {
        Collections c;
        c.ok(1, rows(1, 2));
        c.open();
        platform::TableView *table = c.list->tableV();
        QVERIFY(c.list->canEditRowAtIndexPath(table, IndexPath::forRow(0)));
        QWidget *cell = table->cellForRowAtIndexPath(IndexPath::forRow(0));
        const QPoint from(300, 30);
        const QPoint to(150, 32);
        // The drag goes 150 to the left and only 2 down, so it reads as a swipe and not as a
        // scroll.
        testsupport::drag(cell, from, to);
        Stage::settle(500);
        QCOMPARE(table->swipedIndexPath(), IndexPath::forRow(0));
        QVERIFY(table->deleteButton()->isVisible());
        testsupport::saveScreen(c.stage.window.get(), "profile_collections_swipe");
        QTest::mouseClick(table->deleteButton(), Qt::LeftButton);
        // The first request was page 1, the second is the deletion.
        QVERIFY(c.stage.server->waitForCount(2));
        c.waitForReplies();
        QCOMPARE(c.ids(), QStringList {"2"});
    }

    void aTapOpensTheVideoPageAndItsResultComesBack()
    {
        Collections c;
        c.ok(1, rows(1, 2));
        c.open();
        c.list->didSelectRowAtIndexPath(c.list->tableV(), IndexPath::forRow(1));
        Stage::settle();
        auto *page = qobject_cast<V4playerViewController *>(c.stage.nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->playDic(), *c.list->array().at(1));
        QVERIFY(c.stage.services.analytics->events().contains("MineCollectVideo"));

        // The page reports its state; a value it leaves out goes from the row.
        page->block()({{"is_collection", "0"}, {"is_like", "1"}, {"comment_num", "9"}});
        // A copy, so it keeps these values when leaving the page changes the row again.
        const QVariantMap row = *c.list->array().at(1);
        QCOMPARE(row.value("is_collection").toString(), QString("0"));
        QCOMPARE(row.value("is_like").toString(), QString("1"));
        QCOMPARE(row.value("comment_num").toString(), QString("9"));
        QVERIFY(!row.contains("click_like_num"));
        QCOMPARE(row.value("title").toString(), QString("夜里的猫 2"));
        // Nothing else moves: the other row is untouched and the row stays listed.
        QCOMPARE(*c.list->array().at(0), rows(1, 1).first().toMap());

        // Leaving the page reports what it shows.
        c.stage.nav->popViewController(false);
        Stage::settle();
        QCOMPARE(c.stage.nav->topViewController(), c.list);
        const QVariantMap after = *c.list->array().at(1);
        // The page's own numbers replace those handed over above: comment_num goes from 9 to 4,
        // and click_like_num is back with 12.
        QCOMPARE(after.value("click_like_num").toString(), QString("12"));
        QCOMPARE(after.value("comment_num").toString(), QString("4"));
        QCOMPARE(c.ids(), QStringList({"1", "2"}));
    }

    void theBackButtonPops()
    {
        Collections c;
        c.ok(1, rows(1, 1));
        c.open();
        auto *back = c.list->navigationItem()->leftBarButtonItem()->customView();
        QTest::mouseClick(back, Qt::LeftButton);
        Stage::settle();
        QVERIFY(c.stage.nav->topViewController() != c.list);
    }
};

QTEST_MAIN(TestCollectList)
#include "tst_collectlist.moc"
