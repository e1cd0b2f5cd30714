/*
 * Drives the notice page against a loopback server and checks what it asks for, what it builds
 * from the reply, and how its two-page pager, tab labels and sign-up bar behave. Each test makes
 * its own Stage with a window, a navigation stack and a server, and an ActivityServer whose queue
 * of replies has to be ready before install() and before the page appears, since appearing is what
 * sends the request. The helpers push the page, make it appear again or swipe its pager. Tests
 * that look at the time before a reply hold that reply and release it by hand.
 */
#include "ActivityFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "tabbar/content/V3MessTableViewCell.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/wallet/V3OrderViewController.h"
#include "usercentre/V3LoginViewController.h"

using namespace tabtest;
using namespace acttest;
using platform::Screen;

namespace {

// The notice page pushed over a plain root, so that it can be left and come back to.
V3MessViewController *open(Stage &stage)
{
    // The width of 320 is behind most expected frames: a tab label is 320 / 2 = 160 wide and the
    // second pager page starts at 320.
    stage.show(new platform::ViewController, QSize(320, 568));
    auto *page = new V3MessViewController;
    stage.nav->pushViewController(page, false);
    // Callers read xianView() directly after open(), so the reply has to be in and applied by the
    // time this returns.
    Stage::waitIdle();
    return page;
}

// Leaves the page for another screen and comes back: one more appearance.
void comeBack(Stage &stage)
{
    // The pushed screen only covers the page. The same object appears again, so state it keeps,
    // such as a scroll offset, can be compared across the two appearances.
    stage.nav->pushViewController(new platform::ViewController, false);
    stage.nav->popViewController(false);
    Stage::waitIdle();
}

// One whole drag with its release. A negative dx moves the content left, towards the second page:
// -200 on a 320 wide page ends at offset 320.
void swipe(platform::ScrollView *pager, qreal dx)
{
    pager->beginDragging();
    pager->dragBy(QPointF(dx, 0));
    pager->endDragging();
    // The pager is still springing when endDragging() returns. The 50 ms on top of springMs let it
    // come to rest before the caller reads offsets or cells.
    Stage::settle(platform::ScrollView::springMs + 50);
}

// Checks both labels, so a state with two marked tabs or none fails here and in secondMarked()
// alike. A false result is therefore no proof that the second tab is marked.
bool firstMarked(V3MessViewController *page)
{
    return page->activities()->textColor() == QColor("#f25771")
        && page->push()->textColor() == QColor("#333333");
}

bool secondMarked(V3MessViewController *page)
{
    return page->activities()->textColor() == QColor("#333333")
        && page->push()->textColor() == QColor("#f25771");
}

} // namespace

// Qt Test runs the private slots in turn. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once for each row.
class TestActivityNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once ahead of the tests, so the seed is set before the first cell is made.
    void initTestCase() { V3MessTableViewCell::seedPictures(7); }

    // The guest is user 0 and is expected to send an empty user_id, not 0. activity_id is empty
    // for both users, but its key still has to be in the query.
    void asksForTheCurrentActivity_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("query");
        QTest::newRow("guest") << "0"
                               << "user_id=&activity_id=";
        QTest::newRow("user") << "42"
                              << "user_id=42&activity_id=";
    }

    void asksForTheCurrentActivity()
    {
        QFETCH(QString, user);
        QFETCH(QString, query);
        Stage stage;
        Stage::signIn(user);
        ActivityServer server;
        server.install(stage);
        V3MessViewController *page = open(stage);
        // The second appearance. With the one from open() it accounts for the two requests
        // expected below, which must carry the same query.
        comeBack(stage);
        const QList<wire::WireRequest> sent = stage.requestsOf(kActivity);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.first().query, query);
        QCOMPARE(sent.last().query, query);
        QVERIFY(page->xianView());
    }

    void framesBeforeAndAfterTheReply()
    {
        Stage stage;
        ActivityServer server;
        LoopbackServer::Reply held = server.queue.first();
        held.hold = true;
        // The right side is built before the assignment, so server.queue.first() still gives the
        // original reply. It ends up second, behind its held copy, and is not held itself.
        server.queue = {held, server.queue.first()};
        server.install(stage);
        stage.show(new platform::ViewController, QSize(320, 568));
        auto *page = new V3MessViewController;
        stage.nav->pushViewController(page, false);
        // Once the server holds the reply the page cannot have a record, so the checks from here
        // to release() see the waiting state.
        QTRY_COMPARE(stage.server->heldCount(), 1);

        auto *title = qobject_cast<platform::Label *>(page->navigationItem()->titleView());
        QCOMPARE(title->text(), QString("消息"));
        QCOMPARE(page->activities()->geometry(), QRect(0, 0, 160, 35));
        QCOMPARE(page->activities()->text(), QString("线下活动"));
        QCOMPARE(page->push()->geometry(), QRect(160, 0, 160, 35));
        QCOMPARE(page->push()->text(), QString("官方推荐"));
        QVERIFY(firstMarked(page));
        // The line is centred under its 160 wide label, (160 - 70) / 2 = 45, and ends at 33 + 2 =
        // 35, the label's lower edge.
        QCOMPARE(page->redLine()->geometry(), QRect(45, 33, 70, 2));
        QCOMPARE(page->redLine()->backgroundColor(), QColor(Qt::red));
        // Neither a phone with a longer side of 667 nor 736: 99 below the screen's height.
        const int f = 568 - 99;
        QCOMPARE(page->footView()->geometry(), QRect(0, 35, 320, f));
        // Two pages of 320 lie side by side. The content height of 0 gives the pager nothing to
        // scroll up or down, which is left to the views inside it.
        QCOMPARE(page->footView()->contentSize(), QSizeF(640, 0));
        QVERIFY(page->footView()->isPagingEnabled());
        QCOMPARE(page->emptyImage()->geometry(), QRect(46, 120, 228, 229));
        QVERIFY(page->emptyImage()->isVisible());
        QCOMPARE(page->mesTab()->geometry(), QRect(320, 0, 320, f));
        QVERIFY(!page->xianView());
        QVERIFY(!page->baoBtn());
        // This does not speak of the second tab, as the first one is marked at this moment. It is
        // true before a record has been applied and false afterwards.
        QVERIFY(page->isSecond());
        testsupport::saveScreen(stage.window.get(), "activity_notice_waiting");

        stage.server->release();
        // The reply comes in through the event loop, so the check has to retry while events run. A
        // plain QVERIFY here would look too early.
        QTRY_VERIFY(page->xianView());
        QVERIFY(!page->isSecond());
        QCOMPARE(page->xianView()->geometry(), QRect(0, 0, 320, f));
        QCOMPARE(page->xianView()->parentWidget(), page->footView()->contentView());
        // The bar's parts are placed from the bottom of the page area. With f = 469 the bar
        // reaches from 427 to 469 and the button from 433 to 463, which leaves 6 above and below
        // it.
        QCOMPARE(page->labBg()->geometry(), QRect(0, f - 42, 320, 42));
        QCOMPARE(page->moneyLab()->geometry(), QRect(25, f - 31, 100, 20));
        QCOMPARE(page->baoBtn()->geometry(), QRect(210, f - 36, 80, 30));
        QCOMPARE(page->moneyLab()->text(), QString("58元/人"));
        QCOMPARE(page->baoBtn()->title(), QString("立即报名"));
        QCOMPARE(page->labBg()->backgroundColor(), QColor(0, 0, 0, 204));
        QCOMPARE(labelText(page->xianView(), "titleLab"), QString("周末观影会"));
        QCOMPARE(page->headsView()->geometry(), QRect(0, 330, 320, 40));
        QCOMPARE(page->resultDic(), record());
        // The bar lies over the activity view and stays while it scrolls.
        platform::ScrollView *xian = page->xianView();
        xian->setContentOffset(QPointF(0, 120));
        QCOMPARE(page->baoBtn()->geometry(), QRect(210, f - 36, 80, 30));
        // The two rectangles can be compared because the view and the button have the same parent,
        // the pager's content view. A button inside the activity view would scroll away with it.
        QVERIFY(xian->geometry().contains(page->baoBtn()->geometry()));
        testsupport::saveScreen(stage.window.get(), "activity_notice_320x568");
    }

    // Only the text 1 hides the bar. The number 1 and the text 01 leave it visible, so the value
    // is neither converted to text nor read as a number before it is compared.
    void isActivityDecidesTheBar_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("text 1") << QVariant("1") << true;
        QTest::newRow("text 0") << QVariant("0") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("number 1") << QVariant(1) << false;
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("text 01") << QVariant("01") << false;
    }

    void isActivityDecidesTheBar()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, hidden);
        Stage stage;
        Stage::signIn("42");
        ActivityServer server;
        QVariantMap r = record();
        // An invalid QVariant stands for the missing row and takes the key out. Inserting it would
        // leave a key without a value, which is a different case.
        if (value.isValid())
            r.insert("is_activity", value);
        else
            r.remove("is_activity");
        server.queue = {LoopbackServer::envelope(4702, {}, r)};
        server.install(stage);
        V3MessViewController *page = open(stage);
        QVERIFY(page->xianView());
        // isHidden() tells the part's own state. isVisible() would also depend on the parents and
        // could be false for a bar that was never hidden.
        QCOMPARE(page->labBg()->isHidden(), hidden);
        QCOMPARE(page->moneyLab()->isHidden(), hidden);
        QCOMPARE(page->baoBtn()->isHidden(), hidden);
    }

    // The price is the whole number at the start of cost: 58.5 is cut to 58, and a text without
    // leading digits gives 0. A number is taken as well as a text. Thirty nines do not fit into 64
    // bits and stop at 9223372036854775807, the largest signed value.
    void costShowsItsLeadingWholeNumber_data()
    {
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<QString>("price");
        QTest::newRow("58") << QVariant("58") << "58元/人";
        QTest::newRow("58.5") << QVariant("58.5") << "58元/人";
        QTest::newRow("abc") << QVariant("abc") << "0元/人";
        QTest::newRow("empty") << QVariant("") << "0元/人";
        QTest::newRow("missing") << QVariant() << "0元/人";
        QTest::newRow("number") << QVariant(12) << "12元/人";
        QTest::newRow("30 digits")
            << QVariant(QString(30, QChar('9'))) << "9223372036854775807元/人";
    }

    void costShowsItsLeadingWholeNumber()
    {
        QFETCH(QVariant, cost);
        QFETCH(QString, price);
        Stage stage;
        ActivityServer server;
        QVariantMap r = record();
        if (cost.isValid())
            r.insert("cost", cost);
        else
            r.remove("cost");
        server.queue = {LoopbackServer::envelope(4702, {}, r)};
        server.install(stage);
        V3MessViewController *page = open(stage);
        // Stops the test with a failure if the bar was not built, before the next line reads
        // through the pointer.
        QVERIFY(page->moneyLab());
        QCOMPARE(page->moneyLab()->text(), price);
    }

    // Swiping marks the tab the pager arrives at; the list and the activity view scrolling
    // up and down mark nothing.
    void theMarkingFollowsThePager()
    {
        Stage stage;
        ActivityServer server;
        server.install(stage);
        V3MessViewController *page = open(stage);
        platform::ScrollView *pager = page->footView();

        // The drag is written out in place of swipe() because the check falls between the drag and
        // the release. At offset 200 more than half of the second page is in view, yet the first
        // tab is still the marked one.
        pager->beginDragging();
        pager->dragBy(QPointF(-200, 0));
        QVERIFY(firstMarked(page));
        pager->endDragging();
        Stage::settle(platform::ScrollView::springMs + 50);
        QCOMPARE(pager->contentOffset(), QPointF(320, 0));
        QVERIFY(secondMarked(page));
        // The colours change on arrival, but the line takes lineMoveMs to slide over, so its frame
        // is read only after that. It moves by one tab, 45 + 160 = 205.
        Stage::settle(V3MessViewController::lineMoveMs + 50);
        QCOMPARE(page->redLine()->geometry(), QRect(205, 33, 70, 2));
        testsupport::saveScreen(stage.window.get(), "activity_notice_second");

        page->mesTab()->setContentOffset(QPointF(0, 300));
        QVERIFY(secondMarked(page));

        // On the way back the first tab is marked as soon as the pager leaves the second page.
        pager->beginDragging();
        // The offset goes from 320 to 280, too little to change the page, so the release springs
        // back to 320 and marks the second tab again. Of the offsets tried in this test, 0, 200
        // and 280 mark the first tab and 320 the second.
        pager->dragBy(QPointF(40, 0));
        QVERIFY(firstMarked(page));
        pager->endDragging();
        Stage::settle(platform::ScrollView::springMs + 50);
        QCOMPARE(pager->contentOffset(), QPointF(320, 0));
        QVERIFY(secondMarked(page));

        // A jump straight to the first page marks it too.
        pager->setContentOffset(QPointF(0, 0));
        QVERIFY(firstMarked(page));
        Stage::settle(V3MessViewController::lineMoveMs + 50);
        QCOMPARE(page->redLine()->geometry(), QRect(45, 33, 70, 2));
        page->xianView()->setContentOffset(QPointF(0, 200));
        QVERIFY(firstMarked(page));

        // The tab labels take no taps.
        QTest::mouseClick(page->push(), Qt::LeftButton);
        // The click went straight to the second label, and the pager has still not moved.
        QCOMPARE(pager->contentOffset(), QPointF(0, 0));
    }

    // The sign-up always orders what is shown.
    void anotherRecordRebuildsTheSameKeepsTheScroll()
    {
        Stage stage;
        Stage::signIn("42");
        ActivityServer server;
        const QVariantMap first = record("7", "周末观影会");
        QVariantMap second = record("8", "城市夜跑");
        second.insert("cost", "99");
        second.insert("is_activity", "1");
        // One reply for each of the three appearances: the same record twice, then a different
        // one.
        server.queue
            = {LoopbackServer::envelope(4702, {}, first), LoopbackServer::envelope(4702, {}, first),
               LoopbackServer::envelope(4702, {}, second)};
        server.install(stage);
        V3MessViewController *page = open(stage);
        // A QPointer goes null when its object is deleted. After a rebuild it could not match the
        // new view, even if that were given the old one's address.
        QPointer<platform::ScrollView> view = page->xianView();
        QVERIFY(view);
        view->setContentOffset(QPointF(0, 150));

        comeBack(stage);
        QCOMPARE(page->xianView(), view.data());
        // An equal record must leave the built view alone, as a rebuild would lose the user's
        // place at 150.
        QCOMPARE(view->contentOffset(), QPointF(0, 150));
        QCOMPARE(page->moneyLab()->text(), QString("58元/人"));

        comeBack(stage);
        // Three appearances made three requests, so the view that stayed the same above was kept
        // after a real reply and not because the page did not ask.
        QCOMPARE(stage.requestsTo(kActivity), 3);
        QVERIFY(page->xianView());
        QCOMPARE(labelText(page->xianView(), "titleLab"), QString("城市夜跑"));
        QCOMPARE(page->xianView()->contentOffset(), QPointF(0, 0));
        QCOMPARE(page->moneyLab()->text(), QString("99元/人"));
        // The second record has the text 1 in is_activity. The button is hidden but still exists,
        // so it can be asked for its state.
        QVERIFY(page->baoBtn()->isHidden());
        QCOMPARE(page->resultDic(), second);
        // One activity view, one bar.
        QCOMPARE(page->footView()
                     ->contentView()
                     ->findChildren<platform::ScrollView *>("xianView", Qt::FindDirectChildrenOnly)
                     .size(),
                 1);
        // Counts by object name among the direct children, so a button left over from the first
        // record would make this 2.
        QCOMPARE(page->footView()
                     ->contentView()
                     ->findChildren<platform::Button *>("baoBtn", Qt::FindDirectChildrenOnly)
                     .size(),
                 1);
    }

    // A reply older than the one shown comes too late to change anything.
    void anOlderReplyIsDropped()
    {
        Stage stage;
        ActivityServer server;
        LoopbackServer::Reply older = LoopbackServer::envelope(4702, {}, record("7", "旧活动"));
        older.hold = true;
        // The first request gets the held reply and the second is answered at once, so the answers
        // arrive in the reverse order of the questions.
        server.queue = {older, LoopbackServer::envelope(4702, {}, record("8", "新活动"))};
        server.install(stage);
        stage.show(new platform::ViewController, QSize(320, 568));
        auto *page = new V3MessViewController;
        stage.nav->pushViewController(page, false);
        QTRY_COMPARE(stage.server->heldCount(), 1);
        stage.nav->pushViewController(new platform::ViewController, false);
        stage.nav->popViewController(false);
        QTRY_VERIFY(page->xianView());
        QCOMPARE(labelText(page->xianView(), "titleLab"), QString("新活动"));
        stage.server->release();
        // Gives the late reply time to come in. Without this wait the checks below would pass just
        // because nothing had arrived yet.
        Stage::waitIdle();
        QCOMPARE(labelText(page->xianView(), "titleLab"), QString("新活动"));
        // The stored record must agree with the label, because it is the one handed to the order
        // page, as aUserOrdersTheShownRecord() checks.
        QCOMPARE(page->resultDic().value("title").toString(), QString("新活动"));
    }

    // Relies on a new Stage having nobody signed in, as there is no call to signIn() here.
    void aGuestIsSentToSignIn()
    {
        Stage stage;
        ActivityServer server;
        server.install(stage);
        V3MessViewController *page = open(stage);
        // Taken after the page has made its own request, so a higher count at the end can only
        // come from what followed the click.
        const int before = stage.server->count();
        QTest::mouseClick(page->baoBtn(), Qt::LeftButton);
        Stage::settle();
        QVERIFY(qobject_cast<V3LoginViewController *>(stage.nav->topViewController()));
        // Goes through the whole stack, since an order page lying under the sign-in page would not
        // be seen by looking at the top.
        for (platform::ViewController *screen : stage.nav->viewControllers())
            QVERIFY(!qobject_cast<V3OrderViewController *>(screen));
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.server->count(), before);
    }

    void aUserOrdersTheShownRecord()
    {
        Stage stage;
        Stage::signIn("42");
        ActivityServer server;
        server.install(stage);
        V3MessViewController *page = open(stage);
        QTest::mouseClick(page->baoBtn(), Qt::LeftButton);
        Stage::settle();
        auto *order = qobject_cast<V3OrderViewController *>(stage.nav->topViewController());
        QVERIFY(order);
        QCOMPARE(order->resultDic(), record());
        // Coming back asks again.
        stage.nav->popViewController(false);
        Stage::waitIdle();
        // One request from open() and one from the return to the page.
        QCOMPARE(stage.requestsTo(kActivity), 2);
    }

    void theTenFixedRows()
    {
        Stage stage;
        ActivityServer server;
        server.install(stage);
        V3MessViewController *page = open(stage);
        platform::TableView *list = page->mesTab();
        QCOMPARE(list->numberOfRowsInSection(0), 10);
        // The rows are equally high, so the last of the ten starts at 9 * 192 = 1728.
        QCOMPARE(list->rectForRowAtIndexPath({0, 9}), QRectF(0, 9 * 192, 320, 192));
        // The list lies on the second page, outside the window until this swipe brings it in.
        swipe(page->footView(), -200);
        auto *cell = qobject_cast<V3MessTableViewCell *>(list->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->reuseIdentifier(), QString("mesCell"));
        QCOMPARE(cell->titleName->text(), QString("\"剩女\"时代的爱情坚守"));
        QCOMPARE(cell->titleName->geometry(), QRect(0, 65, 320, 15));
        QCOMPARE(cell->tapLab->text(), QString("#视频/道行深厚/视力不够"));
        QCOMPARE(cell->tapLab->geometry(), QRect(0, 90, 320, 10));
        QCOMPARE(cell->picImg->geometry(), QRect(0, 0, 320, 192));
        // The number is picked per cell, so the test accepts the range 0 to 2 and then expects the
        // picture that belongs to the number found.
        QVERIFY(cell->pictureNumber() >= 0 && cell->pictureNumber() <= 2);
        QCOMPARE(cell->picImg->image(),
                 platform::imageNamed(QString("V3zhan%1").arg(cell->pictureNumber())));
        testsupport::saveScreen(stage.window.get(), "activity_notice_rows");

        // A reused cell keeps the picture it was made with.
        QHash<V3MessTableViewCell *, int> pictures;
        // The first pass fills the table of cells and their numbers. The second goes through the
        // rows again and meets cells that have already served other rows.
        for (int pass = 0; pass < 2; ++pass) {
            for (int row = 0; row < 10; ++row) {
                list->scrollToRowAtIndexPath({0, row}, platform::TableView::ScrollPosition::Top,
                                             false);
                for (auto *shown : list->findChildren<V3MessTableViewCell *>()) {
                    // A cell not met before is compared with itself and passes. One that is
                    // already in the table must still have the number recorded for it.
                    QCOMPARE(pictures.value(shown, shown->pictureNumber()), shown->pictureNumber());
                    pictures.insert(shown, shown->pictureNumber());
                }
            }
        }
        // At most four rows of 192 touch a 469 high area at once, so six cells leave some room.
        // More would mean that cells are made anew where they should be reused.
        QVERIFY(pictures.size() <= 6);
    }

    void aFailedFirstRequestKeepsTheEmptyPicture_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"code", "html", "closed", "list", "text", "missing"})
            QTest::newRow(kind) << QString(kind);
    }

    void aFailedFirstRequestKeepsTheEmptyPicture()
    {
        QFETCH(QString, kind);
        Stage stage;
        ActivityServer server;
        // The starting value serves the kind code, and the other kinds replace it. The kinds list,
        // text and missing carry the same 4702 as a good reply but no dictionary as the record, so
        // the code alone must not be enough to build the view.
        LoopbackServer::Reply reply = LoopbackServer::envelope(4701, "暂无活动");
        if (kind == "html")
            reply = LoopbackServer::html("<div>502</div>");
        else if (kind == "closed")
            reply = testsupport::closedReply();
        else if (kind == "list")
            reply = LoopbackServer::envelope(4702, {}, QVariantList {record()});
        else if (kind == "text")
            reply = LoopbackServer::envelope(4702, {}, QString("x"));
        else if (kind == "missing")
            reply = LoopbackServer::json(QVariantMap {{"code", 4702}});
        server.queue = {reply};
        server.install(stage);
        V3MessViewController *page = open(stage);
        QVERIFY(!page->xianView());
        // The bar is built together with the activity view, so after a failure it is absent, not
        // just hidden.
        QVERIFY(!page->baoBtn());
        QVERIFY(page->emptyImage()->isVisible());
        QCOMPARE(page->emptyImage()->image(), platform::imageNamed("V3sheepX"));
        QVERIFY(page->resultDic().isEmpty());
        // The rows of the second page do not depend on the reply.
        QCOMPARE(page->mesTab()->numberOfRowsInSection(0), 10);
    }

    // A reply that comes after the page left is applied to the page it belongs to, which
    // lives until then, and moves no screen.
    void aLateReplyNeverNavigates()
    {
        Stage stage;
        Stage::signIn("42");
        ActivityServer server;
        LoopbackServer::Reply held = server.queue.first();
        held.hold = true;
        server.queue = {held};
        server.install(stage);
        stage.show(new platform::ViewController, QSize(320, 568));
        // Watches the page without owning it, so the test can tell that it is still there after
        // the pop and that it is gone in the end.
        QPointer<V3MessViewController> page = new V3MessViewController;
        stage.nav->pushViewController(page, false);
        QTRY_COMPARE(stage.server->heldCount(), 1);
        stage.nav->popViewController(false);
        Stage::settle();
        QVERIFY(page);
        stage.server->release();
        Stage::waitIdle();
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        // The page may be deleted in a later turn of the event loop, hence the retry. A page that
        // stayed would have been kept alive by its finished request or by something else.
        QTRY_VERIFY(!page);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output is included below,
// after the class.
QTEST_MAIN(TestActivityNotice)
#include "tst_activitynotice.moc"
