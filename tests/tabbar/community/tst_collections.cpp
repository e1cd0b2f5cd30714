/*
 * Drives the collections screen by taps and pulls against scripted replies, and checks its rows,
 * marks, spinners and requests. The Server is installed before the screen is shown, because the
 * first page is asked for on appearance. Tests wait for the queue to go idle before they compare,
 * so that late answers and unwanted requests have had their chance to show. Where the order of two
 * answers matters, replies are held at the server and released by the test.
 */
#include "ListsFixture.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "tabbar/community/V3CollectTableViewCell.h"
#include "tabbar/community/V3CollectionViewController.h"
#include "tabbar/live/V3DetailVideoViewController.h"

using namespace listtest;
using platform::Screen;

namespace {

// Null when the table has no such cell for the row, so bring a row into sight before using the
// result.
V3CollectTableViewCell *cellAt(V3CollectionViewController *list, int row)
{
    return qobject_cast<V3CollectTableViewCell *>(list->tabV()->cellForRowAtIndexPath({0, row}));
}

// Asks isHidden(), which reports the widget's own hidden state and does not depend on the window
// being on screen. A row without a cell counts as not marked.
bool marked(V3CollectionViewController *list, int row)
{
    V3CollectTableViewCell *cell = cellAt(list, row);
    return cell && !cell->floatTip->isHidden() && !cell->gou->isHidden();
}

} // namespace

class tst_Collections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstAppearance()
    {
        Stage stage;
        // Comes after the Stage, whose setup stores the guest id "0", and before the screen, which
        // puts the id into its request.
        Stage::signIn("8");
        Server server;
        server.setPage(kCollections, 1, LoopbackServer::envelope(2103, {}, collections(1, 3)));
        server.install(stage);
        auto *list = new V3CollectionViewController;
        stage.show(list, QSize(320, 568));
        QTRY_COMPARE(list->list().pager.count(), 3);
        Stage::waitIdle();

        const QList<wire::WireRequest> sent = stage.requestsOf(kCollections);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query, QString("user_id=8&page=1"));
        // On the wire the whole query is Base64 text in the "data" parameter; the query checked
        // above is its decoded form.
        QCOMPARE(sent.first().target,
                 "/PersonalCollection/Information?data="
                     + QByteArray("user_id=8&page=1").toBase64());
        QCOMPARE(list->tabV()->geometry(), QRect(0, 0, 320, Screen::bounds().height() - 15));
        // Rows are 192 high, so the third one starts at 2 * 192 = 384.
        QCOMPARE(list->tabV()->rectForRowAtIndexPath({0, 2}), QRectF(0, 384, 320, 192));
        V3CollectTableViewCell *cell = cellAt(list, 0);
        QVERIFY(cell);
        QCOMPARE(cell->titleName->text(), QString("收藏 1"));
        QCOMPARE(cell->tapLab->text(), QString("#标签#"));
        QCOMPARE(cell->titleName->geometry(), QRect(0, 80, 320, 15));
        QCOMPARE(cell->tapLab->geometry(), QRect(0, 105, 320, 10));
        QCOMPARE(cell->gou->geometry(), QRect(283, 13, 24, 24));
        QVERIFY(cell->floatTip->isHidden());
        auto *title = qobject_cast<platform::Label *>(list->navigationItem()->titleView());
        QCOMPARE(title->text(), QString("我的收藏"));
        QCOMPARE(list->editButton()->title(), QString("编辑"));
        QCOMPARE(platform::ViewHelpers::tag(list->editButton()), 100);
        testsupport::saveScreen(stage.window.get(), "collections_320x568");
    }

    // At 375 wide the strip left under the table is 13 design units instead of the 15 used at 320:
    // 13 * 375 / 320 = 15.23, rounded to 15. Scaling the 15 would give 17.58 and leave 18. The
    // Server has no pages here, so the list stays empty and just the layout is checked.
    void deviceCorrection()
    {
        Stage stage;
        Server server;
        server.install(stage);
        auto *list = new V3CollectionViewController;
        stage.show(list);
        Stage::waitIdle();
        QCOMPARE(list->tabV()->geometry(),
                 QRect(0, 0, 375, Screen::bounds().height() - qRound(13 * 375 / 320.0)));
    }

    // Pull-down, a failure that stops paging up, a stale reply, the current page asked again
    // on return, and replies that carry no list.
    void paging()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        server.setPage(kCollections, 1, LoopbackServer::envelope(2103, {}, collections(1, 3)));
        server.setPage(kCollections, 2, LoopbackServer::envelope(2103, {}, collections(20, 2)));
        server.install(stage);
        auto *list = new V3CollectionViewController;
        stage.show(list, QSize(320, 568));
        QTRY_COMPARE(list->list().pager.count(), 3);
        Stage::waitIdle();
        // Page 2 is appended: ids 20 and 21 follow 1, 2 and 3.
        tabtest::pullUp(list->tabV());
        Stage::waitIdle();
        QCOMPARE(idsOf(list->list().pager, "style_id"), (QStringList {"1", "2", "3", "20", "21"}));

        // Back from a detail screen: page 2 again, in the place of its own rows, each row
        // once; twice, the second time with a row changed on the server.
        for (const QVariantList &page2 : {collections(20, 2), collections(21, 2)}) {
            // The first round answers with the same 20 and 21, which must not appear twice. The
            // second answers 21 and 22: 20 disappears, 21 stays single, and the rows of page 1 are
            // untouched.
            server.setPage(kCollections, 2, LoopbackServer::envelope(2103, {}, page2));
            tapRow(list->tabV(), 0);
            Stage::settle();
            QCOMPARE(stage.nav->viewControllers().size(), 2);
            stage.nav->popViewController(false);
            Stage::settle();
            Stage::waitIdle();
            // Coming back asks for the page reached last, not for page 1 again.
            QCOMPARE(stage.requestsOf(kCollections).last().query, QString("user_id=8&page=2"));
        }
        QCOMPARE(idsOf(list->list().pager, "style_id"), (QStringList {"1", "2", "3", "21", "22"}));
        QCOMPARE(list->tabV()->numberOfRowsInSection(0), 5);

        // A failed page 3 stops pulling up until a pull-down succeeds.
        tabtest::pullUp(list->tabV());
        // The Server has no page 3, so the request gets the failure envelope.
        Stage::waitIdle();
        // canMove() is true while pulling up is blocked and false once it is free again; read it
        // that way in the checks below.
        QVERIFY(list->list().pager.canMove());
        // The page number has moved on to 3 although the failed page brought no rows.
        QCOMPARE(list->list().pager.page(), 3);
        QCOMPARE(list->list().pager.count(), 5);
        // Taken before the pull, so that an unchanged count after the queue is idle proves that
        // nothing was sent.
        const int asked = stage.requestsTo(kCollections);
        tabtest::pullUp(list->tabV());
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.requestsTo(kCollections), asked);
        QVERIFY(!list->list().footer()->isRefreshing());

        // Replies without a list change nothing, the block included.
        for (const QVariant &info : {QVariant(QString()), QVariant::fromValue(nullptr),
                                     QVariant(QVariantMap {{"a", 1}}), QVariant(5)}) {
            // The envelope carries the same code as a good page; what differs is that its payload
            // is text, null, a map or a number.
            server.setPage(kCollections, 1, LoopbackServer::envelope(2103, {}, info));
            tabtest::pullDown(list->tabV());
            Stage::waitIdle();
            QCOMPARE(list->list().pager.count(), 5);
            QVERIFY(list->list().pager.canMove());
            QVERIFY(!list->list().header()->isRefreshing());
        }
        // A list of numbers is a page without rows.
        server.setPage(kCollections, 1, LoopbackServer::envelope(2103, {}, QVariantList {1, 2}));
        tabtest::pullDown(list->tabV());
        Stage::waitIdle();
        QCOMPARE(list->list().pager.count(), 0);
        // Even a list with no usable rows counts as a successful page 1: it replaces the five rows
        // with none and lifts the block.
        QVERIFY(!list->list().pager.canMove());

        // A page 2 asked before a pull-down arrives after it: dropped, spinners stopped.
        server.setPage(kCollections, 1, LoopbackServer::envelope(2103, {}, collections(1, 3)));
        tabtest::pullDown(list->tabV());
        Stage::waitIdle();
        LoopbackServer::Reply late = LoopbackServer::envelope(2103, {}, collections(50, 2));
        // A held reply stays at the server until release(), so the test decides when it lands.
        late.hold = true;
        server.setPage(kCollections, 2, late);
        tabtest::pullUp(list->tabV());
        // Waiting for the held request makes sure that page 2 was asked before the pull-down
        // starts.
        QTRY_COMPARE(stage.server->heldCount(), 1);
        server.setPage(kCollections, 1, LoopbackServer::envelope(2103, {}, collections(7, 1)));
        tabtest::pullDown(list->tabV());
        // The count drops from 3 to 1, so the new page 1 has landed while the old page 2 is still
        // held.
        QTRY_COMPARE(list->list().pager.count(), 1);
        stage.server->release();
        Stage::waitIdle();
        // Had the stale page been taken, 50 and 51 would follow 7.
        QCOMPARE(idsOf(list->list().pager, "style_id"), QStringList {"7"});
        QVERIFY(!list->list().footer()->isRefreshing());
        QVERIFY(!list->list().header()->isRefreshing());

        // The same, with the pull-down's page 1 still on its way: the stale page 2 stops
        // only the footer; the header spins until its own page 1 answers.
        server.setPage(kCollections, 1, LoopbackServer::envelope(2103, {}, collections(1, 3)));
        tabtest::pullDown(list->tabV());
        Stage::waitIdle();
        server.setPage(kCollections, 2, late);
        tabtest::pullUp(list->tabV());
        QTRY_COMPARE(stage.server->heldCount(), 1);
        LoopbackServer::Reply first = LoopbackServer::envelope(2103, {}, collections(8, 2));
        first.hold = true;
        server.setPage(kCollections, 1, first);
        tabtest::pullDown(list->tabV());
        // Both answers are now out, page 2 held first and page 1 second, so both spinners must be
        // turning.
        QTRY_COMPARE(stage.server->heldCount(), 2);
        QVERIFY(list->list().header()->isRefreshing());
        QVERIFY(list->list().footer()->isRefreshing());
        // Lets one reply go; the checks below count on it being page 2, the one held first.
        stage.server->release(1);
        QTRY_VERIFY(!list->list().footer()->isRefreshing());
        QVERIFY(list->list().header()->isRefreshing());
        // Still the three old rows: the stale page added none, and the new page 1 has not arrived.
        QCOMPARE(list->list().pager.count(), 3);
        stage.server->release();
        Stage::waitIdle();
        QVERIFY(!list->list().header()->isRefreshing());
        QCOMPARE(idsOf(list->list().pager, "style_id"), (QStringList {"8", "9"}));
    }

    // Marks in edit mode, the joined ids in marking order, marks kept by a failed delete and
    // cleared by a successful one.
    void editAndDelete()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        // Ids as JSON numbers are joined as their text.
        server.setPage(
            kCollections, 1,
            LoopbackServer::envelope(2103, {},
                                     QVariantList {collection(11), collection(12), collection(13),
                                                   collection(14), collection(15)}));
        // The deletion fails at first; the test swaps this reply for a successful one later.
        server.posts.insert(kCollectionDelete, LoopbackServer::envelope(2201, "失败"));
        server.install(stage);
        auto *list = new V3CollectionViewController;
        stage.show(list, QSize(320, 568));
        QTRY_COMPARE(list->list().pager.count(), 5);
        Stage::waitIdle();

        // Nothing marked: leaving edit mode only redraws.
        QTest::mouseClick(list->editButton(), Qt::LeftButton);
        // One button does both jobs: the first press enters edit mode, the second leaves it and
        // sends the marks if there are any.
        QVERIFY(list->isDelet());
        QCOMPARE(list->editButton()->title(), QString("删除"));
        QTest::mouseClick(list->editButton(), Qt::LeftButton);
        QVERIFY(!list->isDelet());
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.requestsTo(kCollectionDelete), 0);

        QTest::mouseClick(list->editButton(), Qt::LeftButton);
        // The marks build up as 13, then 13,11, then 13,11,12. Tapping row 0 again takes 11 out,
        // and the last tap puts it back at the end: 13,12,11.
        tapRow(list->tabV(), 2);
        tapRow(list->tabV(), 0);
        tapRow(list->tabV(), 1);
        tapRow(list->tabV(), 0); // unmarked again
        tapRow(list->tabV(), 0); // and marked, now last
        // In edit mode a tap marks the row and must not open its detail screen.
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        QVERIFY(marked(list, 0));
        QCOMPARE(list->deleteArray().size(), 3);
        list->tabV()->scrollToRowAtIndexPath({0, 0}, platform::TableView::ScrollPosition::Top,
                                             false);
        testsupport::saveScreen(stage.window.get(), "collections_marked_320x568");
        QTest::mouseClick(list->editButton(), Qt::LeftButton);
        Stage::waitIdle();
        // The ids go out in one request, joined by commas in marking order rather than in row
        // order.
        QCOMPARE(postedField(stage, kCollectionDelete, "collection_id"), QStringList {"13,12,11"});
        QCOMPARE(stage.requestsOf(kCollectionDelete).first().arg("user_id"), QString("8"));
        // Failed: the marks stay, also outside edit mode, and go again with the next ones.
        QCOMPARE(list->deleteArray().size(), 3);
        QVERIFY(marked(list, 0));
        QVERIFY(!marked(list, 3));
        // The failing reply carries a message too, but the screen shows no toast for it.
        QVERIFY(toastsOn(list->view()).isEmpty());
        QCOMPARE(list->list().pager.count(), 5);

        // Insert replaces the entry for the path, so the next deletion gets this answer.
        server.posts.insert(kCollectionDelete, LoopbackServer::envelope(2202, "删除成功"));
        QTest::mouseClick(list->editButton(), Qt::LeftButton);
        // Row 3 holds id 14, which joins the three marks kept from the failed attempt.
        tapRow(list->tabV(), 3);
        QTest::mouseClick(list->editButton(), Qt::LeftButton);
        Stage::waitIdle();
        // The server still lists the failed request first, so the new one is the last.
        QCOMPARE(postedField(stage, kCollectionDelete, "collection_id").last(),
                 QString("13,12,11,14"));
        QVERIFY(list->deleteArray().isEmpty());
        QCOMPARE(toastsOn(list->view()), QStringList {QStringLiteral("删除成功")});
        // What was deleted is gone from the list and the table at once.
        QCOMPARE(idsOf(list->list().pager, "style_id"), QStringList {"15"});
        QCOMPARE(list->tabV()->numberOfRowsInSection(0), 1);
        // Row 0 showed the marked 11 before; now that it shows 15 it must not keep the old mark.
        QVERIFY(!marked(list, 0));
        QCOMPARE(cellAt(list, 0)->titleName->text(), QString("收藏 15"));
    }

    // The id is sent as the number 42 and has to reach the detail screen as the text "42".
    void rowOpensItsProgramme()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        server.setPage(kCollections, 1,
                       LoopbackServer::envelope(2103, {}, QVariantList {collection(42)}));
        server.install(stage);
        auto *list = new V3CollectionViewController;
        stage.show(list, QSize(320, 568));
        QTRY_COMPARE(list->list().pager.count(), 1);
        Stage::waitIdle();
        tapRow(list->tabV(), 0);
        Stage::settle();
        auto *detail
            = qobject_cast<V3DetailVideoViewController *>(stage.nav->viewControllers().last());
        QVERIFY(detail);
        QCOMPARE(detail->demand_id(), QString("42"));
        stage.nav->popViewController(false);
        Stage::settle();
        // The Server is destroyed before the Stage whose handler points into it, so the requests
        // have to be over before the test returns.
        Stage::waitIdle();
    }

    // A reply reaching a screen that has left its stack touches nothing.
    void lateReplyAfterLeaving()
    {
        Stage stage;
        Stage::signIn("8");
        Server server;
        LoopbackServer::Reply held = LoopbackServer::envelope(2103, {}, collections(1, 3));
        held.hold = true;
        server.setPage(kCollections, 1, held);
        server.install(stage);
        auto *root = new platform::ViewController;
        stage.show(root, QSize(320, 568));
        // A QPointer turns null when the screen is deleted, which can happen during the waits
        // below.
        QPointer<V3CollectionViewController> list = new V3CollectionViewController;
        stage.nav->pushViewController(list, false);
        // The screen may leave only after its request has reached the server; otherwise no late
        // reply would be tested.
        QTRY_COMPARE(stage.server->heldCount(), 1);
        stage.nav->popViewController(false);
        Stage::settle();
        // The popped screen has to be alive still while its request is unanswered, or the reply
        // would have nothing to reach.
        QVERIFY(list);
        stage.server->release();
        Stage::waitIdle();
        // The screen may be deleted once the reply is handled; if it is still there, it must not
        // have taken the three rows.
        if (list)
            QCOMPARE(list->list().pager.count(), 0);
    }
};

QTEST_MAIN(tst_Collections)
#include "tst_collections.moc"
