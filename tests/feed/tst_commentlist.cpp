/*
 * Drives the comment list of a video page with clicks and typed text, then checks the requests a
 * local server received, the rows of the table and the frames of the views. Loading tests describe
 * the server's answers with Pages or with a handler of their own. A click on commentBtn starts a
 * chain that asks for page after page until one fails; the list then steps back to the last good
 * page and asks again from there every repollMs. Sending a comment restarts the chain one page
 * earlier. Later tests cover the text box, its bar and how the keyboard moves the table.
 */
#include "CommentsFixture.h"
#include "UserInput.h"

#include "common/QDV.h"
#include "feed/V4playerTableViewCell.h"
#include "feed/player/JRPlayerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

using namespace commentstest;
using platform::Screen;
using platform::ViewHelpers::tag;
using Reply = LoopbackServer::Reply;

// Named, not anonymous: the test class below captures these types, and an unnamed
// namespace would give them a linkage the class does not have.
namespace commentlisttest {

// The comment pages of one video as the test server answers them: a code and rows per
// page; any page not listed fails with 1201. Code -1 closes the connection, -2 answers an
// HTML error page.
struct Pages
{
    // The key is the page number, counted from 1; the value is the reply code and the rows of that
    // page.
    QMap<int, QPair<int, QVariantList>> pages;

    Reply reply(const wire::WireRequest &r) const
    {
        // A request without a usable page argument gives 0 here, which the tests don't list, so it
        // gets the 1201 reply.
        const int page = r.arg("page").toInt();
        if (!pages.contains(page))
            return LoopbackServer::envelope(1201, QStringLiteral("暂无评论"));
        const auto [code, rows] = pages.value(page);
        // The negative codes never go out as codes: they choose a reply that has no envelope at
        // all, to play a lost connection or a broken server.
        if (code == -1) {
            Reply closed;
            closed.close = true;
            return closed;
        }
        if (code == -2)
            return LoopbackServer::html(QStringLiteral("<div>Server Error</div>"));
        return LoopbackServer::envelope(code, QString(), rows);
    }
};

// Reduces rows to their comment ids, in order, so that one comparison shows missing, doubled and
// misplaced rows.
QStringList ids(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value("comment_id").toString();
    return out;
}

// The ids expected for a run of comments: idsOf(4, 2) gives "4" and "5".
QStringList idsOf(int first, int count)
{
    return ids(comments(first, count));
}

} // namespace commentlisttest
using namespace commentlisttest;

// Each test body creates its own Stage, so no rows, timers or request counts carry over between
// tests.
class TestCommentList : public QObject
{
    Q_OBJECT

    // Serves `pages`, opens the page and its table, and waits until the chain stopped.
    void openWith(Stage &stage, Pages &pages, int expectedRequests)
    {
        // The handler holds `pages` by reference: a test can change a page later and the next
        // request gets the new rows.
        stage.server->setHandler([&pages](const wire::WireRequest &r) { return pages.reply(r); });
        stage.open();
        QTest::mouseClick(stage.page->commentBtn, Qt::LeftButton);
        // The count includes the failing request that ends the chain. Two good pages therefore
        // need 3 here, not 2.
        QVERIFY(stage.waitFor(kList, expectedRequests));
    }

private Q_SLOTS:
    void openingShowsTheTableAndLoadsPageOne()
    {
        Stage stage;
        Pages pages;
        // Code 1202 on page 1 doesn't end the chain. Page 2 is asked as well and its failure ends
        // it, hence two requests below.
        pages.pages[1] = {1202, comments(1, 2)};
        stage.server->setHandler([&pages](const wire::WireRequest &r) { return pages.reply(r); });
        stage.open();
        V4playerViewController *page = stage.page;
        QVERIFY(page->tabV->isHidden());
        QVERIFY(page->pingLun->isHidden());
        QVERIFY(stage.list()->barView->isHidden());
        // The table has its final frame while it is still hidden, so opening only has to show it.
        QCOMPARE(
            page->tabV->geometry(),
            QRect(0, qRound(Screen::w(240)), 375, page->view()->height() - qRound(Screen::w(355))));

        QTest::mouseClick(page->commentBtn, Qt::LeftButton);
        // The open or closed state is kept in the tag of the button.
        QCOMPARE(tag(page->commentBtn), int(V4playerViewController::CommentsOpen));
        QVERIFY(page->tabV->isVisible());
        QVERIFY(page->pingLun->isVisible());
        QVERIFY(stage.waitFor(kList, 2));
        const wire::WireRequest first = stage.requestsOf(kList).first();
        // The whole query is compared, so the names, the order of the arguments and the guest id 0
        // are all fixed by this line.
        QCOMPARE(first.query, QStringLiteral("user_id=0&demand_id=7&page=1"));
        QCOMPARE(page->tabV->numberOfRowsInSection(0), 2);
        QCOMPARE(page->tabV->visibleCells().size(), 2);
        auto *cell = qobject_cast<V4playerTableViewCell *>(
            page->tabV->cellForRowAtIndexPath(platform::IndexPath::forRow(1)));
        QVERIFY(cell);
        QCOMPARE(cell->username->text(), QStringLiteral("梦游者2"));
        QCOMPARE(cell->comment_id, QStringLiteral("2"));
        QCOMPARE(cell->reuseIdentifier(), QStringLiteral("jbCell"));
        testsupport::saveScreen(stage.window.get(), "comments_open");
    }

    void touchesOnTheTableAndOnThePage_data()
    {
        QTest::addColumn<QString>("touch");
        QTest::addColumn<bool>("toggles");
        // The table keeps a drag: the head card, the foot bar and the overlay stay.
        QTest::newRow("drag on the table") << "drag" << false;
        // A tap on a table reaches the screen's own touch handler, as on every screen.
        QTest::newRow("tap on the table") << "tap" << true;
        QTest::newRow("tap on the page") << "page" << true;
    }

    void touchesOnTheTableAndOnThePage()
    {
        QFETCH(QString, touch);
        QFETCH(bool, toggles);
        Stage stage;
        Pages pages;
        // Twelve rows are more than the table can show, so that the drag has somewhere to scroll.
        pages.pages[1] = {1202, comments(1, 12)};
        stage.server->setHandler([&pages](const wire::WireRequest &r) { return pages.reply(r); });
        stage.open();
        V4playerViewController *page = stage.page;
        JRPlayerView *player = page->player();
        // After this tap and its fade the head card, the foot bar and the overlay are all up, as
        // checked below. All three cases start from there, so a toggle can only hide them.
        testsupport::tap(player);
        stage.settle(JRPlayerView::kFadeMs + 50);
        QTest::mouseClick(page->commentBtn, Qt::LeftButton);
        QVERIFY(stage.waitFor(kList, 2));
        QVERIFY(page->headView->isVisible());
        QVERIFY(page->footView->isVisible());
        QVERIFY(player->smallAppear());
        QVERIFY(page->tabV->visibleCells().size() > 2);

        platform::TableViewCell *cell = page->tabV->cellForRowAtIndexPath({0, 1});
        const QPoint onCell(cell->width() / 2, cell->height() / 2);
        // Read before the touch, since the drag is judged by how far it moved the content.
        const qreal offset = page->tabV->contentOffset().y();
        if (touch == "drag") {
            // The finger moves 80 pixels up, which scrolls the content down and makes the offset
            // larger.
            testsupport::drag(cell, onCell, onCell - QPoint(0, 80));
            QVERIFY(page->tabV->contentOffset().y() > offset);
        } else if (touch == "tap") {
            QTest::mouseClick(cell, Qt::LeftButton, {}, onCell);
        } else {
            // The head card is a plain view of the page: the press falls through to the page.
            QTest::mouseClick(page->headView, Qt::LeftButton, {},
                              QPoint(qRound(Screen::w(200)), qRound(Screen::w(10))));
        }
        // Waits past the fade, because the views may count as visible until it ends.
        stage.settle(JRPlayerView::kFadeMs + 50);
        QCOMPARE(page->headView->isVisible(), !toggles);
        QCOMPARE(page->footView->isVisible(), !toggles);
        QCOMPARE(player->smallAppear(), !toggles);
        QVERIFY(page->tabV->isVisible());
        if (touch == "drag")
            testsupport::saveScreen(stage.window.get(), "video_comments_dragged");
    }

    // `codes` lists the answers from page 1 on; the page after the last one fails with 1201.
    // `finalPage` is the page number left when loading ends: one less than the failed page, but
    // not below 1.
    void theChainOfPages_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("finalPage");
        QTest::addColumn<bool>("stopped");

        QTest::newRow("no comments") << QList<int> {} << QStringList {"1"} << 0 << 1 << true;
        // Pages 1 and 2 bring three rows each. Page 3 fails, so the number goes back from 3 to 2
        // and six rows remain.
        QTest::newRow("1203 then 1202")
            << QList<int> {1203, 1202} << QStringList {"1", "2", "3"} << 6 << 2 << true;
        QTest::newRow("three full pages")
            << QList<int> {1203, 1203, 1203} << QStringList {"1", "2", "3", "4"} << 9 << 3 << true;
        // An HTML answer counts as a failed page: page 2 is given up, the number returns to 1 and
        // the three rows of page 1 stay.
        QTest::newRow("an error page ends the chain")
            << QList<int> {1203, -2} << QStringList {"1", "2"} << 3 << 1 << true;
        // A lost reply reports nothing: the chain halts on the page it asked for.
        QTest::newRow("a closed connection halts it")
            << QList<int> {1203, -1} << QStringList {"1", "2"} << 3 << 2 << false;
    }
    void theChainOfPages()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, asked);
        QFETCH(int, rows);
        QFETCH(int, finalPage);
        QFETCH(bool, stopped);
        Stage stage;
        Pages pages;
        // Each page holds three new comments: i = 0 gives 1 to 3, i = 1 gives 4 to 6.
        for (int i = 0; i < codes.size(); ++i)
            pages.pages[i + 1] = {codes[i], comments(i * 3 + 1, 3)};
        openWith(stage, pages, int(asked.size()));
        stage.settle();
        // The network layer may ask again once on a dropped connection; no further page.
        QStringList distinct = stage.pagesAsked();
        distinct.removeDuplicates();
        QCOMPARE(distinct, asked);
        QCOMPARE(stage.list()->pages().detailArray().size(), rows);
        QCOMPARE(stage.page->tabV->numberOfRowsInSection(0), rows);
        QCOMPARE(stage.list()->pages().page(), finalPage);
        // canMove is true once a failed page has ended the chain. After a lost reply it stays
        // false and the page number isn't stepped back.
        QCOMPARE(stage.list()->pages().canMove(), stopped);
        if (rows > 0) {
            // The failed load scrolls to the last row, so it sits at the table's bottom.
            stage.settle(1000);
            const QRectF last
                = stage.page->tabV->rectForRowAtIndexPath(platform::IndexPath::forRow(rows - 1));
            // The offset is checked only where it can be predicted: the chain must have ended with
            // a failure, and the rows must be longer than the table.
            if (stopped && last.bottom() > stage.page->tabV->height())
                QCOMPARE(qRound(stage.page->tabV->contentOffset().y() + stage.page->tabV->height()),
                         qRound(last.bottom()));
        }
    }

    // Both codes are tried with and without growth, because the code of the last page must not
    // decide whether its new rows are found.
    void theRepollAddsOnlyNewRows_data()
    {
        QTest::addColumn<int>("lastCode");
        QTest::addColumn<int>("grownBy");
        QTest::newRow("1202 page grows") << 1202 << 2;
        QTest::newRow("1202 page unchanged") << 1202 << 0;
        QTest::newRow("1203 page asked again") << 1203 << 0;
        QTest::newRow("1203 page grows") << 1203 << 1;
    }
    void theRepollAddsOnlyNewRows()
    {
        QFETCH(int, lastCode);
        QFETCH(int, grownBy);
        Stage stage;
        Pages pages;
        pages.pages[1] = {1203, comments(1, 3)};
        pages.pages[2] = {lastCode, comments(4, 2)};
        // The three requests are pages 1 and 2 and the failing page 3, which leaves the list on
        // page 2.
        openWith(stage, pages, 3);
        QCOMPARE(stage.list()->pages().page(), 2);
        QCOMPARE(ids(stage.list()->pages().detailArray()), idsOf(1, 5));

        // The page now returns its old rows with the new ones behind them. With grownBy = 2 it
        // holds comments 4 to 7, of which only 6 and 7 may be added.
        pages.pages[2] = {lastCode, comments(4, 2 + grownBy)};
        // Stops one millisecond before the re-poll is due to show that nothing is asked early; the
        // next settle crosses the limit.
        stage.settle(VideoCommentList::repollMs - 1);
        QCOMPARE(stage.requestsTo(kList), 3);
        stage.settle(1);
        QVERIFY(stage.waitFor(kList, 5));
        // The re-poll starts at the last good page and not at page 1, then runs on to the failing
        // page 3.
        QCOMPARE(stage.pagesAsked().mid(3), QStringList({"2", "3"}));
        QCOMPARE(ids(stage.list()->pages().detailArray()), idsOf(1, 5 + grownBy));
        QCOMPARE(stage.page->tabV->numberOfRowsInSection(0), 5 + grownBy);
        // The failure of page 3 steps back again. Without that each re-poll would start one page
        // further on and miss rows added to page 2.
        QCOMPARE(stage.list()->pages().page(), 2);

        // Every five seconds the same again, and still no row twice.
        stage.settle(VideoCommentList::repollMs);
        QVERIFY(stage.waitFor(kList, 7));
        QCOMPARE(ids(stage.list()->pages().detailArray()), idsOf(1, 5 + grownBy));
    }

    void overlappingRepliesShowNoRowTwice()
    {
        Stage stage;
        int firstPageAsked = 0;
        // The counter tells the two requests for page 1 apart: the first is answered with 1203,
        // the second with 1202, both with the same three rows.
        stage.server->setHandler([&firstPageAsked](const wire::WireRequest &r) {
            if (r.arg("page") != QLatin1String("1"))
                return LoopbackServer::envelope(1201);
            Reply reply = LoopbackServer::envelope(++firstPageAsked == 1 ? 1203 : 1202, QString(),
                                                   comments(1, 3));
            // Both answers stay with the server until release, so that neither request is finished
            // when the other is made.
            reply.hold = true;
            return reply;
        });
        stage.open();
        QTest::mouseClick(stage.page->commentBtn, Qt::LeftButton);
        QVERIFY(stage.waitFor(kList, 1));
        // The re-poll asks page 1 again while the first answer is still on its way.
        stage.settle(VideoCommentList::repollMs);
        QVERIFY(stage.waitFor(kList, 2));
        // Confirms that the two requests really overlap; otherwise the test would only repeat the
        // plain re-poll case.
        QCOMPARE(stage.server->heldCount(), 2);
        stage.server->release();
        // Two requests for page 1 and two more that follow from their answers. Waiting for all
        // four makes sure both answers were handled before the rows are counted.
        QVERIFY(stage.waitFor(kList, 4));
        stage.settle();
        QCOMPARE(ids(stage.list()->pages().detailArray()), idsOf(1, 3));
        QCOMPARE(stage.page->tabV->numberOfRowsInSection(0), 3);
    }

    void closingAndLeavingStopTheRepoll()
    {
        Stage stage;
        Pages pages;
        pages.pages[1] = {1203, comments(1, 3)};
        pages.pages[2] = {1202, comments(4, 1)};
        openWith(stage, pages, 3);

        QTest::mouseClick(stage.page->commentBtn, Qt::LeftButton);
        QCOMPARE(tag(stage.page->commentBtn), int(V4playerViewController::CommentsClosed));
        QVERIFY(stage.page->tabV->isHidden());
        QVERIFY(stage.page->pingLun->isHidden());
        // The timer is gone as soon as the table closes, not just ignored when it fires.
        QVERIFY(!stage.list()->timer());
        // Three full periods pass, so a timer that was still running would have shown up as
        // further requests.
        stage.settle(3 * VideoCommentList::repollMs);
        QCOMPARE(stage.requestsTo(kList), 3);

        // Reopening asks at once for the page where the chain stopped, not page 1.
        QTest::mouseClick(stage.page->commentBtn, Qt::LeftButton);
        QVERIFY(stage.waitFor(kList, 5));
        QCOMPARE(stage.pagesAsked().mid(3), QStringList({"2", "3"}));
        // Page 2 came a second time, yet its comment 4 is kept once: 3 + 1 rows.
        QCOMPARE(stage.list()->pages().detailArray().size(), 4);

        // Leaving the page stops the re-poll too.
        stage.nav->popViewController(false);
        // Runs the events that the pop left in the queue before time moves on.
        QCoreApplication::processEvents();
        stage.settle(3 * VideoCommentList::repollMs);
        QCOMPARE(stage.requestsTo(kList), 5);
    }

    void sendingATextComment_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("code");
        QTest::newRow("signed in, accepted") << "42" << 1706;
        QTest::newRow("guest, accepted") << "0" << 1706;
        QTest::newRow("refused") << "42" << 1705;
    }
    // Only code 1706 counts as accepted. The list then empties the text box, raises the comment
    // count and loads again; with another code it leaves all three as they were.
    void sendingATextComment()
    {
        QFETCH(QString, user);
        QFETCH(int, code);
        Stage stage;
        // The user is set before the page opens; the same id must come back in the request as
        // user_id.
        stage.signIn(user);
        Pages pages;
        pages.pages[1] = {1203, comments(1, 3)};
        pages.pages[2] = {1203, comments(4, 3)};
        pages.pages[3] = {1202, comments(7, 1)};
        stage.server->setReply(kSend, LoopbackServer::envelope(code));
        // Three good pages and the failing fourth make four requests and leave the list on page 3.
        openWith(stage, pages, 4);
        QCOMPARE(stage.list()->pages().page(), 3);
        VideoCommentList *list = stage.list();

        QTest::mouseClick(stage.page->pingLun, Qt::LeftButton);
        QVERIFY(list->barView->isVisible());
        // Holds a line break and a tab because the request can't carry them as they are: the break
        // is sent as *n0X86 and the tab as *n0X84.
        const QString typed = QStringLiteral("第一行\n第二行\t尾");
        list->speakInput->setPlainText(typed);
        // The server adds the new comment to the last page.
        pages.pages[3] = {1202, comments(7, 2)};
        QTest::mouseClick(list->sendBtn, Qt::LeftButton);
        // The bar closes on the click, before the server has answered.
        QVERIFY(list->barView->isHidden());
        QVERIFY(stage.waitFor(kSend, 1));
        const wire::WireRequest sent = stage.requestsOf(kSend).first();
        QCOMPARE(sent.params.value("user_id").toString(), user);
        QCOMPARE(sent.params.value("demand_id").toString(), QStringLiteral("7"));
        QCOMPARE(sent.params.value("content").toString(),
                 QStringLiteral("第一行*n0X86第二行*n0X84尾"));
        QCOMPARE(sent.params.value("nickname").toString(), stage.page->RoundStr);
        QVERIFY(stage.page->RoundStr.startsWith(QStringLiteral("梦游者")));
        QVERIFY(stage.services.analytics->events().contains("VideoComment"));

        if (code != 1706) {
            stage.settle();
            // After a refusal the text is still in the box, unchanged, so the user can send it
            // again.
            QCOMPARE(list->speakInput->text(), typed);
            QCOMPARE(stage.page->mesLab->text(), QStringLiteral("4"));
            QCOMPARE(stage.requestsTo(kList), 4);
            return;
        }
        // One page back, then the chain again; the comment shows once.
        QVERIFY(stage.waitFor(kList, 7));
        QCOMPARE(list->speakInput->text(), QString());
        QCOMPARE(stage.page->mesLab->text(), QStringLiteral("5"));
        QCOMPARE(stage.pagesAsked().mid(4), QStringList({"2", "3", "4"}));
        // Pages 2 and 3 were loaded twice, but only comment 8 is new to the list.
        QCOMPARE(ids(stage.list()->pages().detailArray()), idsOf(1, 8));
        // The new count is also written to the page's own data, not just to the label.
        QCOMPARE(stage.page->resultDic().value("comment_num").toString(), QStringLiteral("5"));
    }

    void emptyTextSendsNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sends");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("spaces count as text") << QStringLiteral("  ") << true;
    }
    void emptyTextSendsNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, sends);
        Stage stage;
        stage.server->setReply(kSend, LoopbackServer::envelope(1706));
        stage.open();
        VideoCommentList *list = stage.list();
        // Opens the bar directly, without a click on pingLun.
        list->Gomes();
        list->speakInput->setPlainText(text);
        QTest::mouseClick(list->sendBtn, Qt::LeftButton);
        QVERIFY(list->barView->isHidden());
        // Gives a request that should not happen the time to arrive; without it a count of 0 would
        // prove nothing.
        stage.settle();
        if (sends)
            QVERIFY(stage.waitFor(kSend, 1));
        QCOMPARE(stage.requestsTo(kSend), sends ? 1 : 0);
    }

    // The limit counts UTF-16 units, and an emoji takes two of them as a surrogate pair. 1999
    // letters and an emoji make 2001 units; a cut at 2000 would split the pair, so the whole emoji
    // goes and 1999 remain. With 1998 letters the pair ends exactly at 2000 and stays.
    void theTextBoxKeepsTwoThousandUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("2000 stays") << QString(2000, 'a') << 2000;
        QTest::newRow("2001 cut") << QString(2001, 'a') << 2000;
        QTest::newRow("pair across the cut") << QString(1999, 'a') + emoji << 1999;
        QTest::newRow("pair before the cut") << QString(1998, 'a') + emoji + "b" << 2000;
    }
    void theTextBoxKeepsTwoThousandUnits()
    {
        QFETCH(QString, text);
        QFETCH(int, kept);
        QCOMPARE(VideoCommentList::cutText(text, VideoCommentList::maxTextLength).size(), kept);
        Stage stage;
        stage.open();
        // The box applies the same limit to text set by code, not only to typed text.
        stage.list()->speakInput->setPlainText(text);
        const QString now = stage.list()->speakInput->text();
        QCOMPARE(now.size(), kept);
        // A high surrogate at the end would be half a character.
        QVERIFY(!now.back().isHighSurrogate());
        QCOMPARE(now, text.left(kept));
    }

    void theBarGrowsWithItsText()
    {
        Stage stage;
        stage.open();
        VideoCommentList *list = stage.list();
        list->Gomes();
        const int viewHeight = stage.page->view()->height();
        // The height of the bar before any text has been set.
        QCOMPARE(list->barView->height(), qRound(Screen::w(42)));

        list->speakInput->setPlainText(QStringLiteral("一行"));
        // Measured with the cell's function at font size 13 and the width of the box, then rounded
        // up so that the last line isn't clipped.
        const int h = qCeil(V4playerTableViewCell::heightForString(
            QStringLiteral("一行"), 13, float(list->speakInput->width())));
        QCOMPARE(list->speakInput->height(), h);
        QCOMPARE(list->barView->height(), h + qRound(Screen::w(10)));

        // Twenty line breaks make 21 lines, far above the limit. The box stops at 80 design units
        // and the bar at 90, which keeps the same 10 units between them.
        list->speakInput->setPlainText(QString(20, '\n'));
        QCOMPARE(list->barView->height(), qRound(Screen::w(90)));
        QCOMPARE(list->speakInput->height(), qRound(Screen::w(80)));
        stage.settle(VideoCommentList::keyboardAnimationMs + 50);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge that
        // meets the keyboard.
        QCOMPARE(list->barView->geometry().bottom() + 1,
                 viewHeight - platform::Keyboard::shared().height());
    }

    void theKeyboardLiftsTheTableAndTheBar()
    {
        Stage stage;
        stage.open();
        stage.window->activateWindow();
        // Only an active window can give the text box the focus, and the keyboard depends on that.
        QVERIFY(QTest::qWaitForWindowActive(stage.window.get()));
        V4playerViewController *page = stage.page;
        VideoCommentList *list = stage.list();
        QTest::mouseClick(page->commentBtn, Qt::LeftButton);
        const int viewHeight = page->view()->height();
        // Kept to check that the table returns here when the keyboard closes.
        const QRect closedTable = page->tabV->geometry();

        QTest::mouseClick(page->pingLun, Qt::LeftButton);
        QVERIFY(list->barView->isVisible());
        QVERIFY(platform::Keyboard::shared().isVisible());
        stage.settle(VideoCommentList::keyboardAnimationMs + 50);
        const int keyboard = platform::Keyboard::keyboardHeight;
        QCOMPARE(list->barView->geometry().bottom() + 1, viewHeight - keyboard);
        // The resting centre is w(240) plus half the table's height. This formula starts at
        // w(300), so the table rises by the keyboard's height less w(60).
        const qreal centre = Screen::w(300) + (viewHeight - Screen::w(355)) / 2 - keyboard;
        // The centre can lie on half a pixel while the frame is whole, so a difference of one
        // pixel is allowed.
        QVERIFY(qAbs(page->tabV->y() + page->tabV->height() / 2.0 - centre) <= 1);
        testsupport::saveScreen(stage.window.get(), "comments_keyboard");

        // A touch on the text box keeps it; a touch on the video lets everything down.
        QTest::mouseClick(list->speakInput->viewport(), Qt::LeftButton);
        QVERIFY(list->barView->isVisible());
        QTest::mouseClick(page->view(), Qt::LeftButton, {}, QPoint(100, 120));
        QVERIFY(!platform::Keyboard::shared().isVisible());
        QVERIFY(list->barView->isHidden());
        stage.settle(VideoCommentList::keyboardAnimationMs + 50);
        QCOMPARE(page->tabV->size(), closedTable.size());
        QCOMPARE(page->tabV->x(), closedTable.x());
        QVERIFY(qAbs(page->tabV->y() - closedTable.y()) <= 1);
    }

    void theWideLayoutMovesTheTableAndTheHeadCard()
    {
        Stage stage;
        stage.open();
        stage.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stage.window.get()));
        platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
        stage.settle(500);
        V4playerViewController *page = stage.page;
        QVERIFY(page->isWide());
        QTest::mouseClick(page->commentBtn, Qt::LeftButton);
        const int viewHeight = page->view()->height();
        // The wide layout is scaled by the view's height over 320. A view 375 high gives a = 1.17,
        // so the table starts at 70, is 375 wide and 223 high.
        const qreal a = viewHeight / 320.0;
        QCOMPARE(page->tabV->geometry(),
                 QRect(0, qRound(60 * a), qRound(320 * a), qRound(viewHeight - 130 * a)));

        // The head card is shown first, so that its disappearance with the keyboard and its return
        // afterwards can both be seen.
        page->headView->show();
        stage.list()->Gomes();
        QVERIFY(platform::Keyboard::shared().isVisible());
        stage.settle(VideoCommentList::keyboardAnimationMs + 50);
        QVERIFY(page->headView->isHidden());
        const int keyboard = platform::Keyboard::keyboardHeight;
        // The 130 and 60 aren't multiplied by a here, so the centre without the keyboard is
        // viewHeight / 2 - 5, while the frame above has viewHeight / 2 - 5 * a. For a height of
        // 375 that is 182.5 against 181.6.
        const QPointF centre(Screen::bounds().height() / 320.0 * 160,
                             (viewHeight - 130) / 2.0 + 60 - keyboard);
        QVERIFY(qAbs(page->tabV->x() + page->tabV->width() / 2.0 - centre.x()) <= 1);
        QVERIFY(qAbs(page->tabV->y() + page->tabV->height() / 2.0 - centre.y()) <= 1);
        QCOMPARE(stage.list()->barView->geometry().bottom() + 1, viewHeight - keyboard);
        QCOMPARE(stage.list()->barView->width(), page->view()->width());
        testsupport::saveScreen(stage.window.get(), "comments_wide_keyboard");

        // Taking the focus from the text box closes the keyboard, which is enough to bring back
        // the head card, hide the bar and lower the table.
        platform::Keyboard::resignFirstResponder(stage.list()->speakInput);
        stage.settle(VideoCommentList::keyboardAnimationMs + 50);
        QVERIFY(page->headView->isVisible());
        QVERIFY(stage.list()->barView->isHidden());
        // The table comes down by exactly the keyboard's height, so its centre is compared with
        // the lifted one plus that height.
        QVERIFY(qAbs(page->tabV->y() + page->tabV->height() / 2.0 - (centre.y() + keyboard)) <= 1);
    }
};

QTEST_MAIN(TestCommentList)
#include "tst_commentlist.moc"
