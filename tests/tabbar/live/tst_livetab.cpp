#include "LiveFixture.h"

#include "feed/player/JRPlayerView.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshComponent.h"
#include "tabbar/live/V3DetailVideoViewController.h"
#include "tabbar/live/V3playerTableViewCell.h"

using namespace livetest;
using platform::Screen;

namespace {

QStringList pathsAfterDetails(const Stage &stage)
{
    QStringList out;
    for (const wire::WireRequest &r : stage.server->requests()) {
        if (r.path != kDetails)
            out << r.path;
    }
    return out;
}

V3playerTableViewCell *card(V3PlayerViewController *live)
{
    return qobject_cast<V3playerTableViewCell *>(live->tabV2()->cellForRowAtIndexPath({0, 0}));
}

platform::Label *tabLabel(QWidget *head, const char *name)
{
    return head->findChild<platform::Label *>(QLatin1String(name));
}

} // namespace

class tst_LiveTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The details first, then questions, past episodes and guest replies, each query as the
    // server reads it: a guest's details carry an empty user id, his lists "0", and the guest
    // replies none at all.
    void requestsInOrder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("detailsUser");
        QTest::addColumn<QString>("listUser");
        QTest::newRow("guest") << "0"
                               << ""
                               << "0";
        QTest::newRow("signed in") << "8"
                                   << "8"
                                   << "8";
    }
    void requestsInOrder()
    {
        QFETCH(QString, user);
        QFETCH(QString, detailsUser);
        QFETCH(QString, listUser);
        // One request at a time, so the server sees them in the order they were made.
        NetworkQueue *queue = QDVNetworkManager::share()->networkQueue();
        const int before = queue->maxConcurrentOperationCount();
        queue->setMaxConcurrentOperationCount(1);
        Opened o(QSize(320, 568), user);
        queue->setMaxConcurrentOperationCount(before);

        const QList<wire::WireRequest> live = o.stage.requestsOf(kDetails);
        QCOMPARE(live.size(), 1);
        QCOMPARE(live.first().query, QStringLiteral("user_id=%1&demand_id=").arg(detailsUser));
        QCOMPARE(o.stage.server->requests().first().path, kDetails);
        QCOMPARE(pathsAfterDetails(o.stage), QStringList({kQuestions, kEpisodes, kGuests}));
        QCOMPARE(o.stage.requestsOf(kQuestions).first().query,
                 QStringLiteral("user_id=%1&demand_id=7&page=1").arg(listUser));
        QCOMPARE(o.stage.requestsOf(kEpisodes).first().query,
                 QStringLiteral("user_id=%1&page=1&demand_id=7").arg(listUser));
        QCOMPARE(o.stage.requestsOf(kGuests).first().query, QStringLiteral("page=1&demand_id=7"));

        QCOMPARE(o.live->demand_id(), QStringLiteral("7"));
        QCOMPARE(o.live->anchorid(), QStringLiteral("42"));
        QCOMPARE(o.live->return_id(), QStringLiteral("0"));
        QCOMPARE(o.live->return_user_id(), QStringLiteral("42"));
        for (const char *name : {"VshangLab", "V2shangLab", "V1shangLab"})
            QCOMPARE(o.live->view()->findChild<platform::Label *>(name)->text(),
                     QStringLiteral("已获得 12 羊毛"));
        QCOMPARE(o.live->player()->title(), QStringLiteral("今晚的直播"));
        QCOMPARE(o.live->player()->imageUrl(), QStringLiteral("http://127.0.0.1:9/cover.jpg"));
        // Made with its frame only: no overlay, nothing to play.
        QVERIFY(!o.live->player()->smallControlView());
        QCOMPARE(idsOf(o.live->questions()), range(1, 10));
        QCOMPARE(idsOf(o.live->guestReplies()), range(101, 4));
        QCOMPARE(o.live->pastArray().size(), 3);
    }

    // A failed details request leaves everything unset and asks for nothing else; the tab's
    // next appearance asks again, and a success then loads the lists.
    void failedDetailsAskedAgain()
    {
        Stage::signIn("0");
        Opened o(QSize(320, 568), "0", false);
        o.server.live = LoopbackServer::html("<div>error</div>");
        Stage::waitIdle();
        QVERIFY(o.live->demand_id().isNull());
        QVERIFY(o.live->return_id().isNull());
        QVERIFY(o.live->anchorid().isNull());
        QCOMPARE(o.stage.requestsTo(kQuestions) + o.stage.requestsTo(kEpisodes)
                     + o.stage.requestsTo(kGuests),
                 0);
        QCOMPARE(card(o.live)->NameLab->text(), V3playerTableViewCell::sampleName());

        o.bar->setSelectedIndex(0);
        Stage::waitIdle();
        QCOMPARE(o.stage.requestsTo(kDetails), 1);
        o.server.live = LoopbackServer::envelope(1801, {}, details());
        o.bar->setSelectedIndex(1);
        Stage::waitIdle();
        QCOMPARE(o.stage.requestsTo(kDetails), 2);
        QCOMPARE(o.live->demand_id(), QStringLiteral("7"));
        QCOMPARE(o.stage.requestsTo(kQuestions), 1);

        // Once known, the show is not asked for again.
        o.bar->setSelectedIndex(0);
        o.bar->setSelectedIndex(1);
        Stage::waitIdle();
        QCOMPARE(o.stage.requestsTo(kDetails), 2);
    }

    // The layout by device class: the paging area and the guest table leave their bottom
    // allowances (design points × W/320); strip and card keep their design sizes.
    void frames_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("pagesCut");
        QTest::addColumn<qreal>("guestsCut");
        QTest::newRow("320x568") << QSize(320, 568) << 106.0 << 110.0;
        QTest::newRow("375x667") << QSize(375, 667) << 92.0 << 97.0;
        QTest::newRow("414x736") << QSize(414, 736) << 90.0 << 88.0;
        QTest::newRow("768x1024") << QSize(768, 1024) << 106.0 << 110.0;
    }
    void frames()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, pagesCut);
        QFETCH(qreal, guestsCut);
        Opened o(size);
        const int w = size.width();
        // Both panes are measured from the screen's height, not from the laid-out view.
        const int viewHeight = size.height();
        const qreal top = Screen::w(142);
        QCOMPARE(o.live->footView()->geometry(),
                 QRectF(0, top, w, viewHeight - top - Screen::w(pagesCut)).toRect());
        QCOMPARE(o.live->footView()->contentSize(), QSizeF(2 * w, 0));
        QCOMPARE(o.live->tabV()->geometry().topLeft(), QPoint(w, 0));
        QCOMPARE(o.live->tabV2()->height(), o.live->footView()->height());
        QCOMPARE(o.live->JBTable()->geometry(),
                 QRectF(0, top, w, viewHeight - top - Screen::w(guestsCut)).toRect());
        QVERIFY(o.live->JBTable()->isHidden());
        QCOMPARE(o.live->foot()->height(), qRound(Screen::w(120)));
        QCOMPARE(o.live->foot2()->height(), qRound(Screen::w(145)));

        // Three episodes: two rows of tiles, the odd one alone at x 0.
        QWidget *strip = o.live->pastPlayView();
        QVERIFY(strip);
        QCOMPARE(strip->size(), QSize(w, qRound(Screen::w(105 * 2 + 30))));
        QCOMPARE(strip->findChild<QWidget *>("pastTile2")->geometry(),
                 Screen::rect(0, 25 + 105, 160, 105));
        QCOMPARE(strip->findChild<QWidget *>("pastTile1")->geometry(),
                 Screen::rect(160, 25, 160, 105));
        // Numbered from 0.
        QCOMPARE(
            strip->findChild<QWidget *>("pastTile0")->findChild<platform::Label *>("issue")->text(),
            QStringLiteral("第0期"));

        V3playerTableViewCell *c = card(o.live);
        QVERIFY(c);
        const qreal h = TextViewHeight::spacedHeight(details().value("brief").toString(),
                                                     Screen::w(300), 8, 17);
        QCOMPARE(c->content->geometry(),
                 QRectF(Screen::w(10), Screen::w(128), Screen::w(300), h).toRect());
        QCOMPARE(o.live->tabV2()->rectForRowAtIndexPath({0, 0}).height(), h + Screen::w(130));
        QCOMPARE(c->height(), qRound(h + Screen::w(130)));
        QCOMPARE(c->NameLab->text(), QStringLiteral("主播小林"));
        o.save(QStringLiteral("livetab_intro_%1x%2").arg(size.width()).arg(size.height()));
        o.live->footView()->setContentOffset(QPointF(w, 0));
        o.save(QStringLiteral("livetab_questions_%1x%2").arg(size.width()).arg(size.height()));
        o.live->jiajiang();
        o.save(QStringLiteral("livetab_guests_%1x%2").arg(size.width()).arg(size.height()));
    }

    // The card is filled only by the reload of a successful episode request, and only when
    // `video` is a text of one character or more.
    void cardFilling_data()
    {
        QTest::addColumn<QVariant>("video");
        QTest::addColumn<bool>("episodesOk");
        QTest::addColumn<bool>("filled");
        QTest::newRow("text video") << QVariant("v.mp4") << true << true;
        QTest::newRow("episodes failed") << QVariant("v.mp4") << false << false;
        QTest::newRow("empty video") << QVariant("") << true << false;
        QTest::newRow("number video") << QVariant(12) << true << false;
        QTest::newRow("null video") << QVariant::fromValue(nullptr) << true << false;
    }
    void cardFilling()
    {
        QFETCH(QVariant, video);
        QFETCH(bool, episodesOk);
        QFETCH(bool, filled);
        Opened o(QSize(320, 568), "0", false);
        o.server.live = LoopbackServer::envelope(1801, {}, details(video));
        if (!episodesOk)
            o.server.past = LoopbackServer::envelope(1602, "失败");
        Stage::waitIdle();
        V3playerTableViewCell *c = card(o.live);
        QVERIFY(c);
        QCOMPARE(c->NameLab->text(),
                 filled ? QStringLiteral("主播小林") : V3playerTableViewCell::sampleName());
        QCOMPARE(c->BiaoLab->text(),
                 filled ? QStringLiteral("#情感#") : V3playerTableViewCell::sampleLabel());
        if (!filled)
            QCOMPARE(o.live->tabV2()->rectForRowAtIndexPath({0, 0}).height(),
                     V3playerTableViewCell::defaultHeight);
        QCOMPARE(o.live->pastPlayView() != nullptr, episodesOk);
    }

    // The screen's and the card's text measure: a text view of that width, taller for every
    // further line; the card's brief height is worked out from it.
    void textHeights_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << QStringLiteral("主播") << 1;
        QTest::newRow("two lines") << QStringLiteral("主播\n嘉宾") << 2;
        QTest::newRow("five lines") << QStringLiteral("一\n二\n三\n四\n五") << 5;
    }
    void textHeights()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        const qreal width = Screen::w(300);
        const qreal one = V3PlayerViewController::heightForString(QStringLiteral("主"), 14, width);
        const qreal h = V3PlayerViewController::heightForString(text, 14, width);
        QCOMPARE(V3playerTableViewCell::heightForString(text, 14, width), h);
        // 8 points above and below the text: each further line adds one line's height.
        QCOMPARE(h - 16, (one - 16) * lines);
        QVERIFY(V3PlayerViewController::heightForString(text, 20, width) > h);
        QCOMPARE(float(V3playerTableViewCell::contentHeight(text)),
                 float(h + 8 * (h - 33 * Screen::designScale()) / 17));
    }

    // A tile opens its episode's detail screen with the episode's id.
    void tileOpensEpisode()
    {
        Opened o;
        QWidget *tile = o.live->pastPlayView()->findChild<QWidget *>("pastTile1");
        o.live->tabV2()->setContentOffset(QPointF(0, o.live->tabV2()->maximumOffset().y()));
        Stage::settle();
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        Stage::settle();
        auto *detail = qobject_cast<V3DetailVideoViewController *>(o.nav()->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->demand_id(), QStringLiteral("501"));
    }

    // Both lists page on their own counters: later pages are inserted at the end; a failure
    // sets the list's flag (the question table reloads, the guest table does not), after
    // which pull-ups ask for nothing; an empty page is a success.
    void paging()
    {
        Opened o;
        o.server.questionPages.insert(2, LoopbackServer::envelope(1203, {}, questionRows(11, 5)));
        o.server.questionPages.insert(3, LoopbackServer::envelope(1204, {}, QVariantList()));
        o.server.guestPages.insert(2, LoopbackServer::envelope(2704, {}, QString()));
        QVERIFY(!o.live->canMove());

        o.live->footView()->setContentOffset(QPointF(320, 0));
        Stage::settle();
        tabtest::pullUp(o.live->tabV());
        Stage::waitIdle();
        QCOMPARE(o.live->page(), 2);
        QCOMPARE(idsOf(o.live->questions()), range(1, 15));
        QCOMPARE(o.live->tabV()->numberOfRowsInSection(0), 15);
        // Heights came from the rows' routines, each row measured once.
        QCOMPARE(o.live->tabV()->rectForRowAtIndexPath({0, 11}).height(),
                 *V3WDTableViewCell::heightForDic(questionRows(12, 1).first().toMap()));

        // An empty page: nothing added, the flag clear, the next pull-up asks page 4.
        tabtest::pullUp(o.live->tabV());
        Stage::waitIdle();
        QCOMPARE(o.live->page(), 3);
        QVERIFY(!o.live->canMove());
        QCOMPARE(o.live->questions().count(), 15);

        // Page 4 fails: the flag stops paging and the page stays.
        tabtest::pullUp(o.live->tabV());
        Stage::waitIdle();
        QCOMPARE(o.live->page(), 4);
        QVERIFY(o.live->canMove());
        const int asked = o.stage.requestsTo(kQuestions);
        tabtest::pullUp(o.live->tabV());
        Stage::waitIdle();
        QCOMPARE(o.stage.requestsTo(kQuestions), asked);
        QCOMPARE(o.live->page(), 4);
        QCOMPARE(o.live->questions().count(), 15);

        // The guest replies: the empty text as a page is a success with nothing in it.
        o.live->jiajiang();
        Stage::settle();
        tabtest::pullUp(o.live->JBTable());
        Stage::waitIdle();
        QCOMPARE(o.live->page1(), 2);
        QVERIFY(!o.live->canMove1());
        QCOMPARE(o.live->guestReplies().count(), 4);
        tabtest::pullUp(o.live->JBTable());
        Stage::waitIdle();
        QCOMPARE(o.live->page1(), 3);
        QVERIFY(o.live->canMove1());
        QCOMPARE(o.live->guestReplies().count(), 4);
        QCOMPARE(o.stage.requestsOf(kGuests).last().query, QStringLiteral("page=3&demand_id=7"));
        // The question list's flag is its own.
        QVERIFY(o.live->canMove());
        QCOMPARE(o.live->page(), 4);
    }

    // A question failure reloads the question table; a guest failure leaves its table as
    // it was drawn. A row in sight is scribbled on first: only a reload fills it again.
    void failureReloads()
    {
        Opened o;
        o.live->footView()->setContentOffset(QPointF(320, 0));
        o.live->jiajiang();
        Stage::settle();
        tabtest::pullUp(o.live->tabV());
        tabtest::pullUp(o.live->JBTable());
        auto scribble = [](platform::TableView *table) {
            auto *cell = qobject_cast<CommentRowCell *>(table->visibleCells().constLast());
            cell->content->setText(QStringLiteral("涂改"));
            return cell;
        };
        scribble(o.live->tabV());
        CommentRowCell *guest = scribble(o.live->JBTable());
        Stage::waitIdle();
        QVERIFY(o.live->canMove());
        QVERIFY(o.live->canMove1());
        bool redrawn = true;
        for (platform::TableViewCell *cell : o.live->tabV()->visibleCells())
            redrawn = redrawn && qobject_cast<CommentRowCell *>(cell)->content->text() != "涂改";
        QVERIFY(redrawn);
        QCOMPARE(guest->content->text(), QStringLiteral("涂改"));
        QCOMPARE(o.live->JBTable()->refreshFooter()->state(), platform::RefreshComponent::Idle);
        QCOMPARE(o.live->tabV()->refreshFooter()->state(), platform::RefreshComponent::Idle);
    }

    // Bad replies: numbers for ids, nulls, missing keys and a non-list are read without a
    // crash; numbers give their decimal text, a non-list is an empty page.
    void badInput()
    {
        Opened o(QSize(320, 568), "0", false);
        QVariantMap info {{"id", 7}, {"user_id", 42}, {"wool_info", QVariant::fromValue(nullptr)}};
        o.server.live = LoopbackServer::envelope(1801, {}, info);
        o.server.past = LoopbackServer::envelope(1601, {}, QString());
        QVariantMap odd = questionRows(1, 1).first().toMap();
        odd["return_id"] = 33;
        odd["id"] = QVariant::fromValue(nullptr);
        odd.remove("content");
        o.server.questionPages.insert(1, LoopbackServer::envelope(1203, {}, QVariantList {odd}));
        o.server.guestPages.insert(1, LoopbackServer::envelope(2703, {}, QString()));
        Stage::waitIdle();
        QCOMPARE(o.live->demand_id(), QStringLiteral("7"));
        QCOMPARE(o.live->anchorid(), QStringLiteral("42"));
        QCOMPARE(o.live->return_user_id(), QStringLiteral("42"));
        QCOMPARE(o.stage.requestsOf(kGuests).first().query, QStringLiteral("page=1&demand_id=7"));
        QCOMPARE(o.live->questions().count(), 1);
        QCOMPARE(o.live->guestReplies().count(), 0);
        QVERIFY(!o.live->canMove1());
        QCOMPARE(o.live->pastArray().size(), 0);
        QVERIFY(o.live->pastPlayView());
        QCOMPARE(card(o.live)->NameLab->text(), V3playerTableViewCell::sampleName());
        o.live->footView()->setContentOffset(QPointF(320, 0));
        Stage::settle();
        QVERIFY(o.live->tabV()->cellForRowAtIndexPath({0, 0}));
    }

    // The page switch and scrolling rules: sideways offsets set the bars; an offset of 0
    // changes nothing; each drag starts the other table where this one was, the "简介" table
    // at most 300 · W/320 down.
    void pagesAndScrolling_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("320x568") << QSize(320, 568);
        QTest::newRow("375x667") << QSize(375, 667);
    }
    void pagesAndScrolling()
    {
        QFETCH(QSize, size);
        Opened o(size);
        o.server.questionPages.insert(1, LoopbackServer::envelope(1203, {}, questionRows(1, 40)));
        V3PlayerViewController *live = o.live;
        const int w = size.width();
        QVERIFY(!live->barShown());
        QVERIFY(!o.tabBarHidden());

        // "问答" in the intro header switches the page.
        QTest::mouseClick(tabLabel(live->foot(), "questionsTab"), Qt::LeftButton);
        Stage::settle();
        QCOMPARE(live->footView()->contentOffset(), QPointF(w, 0));
        QVERIFY(live->barShown());
        QVERIFY(o.tabBarHidden());
        // Only the other page's tab takes taps.
        QTest::mouseClick(tabLabel(live->foot2(), "questionsTab"), Qt::LeftButton);
        Stage::settle();
        QCOMPARE(live->footView()->contentOffset(), QPointF(w, 0));

        // Back to 0 exactly leaves the bars as they were.
        live->footView()->setContentOffset(QPointF(0, 0));
        QVERIFY(live->barShown());
        QVERIFY(o.tabBarHidden());
        live->footView()->setContentOffset(QPointF(w / 2, 0));
        QVERIFY(!live->barShown());
        QVERIFY(!o.tabBarHidden());
        live->footView()->setContentOffset(QPointF(w, 0));

        // Deep in the questions, then a swipe: the intro table starts at the cap.
        o.server.questionPages.insert(1, LoopbackServer::envelope(1203, {}, questionRows(1, 40)));
        live->tabV()->setContentOffset(QPointF(0, Screen::w(500)));
        QCOMPARE(live->scrollHeight(), Screen::w(500));
        live->footView()->beginDragging();
        // Exactly the cap, even where the intro table cannot scroll that far.
        QCOMPARE(live->tabV2()->contentOffset().y(), Screen::w(300));
        live->footView()->endDragging();
        Stage::settle();

        // From the intro page, a drag sets the question table to the intro table's offset.
        live->footView()->setContentOffset(QPointF(w / 2, 0));
        live->tabV2()->setContentOffset(QPointF(0, 40));
        live->tabV()->setContentOffset(QPointF(0, 0));
        QCOMPARE(live->scrollHeight(), 40.0);
        live->footView()->beginDragging();
        QCOMPARE(live->tabV()->contentOffset().y(), 40.0);
        live->footView()->endDragging();
        Stage::settle();
    }

    // Opening the guest replies hides the input bar and shows the tab bar; closing reverses.
    void guestTable()
    {
        Opened o;
        o.live->footView()->setContentOffset(QPointF(320, 0));
        QVERIFY(o.tabBarHidden());
        QTest::mouseClick(o.live->foot2()->findChild<platform::Button *>("jiajiangBtn"),
                          Qt::LeftButton);
        QVERIFY(!o.live->JBTable()->isHidden());
        QVERIFY(!o.live->barShown());
        QVERIFY(!o.tabBarHidden());
        QCOMPARE(o.live->JBTable()->numberOfRowsInSection(0), 4);
        // The recording overlay and the tip panel stay above the open guest replies.
        const QObjectList stack = o.live->view()->children();
        const qsizetype table = stack.indexOf(o.live->JBTable());
        QVERIFY(table >= 0);
        QVERIFY(stack.indexOf(o.live->view()->findChild<QWidget *>("luyinImg")) > table);
        QVERIFY(stack.indexOf(o.live->xuanView()) > table);
        QTest::mouseClick(o.live->JBTable()->findChild<platform::Label *>("shouLab"),
                          Qt::LeftButton);
        QVERIFY(o.live->JBTable()->isHidden());
        QVERIFY(o.live->barShown());
        QVERIFY(o.tabBarHidden());
    }

    // Turning to landscape moves the player onto the screen's view at 16:9; back in portrait
    // it stays there. The answer to the rotation question also sets the bars.
    void orientation()
    {
        Opened o;
        V3PlayerViewController *live = o.live;
        QCOMPARE(live->supportedInterfaceOrientations(), platform::OrientationMask::All);
        QVERIFY(live->shouldAutorotate());
        QCOMPARE(live->preferredInterfaceOrientationForPresentation(),
                 platform::Orientation::Portrait);
        QVERIFY(!o.nav()->isNavigationBarHidden());
        QVERIFY(live->player()->parentWidget() != live->view());

        live->interfaceOrientation(3);
        QCoreApplication::processEvents();
        live->view()->resize(live->view()->size());
        o.save("livetab_landscape");
        QCOMPARE(live->player()->parentWidget(), live->view());
        const int width = live->view()->width();
        QCOMPARE(live->player()->geometry(), QRect(0, 0, width, width * 9 / 16));
        live->supportedInterfaceOrientations();
        QVERIFY(o.nav()->isNavigationBarHidden());
        QVERIFY(o.tabBarHidden());

        live->interfaceOrientation(1);
        Stage::settle();
        live->supportedInterfaceOrientations();
        QVERIFY(!o.nav()->isNavigationBarHidden());
        QVERIFY(!o.tabBarHidden());
        QCOMPARE(live->player()->parentWidget(), live->view());
    }

    // The play button only hides itself: the player has no media.
    void playButton()
    {
        Opened o;
        auto *play = o.live->view()->findChild<platform::Button *>("playBtn");
        QCOMPARE(play->geometry(), Screen::rect(127, 38, 66, 66));
        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(play->isHidden());
        QVERIFY(!o.live->player()->player());
    }

    // Replies that come after the screen is gone touch nothing of it.
    void lateRepliesAfterDeletion()
    {
        Opened o(QSize(320, 568), "0", false);
        LoopbackServer::Reply held = LoopbackServer::envelope(1801, {}, details());
        held.hold = true;
        o.server.live = held;
        QVERIFY(o.stage.server->waitForCount(1));
        o.stage.window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        o.stage.server->release();
        Stage::waitIdle();
        QCOMPARE(o.stage.requestsTo(kQuestions), 0);
    }
};

QTEST_MAIN(tst_LiveTab)
#include "tst_livetab.moc"
