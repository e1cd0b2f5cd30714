/*
 * Drives the home feed controller against a loopback server and checks its rows, paging, stored
 * first page, badge and bar buttons. A Pages value holds the reply for each page number, and
 * showFeed installs it before showing a new controller, whose requests look their reply up as they
 * arrive. A test can therefore change what a page answers between two gestures, which pullDown and
 * pullUp perform on the table. Rows are read back as demand_id lists and compared with range,
 * while FirstPageStore is checked beside them for what would survive a failed load.
 */
#include "FeedFixture.h"
#include "QueueIdle.h"

#include "common/FirstPageStore.h"
#include "common/V5TuisongModel.h"
#include "feed/V4IndexTableViewCell.h"
#include "feed/V4IndexViewController.h"
#include "feed/V4playerViewController.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "usercentre/V5CenterViewController.h"
#include "usercentre/V5MessViewController.h"

using namespace feedtest;
using platform::IndexPath;

namespace {

const QString kFeed = QStringLiteral("HomePage/Information/");

// Feed pages by number; a page without an entry fails with a failing code.
struct Pages
{
    // Read when a request arrives, so a change here affects later requests and leaves rows already
    // loaded alone.
    QHash<int, LoopbackServer::Reply> replies;

    // The handler captures this object and not a copy of replies. That is what makes later edits
    // count, and it means the object has to stay in place while the server may still take
    // requests.
    void install(Stage &stage)
    {
        stage.server->setHandler([this](const wire::WireRequest &r) {
            if (r.path == kFeed) {
                // An argument that is missing or no number becomes 0, which has no entry unless a
                // test adds one, and so gets the failing reply.
                const int page = r.arg("page").toInt();
                return replies.value(page, LoopbackServer::envelope(9001, "no more"));
            }
            if (r.path == QLatin1String("QuestionClickLike/Information"))
                return LoopbackServer::envelope(1805, "ok");
            // Other screens opened by a test may ask for other paths; they get a finished reply
            // with code 0 and do not wait.
            return LoopbackServer::envelope(0, "unknown");
        });
    }
    // An entry of the same number is replaced, so calling ok(1, ...) a second time decides what
    // the next reload brings.
    void ok(int number, const QVariantList &rows)
    {
        replies.insert(number, LoopbackServer::envelope(9002, "ok", rows));
    }
    // The feed shown on the stage, its server answering with these pages.
    V4IndexViewController *showFeed(Stage &stage)
    {
        // The handler has to be in place first, because showing the feed is what sends the request
        // for page 1.
        install(stage);
        auto *feed = new V4IndexViewController;
        stage.show(feed);
        return feed;
    }
};

// Keeps the order of the rows and turns each id into text, so a reply may carry ids as numbers or
// strings and still compare equal to range().
QStringList ids(const V4IndexViewController *feed)
{
    QStringList out;
    for (const PagedList::Row &row : feed->pager().rows())
        out << row->value("demand_id").toString();
    return out;
}

// Consecutive ids as text: range(50, 3) gives "50", "51", "52", and a count of 0 gives an empty
// list.
QStringList range(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(first + i);
    return out;
}

void pullDown(platform::TableView *table)
{
    // Starting at the top edge makes the whole 300-point drag pull beyond the first row, where it
    // reaches the header.
    table->setContentOffset(table->minimumOffset());
    table->beginDragging();
    table->dragBy(QPointF(0, 300));
    table->endDragging();
    // Letting go starts the component's slide; the extra 50 ms carry the test past its end before
    // the caller looks at the result.
    Stage::settle(platform::RefreshComponent::slideInMs + 50);
}

void pullUp(platform::TableView *table)
{
    // The mirror of pullDown: from the bottom edge a negative drag moves the content further up
    // and brings in the footer.
    table->setContentOffset(table->maximumOffset());
    table->beginDragging();
    table->dragBy(QPointF(0, -300));
    table->endDragging();
    Stage::settle(platform::RefreshComponent::slideInMs + 50);
}

} // namespace

// Each test that shows a feed builds its own Stage. The "nothing stored" rows depend on this,
// since they run right after rows that saved a page and still expect an empty table.
class TestHomeFeed : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstLoadShowsAndStoresThePage()
    {
        Stage stage;
        Pages pages;
        pages.ok(1, page(1, 20));
        auto *feed = pages.showFeed(stage);

        // The reply travels over a socket, so the count is polled; the checks that follow rely on
        // the rows being there.
        QTRY_COMPARE(feed->pager().count(), 20);
        // Nobody has signed in on this stage, and the request then carries user_id=0.
        QCOMPARE(stage.requestsOf(kFeed).first().query, QString("user_id=0&page=1"));
        QCOMPARE(FirstPageStore::indexModel().load()->size(), 20);
        platform::TableView *table = feed->tabV();
        QCOMPARE(table->numberOfRowsInSection(0), 20);
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}).height(), platform::Screen::w(295));
        // Only the rows in sight have cells.
        QVERIFY(table->liveCellCount() <= 5);

        // The cast gives null for a cell of another class, so the check below stops the test
        // before its labels are read.
        auto *cell = qobject_cast<V4IndexTableViewCell *>(table->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->videoTitle->text(), QString("夜里的猫 1"));
        QCOMPARE(cell->tipLab->text(), QString("—— 3'5\" | 萌宠 ——"));
        QCOMPARE(cell->titleName->text(), QString("梦游猫1"));
        QCOMPARE(cell->tapLab->text(), QString("#猫宠#"));
        QCOMPARE(cell->videoTitle->textColor(), QColor(Qt::white));
        // Pictures are kept in the pixels they are shown in; without an address, the
        // placeholders stay.
        QCOMPARE(cell->bgImg->image().cacheKey(),
                 V4IndexTableViewCell::placeholderFor("abc", cell->bgImg).cacheKey());
        // Widget sizes are in points, so the expected size is multiplied by the device pixel
        // ratio, with each side rounded: 100 by 50 at a ratio of 2 would need a picture of 200 by
        // 100.
        QCOMPARE(cell->bgImg->image().size(),
                 cell->bgImg->size() * cell->bgImg->devicePixelRatioF());
        QCOMPARE(cell->headImg->image().size(),
                 cell->headImg->size() * cell->headImg->devicePixelRatioF());

        auto *title = qobject_cast<platform::Label *>(feed->navigationItem()->titleView());
        QVERIFY(title);
        QCOMPARE(title->text(), QString("Velmora"));
        QVERIFY(stage.services.analytics->openPages().contains("PageIndex"));
        QVERIFY(!feed->header()->isRefreshing());
        QVERIFY(!feed->countLab()->isVisible());
        testsupport::saveScreen(stage.window.get(), "feed_first_page");
    }

    // The text is whole minutes and the seconds left over, without padding: 185 = 3 * 60 + 5 gives
    // 3'5". Fractions are cut and not rounded, so 185.7 reads the same. In " 61s" the blank is
    // skipped and reading ends at the letter, giving 61 or 1'1". Text without digits and a missing
    // value both count as 0.
    void lengthLine_data()
    {
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("185 s") << QVariant(185) << "3'5\"";
        QTest::newRow("text") << QVariant("61") << "1'1\"";
        QTest::newRow("under a minute") << QVariant(59) << "0'59\"";
        QTest::newRow("missing") << QVariant() << "0'0\"";
        QTest::newRow("fraction text") << QVariant("185.7") << "3'5\"";
        QTest::newRow("fraction number") << QVariant(185.7) << "3'5\"";
        QTest::newRow("blanks and unit") << QVariant(" 61s") << "1'1\"";
        QTest::newRow("no digits") << QVariant("abc") << "0'0\"";
    }

    // The row reads its duration the way every whole number of a reply is read.
    void lengthLine()
    {
        QFETCH(QVariant, duration);
        QFETCH(QString, text);
        // The cell is filled directly, without table or server, so a failure here points at the
        // reading of the duration.
        V4IndexTableViewCell cell(platform::TableViewCell::Style::Default, "cell");
        cell.setDic({{"duration", duration}, {"dlabel", "搞笑"}});
        QCOMPARE(cell.tipLab->text(), QStringLiteral("—— %1 | 搞笑 ——").arg(text));
    }

    void pullUpAppendsUntilAFailureAndPullDownStartsOver()
    {
        Stage stage;
        Pages pages;
        pages.ok(1, page(1, 20));
        pages.ok(2, page(21, 20));
        auto *feed = pages.showFeed(stage);
        QTRY_COMPARE(feed->pager().count(), 20);

        pullUp(feed->tabV());
        QTRY_COMPARE(feed->pager().count(), 40);
        QCOMPARE(stage.requestsOf(kFeed).last().query, QString("user_id=0&page=2"));
        // The new rows can be there before the footer has come to rest, and the next pull should
        // meet a resting footer.
        QTRY_VERIFY(!feed->refreshFooter()->isRefreshing());

        // Page 3 fails: the footer stops and paging stops with it.
        pullUp(feed->tabV());
        // Counts the requests so far: pages 1, 2 and the failing 3.
        QTRY_COMPARE(stage.requestsTo(kFeed), 3);
        // Despite its name, canMove() is true when paging has stopped: a failed load sets it, and
        // the successful pull-down below clears it.
        QTRY_VERIFY(feed->pager().canMove());
        QTRY_VERIFY(!feed->refreshFooter()->isRefreshing());
        QCOMPARE(feed->pager().count(), 40);
        // Calling footer() directly leaves out the gesture, which shows that the controller itself
        // refuses to load while paging is stopped.
        feed->footer();
        QVERIFY(!feed->refreshFooter()->isRefreshing());
        // A request sent by mistake would still be on its way; only after the queue has gone idle
        // does an unchanged count prove that none was sent.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.requestsTo(kFeed), 3);

        // Pull-down: page 1 again, in place of everything shown.
        pages.ok(1, page(100, 20));
        pullDown(feed->tabV());
        QTRY_COMPARE(ids(feed), range(100, 20));
        QVERIFY(!feed->pager().canMove());
        QTRY_VERIFY(!feed->header()->isRefreshing());
        // The reload has to replace the stored page as well, or a later failure would bring back
        // the old ids starting at 1.
        QCOMPARE(FirstPageStore::indexModel().load()->first().toMap().value("demand_id").toString(),
                 QString("100"));
        pullUp(feed->tabV());
        // Pages 1, 2 and 3, the reload of page 1 and now page 2 again make five. Asking for page 2
        // and not 4 shows that the reload reset the page number.
        QTRY_COMPARE(stage.requestsTo(kFeed), 5);
        QCOMPARE(stage.requestsOf(kFeed).last().query, QString("user_id=0&page=2"));
    }

    // Three kinds of failure, each with and without a stored page, give six rows.
    void failedFirstLoadShowsTheStoredPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("stored");
        for (const char *kind : {"failing code", "html page", "offline"}) {
            QTest::newRow(qPrintable(QString("%1, stored").arg(kind))) << kind << true;
            QTest::newRow(qPrintable(QString("%1, nothing stored").arg(kind))) << kind << false;
        }
    }

    void failedFirstLoadShowsTheStoredPage()
    {
        QFETCH(QString, kind);
        QFETCH(bool, stored);
        Stage stage;
        // Saved before the controller exists, as an earlier run would have left it.
        if (stored)
            FirstPageStore::indexModel().save(page(50, 3));
        LoopbackServer::Reply reply;
        if (kind == "failing code")
            reply = LoopbackServer::envelope(9001, "bad");
        else if (kind == "html page")
            reply = LoopbackServer::html("<html><body><div>Server Error</div></body></html>");
        else
            reply.close = true;
        // The default reply covers whatever path is asked for, so no request of the screen
        // succeeds by chance.
        stage.server->setDefaultReply(reply);

        auto *feed = new V4IndexViewController;
        stage.show(feed);
        // This flag marks the end of the failed load, so the rows are not judged while the request
        // is still open.
        QTRY_VERIFY(feed->pager().canMove());
        QCOMPARE(ids(feed), stored ? range(50, 3) : QStringList());
        QCOMPARE(feed->tabV()->numberOfRowsInSection(0), stored ? 3 : 0);
        QVERIFY(!feed->header()->isRefreshing());
        QVERIFY(!feed->refreshFooter()->isRefreshing());

        // Paging stays stopped: a pull-up sends nothing.
        const int before = stage.server->count();
        pullUp(feed->tabV());
        QVERIFY(!feed->refreshFooter()->isRefreshing());
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.server->count(), before);
        if (kind == "offline" && stored)
            testsupport::saveScreen(stage.window.get(), "feed_offline_stored_page");
    }

    // With 25 rows on screen, the failed reload has to leave the 20 stored ones: not 25, which
    // would keep page 2, and not 45, which would add the stored page to what was shown.
    void failedPullDownShowsTheStoredPageOnce()
    {
        Stage stage;
        Pages pages;
        pages.ok(1, page(1, 20));
        pages.ok(2, page(21, 5));
        auto *feed = pages.showFeed(stage);
        QTRY_COMPARE(feed->pager().count(), 20);
        pullUp(feed->tabV());
        QTRY_COMPARE(feed->pager().count(), 25);

        // Without an entry, page 1 falls back to the failing reply in install().
        pages.replies.remove(1);
        pullDown(feed->tabV());
        QTRY_VERIFY(feed->pager().canMove());
        QCOMPARE(ids(feed), range(1, 20));
        QTRY_VERIFY(!feed->header()->isRefreshing());
    }

    void aLatePageOfAnOlderLoadIsDropped()
    {
        Stage stage;
        Pages pages;
        pages.ok(1, page(1, 20));
        // A held reply stays in the server until release(), which lets the test decide that page 2
        // arrives after the reload.
        LoopbackServer::Reply held = LoopbackServer::envelope(9002, "ok", page(21, 20));
        held.hold = true;
        pages.replies.insert(2, held);
        auto *feed = pages.showFeed(stage);
        QTRY_COMPARE(feed->pager().count(), 20);

        feed->footer();
        // The request for page 2 has to be in the server before the reload starts; otherwise it
        // would not belong to the older load.
        QTRY_COMPARE(stage.server->heldCount(), 1);
        pages.ok(1, page(200, 20));
        feed->goFlash();
        QTRY_COMPARE(ids(feed), range(200, 20));

        stage.server->release();
        // The rows of the late reply are dropped, but the footer it belongs to still has to stop.
        QTRY_VERIFY(!feed->refreshFooter()->isRefreshing());
        QVERIFY(testsupport::waitForIdleQueue());
        // Had the late page been taken, ids 21 to 40 would follow the 20 new ones.
        QCOMPARE(ids(feed), range(200, 20));
        QCOMPARE(FirstPageStore::indexModel().load()->size(), 20);
        QCOMPARE(FirstPageStore::indexModel().load()->first().toMap().value("demand_id").toString(),
                 QString("200"));
        QCOMPARE(feed->tabV()->numberOfRowsInSection(0), 20);
    }

    void aTapOpensTheVideoAndItsStateComesBack()
    {
        Stage stage;
        stage.signIn("5");
        Pages pages;
        pages.ok(1, page(1, 3));
        auto *feed = pages.showFeed(stage);
        QTRY_COMPARE(feed->pager().count(), 3);

        // Taps a row and returns the page now on top, or null if that is not a video page.
        auto open = [&](int row) {
            platform::TableViewCell *cell = feed->tabV()->cellForRowAtIndexPath({0, row});
            QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(60, 100));
            Stage::settle();
            return qobject_cast<V4playerViewController *>(stage.nav->topViewController());
        };

        V4playerViewController *player = open(1);
        QVERIFY(player);
        QCOMPARE(player->playDic().value("demand_id").toString(), QString("2"));
        QVERIFY(stage.services.analytics->events().contains("VideoClick"));
        QVERIFY(stage.services.analytics->pageViews().contains("end:PageIndex"));

        QTest::mouseClick(player->zanBtn, Qt::LeftButton);
        // The like counts once its reply is in, so the test waits for 13 before closing; the page
        // reports its state as it is left.
        QTRY_COMPARE(player->zanLab->text(), QString("13"));
        QTest::mouseClick(player->closeBtn, Qt::LeftButton);
        Stage::settle();
        QCOMPARE(stage.nav->topViewController(), feed);

        // A copy of the row after the report. The like state and count have changed, while the
        // title, which the report does not carry, must remain.
        const QVariantMap row = *feed->pager().row(1);
        QCOMPARE(row.value("is_like").toString(), QString("1"));
        QCOMPARE(row.value("click_like_num").toString(), QString("13"));
        QCOMPARE(row.value("is_collection").toString(), QString("0"));
        QCOMPARE(row.value("comment_num").toString(), QString("4"));
        QCOMPARE(row.value("title").toString(), QString("夜里的猫 2"));

        // Opening the row again hands the page what it reported.
        V4playerViewController *again = open(1);
        QVERIFY(again);
        QCOMPARE(again->zanLab->text(), QString("13"));
        QCOMPARE(again->isZan, QString("1"));
        QCOMPARE(again->zanBtn->backgroundImage().cacheKey(),
                 platform::imageNamed("V4zanDown").cacheKey());
    }

    void theBadgeCountsUnreadMessages()
    {
        Stage stage;
        // Saved before the feed is shown, because the feed counts the unread messages as it comes
        // into view.
        for (int i = 0; i < 150; ++i) {
            V5TuisongModel m;
            m.demand_id = QString::number(i);
            m.isready = "0";
            m.localTime = QString::number(1'700'000'000 + i);
            m.saveToDB();
        }
        V5TuisongModel read;
        read.isready = "1";
        read.localTime = "1600000000";
        read.saveToDB();
        auto *feed = new V4IndexViewController;
        stage.show(feed);
        QVERIFY(feed->countLab()->isVisible());
        // 150 unread messages read as 100: the text stops at that limit.
        QCOMPARE(feed->countLab()->text(), QString("100"));
        testsupport::saveScreen(stage.window.get(), "feed_badge");

        // Read elsewhere; the badge goes when the feed comes into view again.
        V5TuisongModel::updateToDBWithSet("isready=1");
        stage.nav->pushViewController(new platform::ViewController, false);
        stage.nav->popViewController(false);
        QVERIFY(!feed->countLab()->isVisible());
    }

    void theBarButtonsOpenTheUserCentreAndTheInbox()
    {
        Stage stage;
        auto *feed = new V4IndexViewController;
        stage.show(feed);
        QWidget *right = feed->navigationItem()->rightBarButtonItem()->customView();
        auto *mes = right->findChild<platform::Button *>("mesBtn");
        QVERIFY(mes);
        QTest::mouseClick(mes, Qt::LeftButton);
        Stage::settle();
        QVERIFY(stage.services.analytics->events().contains("Message"));
        QVERIFY(qobject_cast<V5MessViewController *>(stage.nav->topViewController()));
        // Returns to the feed, so that the second button is tapped with the feed on top and not
        // the inbox.
        stage.nav->popViewController(false);

        // On this side the custom view is itself the button, while on the right the button is a
        // child found by its object name.
        auto *person = qobject_cast<platform::Button *>(
            feed->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(person);
        QTest::mouseClick(person, Qt::LeftButton);
        Stage::settle();
        QVERIFY(qobject_cast<V5CenterViewController *>(stage.nav->topViewController()));
    }
};

// Creates the application object that the widgets need. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestHomeFeed)
#include "tst_homefeed.moc"
