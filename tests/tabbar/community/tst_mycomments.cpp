/*
 * Exercises the two comment lists of one screen, received and sent, which lie side by side in a
 * horizontal pager. Opened scripts page 1 of both, shows V3CommentViewController and waits, so a
 * test starts with both lists loaded. Gestures and new replies follow, and the checks read each
 * list's pager, its table and the requests logged by the stage. The lists page separately, while
 * the captions, the underline and the edit button belong to the screen and depend on how the pager
 * got to its offset. The audio player is shared by the whole run and is faked before the first
 * test.
 */
#include "ListsFixture.h"
#include "VoiceFixtures.h"

#include "feed/voice/MyAudioPlayer.h"
#include "feed/voice/TaviPlayViewController.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/screenkit/StretchImageView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "tabbar/community/V3CommentViewController.h"
#include "tabbar/community/V3RecommentTableViewCell.h"
#include "tabbar/community/V3RecommentTableViewCell2.h"
#include "tabbar/live/V3DetailVideoViewController.h"

using namespace listtest;
using platform::Screen;

namespace {

// stage is declared before server, so it is built first and destroyed last. screen is a plain
// pointer that deletes nothing.
struct Opened
{
    Stage stage;
    Server server;
    V3CommentViewController *screen = nullptr;

    // The screen on a phone of `size`, both lists answered with `received` and `sent`.
    Opened(const QVariantList &received, const QVariantList &sent, QSize size = QSize(320, 568))
    {
        Stage::signIn("8");
        server.setPage(kReceived, 1, LoopbackServer::envelope(2403, {}, received));
        server.setPage(kSent, 1, LoopbackServer::envelope(2303, {}, sent));
        server.install(stage);
        screen = new V3CommentViewController;
        stage.show(screen, size);
        Stage::waitIdle();
    }
};

// Null when the table gives no cell of this type for the row.
V3RecommentTableViewCell2 *sentCell(V3CommentViewController *screen, int row)
{
    return qobject_cast<V3RecommentTableViewCell2 *>(
        screen->sendTabV()->cellForRowAtIndexPath({0, row}));
}

// Lets `ms` of animation run frame by frame, as the clock would.
void runFrames(int ms)
{
    // Whole frames only, so the time run can exceed ms: were a frame 16 ms, 100 would take seven
    // steps, or 112 ms.
    for (int t = 0; t < ms; t += platform::Animation::frameMs)
        Stage::settle(platform::Animation::frameMs);
}

// False also when the row has no cell to look at, so it tells about rows on screen.
bool markedRow(V3CommentViewController *screen, int row)
{
    V3RecommentTableViewCell2 *cell = sentCell(screen, row);
    return cell && !cell->jian->isHidden();
}

} // namespace

class tst_MyComments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { platform::AudioPlayerFake::install(); }
    void cleanupTestCase()
    {
        // Stopped while the fake is still installed, so that the shared player has nothing running
        // when the fake goes.
        MyAudioPlayer::share()->stop();
        platform::AudioPlayerFake::uninstall();
    }

    void firstAppearance_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("c");
        QTest::newRow("320x568") << QSize(320, 568) << -148;
        QTest::newRow("375x667") << QSize(375, 667) << -132;
    }
    void firstAppearance()
    {
        QFETCH(QSize, size);
        QFETCH(int, c);
        Opened o(comments(1, 6), comments(20, 4), size);
        QCOMPARE(o.stage.requestsOf(kReceived).size(), 1);
        QCOMPARE(o.stage.requestsOf(kSent).size(), 1);
        QCOMPARE(o.stage.requestsOf(kReceived).first().query, QString("user_id=8&page=1"));
        QCOMPARE(o.stage.requestsOf(kSent).first().query, QString("user_id=8&page=1"));
        V3CommentViewController *s = o.screen;
        QCOMPARE(s->mine().pager.count(), 6);
        QCOMPARE(s->send().pager.count(), 4);

        const double k = size.width() / 320.0;
        // At 320 wide: 568 - 148 = 420. At 375, k is 1.171875, so -132 becomes -154.69, rounded to
        // -155, and 667 - 155 = 512.
        const int height = size.height() + qRound(c * k);
        QCOMPARE(s->footView()->geometry(), QRect(0, qRound(35 * k), size.width(), height));
        QCOMPARE(s->footView()->contentSize(), QSizeF(640 * k, 0));
        QCOMPARE(s->mineTabV()->geometry(), QRect(0, 0, size.width(), height));
        QCOMPARE(s->sendTabV()->geometry(), QRect(size.width(), 0, size.width(), height));
        QCOMPARE(s->activities()->text(), QString("我收到的"));
        QCOMPARE(s->push()->text(), QString("我发出的"));
        QCOMPARE(s->redLine()->geometry(), Screen::rect(45, 33, 70, 2));
        QVERIFY(!s->btnxx()->isHidden());

        // Heights are the rows' own, without a row made to answer them.
        for (int row = 0; row < 6; ++row) {
            const QVariantMap dic = *s->mine().pager.row(row);
            QCOMPARE(s->mineTabV()->rectForRowAtIndexPath({0, row}).height(),
                     *V3RecommentTableViewCell::heightForDic(dic));
        }
        // In this fixture the comment with id 3, here in row 2, is the voice one; voiceRowPlays
        // asks for that id too.
        auto *voice = qobject_cast<V3RecommentTableViewCell *>(
            s->mineTabV()->cellForRowAtIndexPath({0, 2}));
        QVERIFY(voice);
        QVERIFY(!voice->soundImg->isHidden());
        QCOMPARE(voice->timeLab->text(), QString("6\""));
        testsupport::saveScreen(
            o.stage.window.get(),
            QStringLiteral("mycomments_received_%1x%2").arg(size.width()).arg(size.height()));
        s->footView()->setContentOffset(QPointF(size.width(), 0));
        Stage::settle();
        testsupport::saveScreen(
            o.stage.window.get(),
            QStringLiteral("mycomments_sent_%1x%2").arg(size.width()).arg(size.height()));
    }

    // Captions, underline and the edit button follow the pager's offset.
    void pagerMarks()
    {
        Opened o(comments(1, 2), comments(20, 2));
        V3CommentViewController *s = o.screen;
        const QColor theme("#f25771");
        const QColor plain("#333333");

        // Offset 0 at start: as built.
        QCOMPARE(s->activities()->textColor(), theme);
        // The button shows at start although the received page is in front; it hides when the
        // pager has moved back there through a nonzero offset.
        QVERIFY(!s->btnxx()->isHidden());

        s->footView()->setContentOffset(QPointF(320, 0));
        Stage::settle(platform::Animation::frameMs * 20);
        QCOMPARE(s->activities()->textColor(), plain);
        QCOMPARE(s->push()->textColor(), theme);
        QCOMPARE(s->redLine()->geometry(), QRect(205, 33, 70, 2));
        QVERIFY(!s->btnxx()->isHidden());

        // Half-way counts as the received page, so going from 320 to 160 flips the marks back and
        // hides the button.
        s->footView()->setContentOffset(QPointF(160, 0));
        Stage::settle(platform::Animation::frameMs * 20);
        QCOMPARE(s->activities()->textColor(), theme);
        QCOMPARE(s->push()->textColor(), plain);
        QCOMPARE(s->redLine()->geometry(), QRect(45, 33, 70, 2));
        QVERIFY(s->btnxx()->isHidden());

        // Exactly 0 changes nothing; nor does a table scrolled downwards.
        s->footView()->setContentOffset(QPointF(320, 0));
        Stage::settle(platform::Animation::frameMs * 20);
        // A single jump, with no offset in between, so the marks of the sent page stay although
        // the received page is in front.
        s->footView()->setContentOffset(QPointF(0, 0));
        Stage::settle(platform::Animation::frameMs * 20);
        QCOMPARE(s->push()->textColor(), theme);
        s->mineTabV()->setContentOffset(QPointF(0, 40));
        QCOMPARE(s->push()->textColor(), theme);
        QCOMPARE(s->redLine()->geometry(), QRect(205, 33, 70, 2));

        // A caption tap scrolls the pager there.
        QTest::mouseClick(s->push(), Qt::LeftButton);
        runFrames(platform::ScrollView::springMs + 100);
        QCOMPARE(s->footView()->contentOffset(), QPointF(320, 0));
        QCOMPARE(s->push()->textColor(), theme);
        // Unlike the jump above, the animated scroll passes offsets between 320 and 0, and these
        // bring the received marks back before it rests at 0.
        QTest::mouseClick(s->activities(), Qt::LeftButton);
        runFrames(platform::ScrollView::springMs + 100);
        QCOMPARE(s->footView()->contentOffset(), QPointF(0, 0));
        QCOMPARE(s->activities()->textColor(), theme);
        QCOMPARE(s->redLine()->geometry(), QRect(45, 33, 70, 2));
        QVERIFY(s->btnxx()->isHidden());
    }

    void paging()
    {
        Opened o(comments(1, 10), comments(20, 10));
        V3CommentViewController *s = o.screen;
        o.server.setPage(kSent, 2, LoopbackServer::envelope(2304, {}, comments(29, 3)));
        // A later page lists only what is not listed yet.
        tabtest::pullUp(s->sendTabV());
        Stage::waitIdle();
        // Page 1 holds 20 to 29 and page 2 brings 29 to 31; the repeated 29 is skipped, leaving 10
        // + 2 = 12.
        QCOMPARE(s->send().pager.count(), 12);
        QCOMPARE(idsOf(s->send().pager).mid(8), (QStringList {"28", "29", "30", "31"}));
        QCOMPARE(o.stage.requestsOf(kSent).last().query, QString("user_id=8&page=2"));

        // A failed received page 2 stops its pull-up only.
        tabtest::pullUp(s->mineTabV());
        Stage::waitIdle();
        // No reply is scripted for received page 2, so the request fails; canMove() being true
        // means further pull-ups are blocked.
        QVERIFY(s->mine().pager.canMove());
        const int asked = o.stage.requestsTo(kReceived);
        tabtest::pullUp(s->mineTabV());
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(o.stage.requestsTo(kReceived), asked);
        QVERIFY(!s->mine().footer()->isRefreshing());

        // Back from a detail screen: each list asks its current page again. Sent page 2 has
        // lost comment 30 on the server since.
        o.server.setPage(kSent, 2, LoopbackServer::envelope(2304, {}, comments(31, 1)));
        tapRow(s->mineTabV(), 0);
        Stage::settle();
        auto *detail
            = qobject_cast<V3DetailVideoViewController *>(o.stage.nav->viewControllers().last());
        QVERIFY(detail);
        // The fixture's demand id is the comment id plus 100: row 0 is comment 1, so 101.
        QCOMPARE(detail->demand_id(), QString("101"));
        o.stage.nav->popViewController(false);
        Stage::settle();
        Stage::waitIdle();
        // The failed page still counts as the current one, so page 2 is asked here although it
        // never loaded.
        QCOMPARE(o.stage.requestsOf(kReceived).last().query, QString("user_id=8&page=2"));
        QCOMPARE(o.stage.requestsOf(kSent).last().query, QString("user_id=8&page=2"));
        // Page 2 took the place of its own rows: nothing is listed twice, nothing stale kept.
        QCOMPARE(s->send().pager.count(), 11);
        // Page 2 owned 30 and 31, since 29 belongs to page 1. The new reply holds 31 alone, so 30
        // goes and 12 becomes 11.
        QCOMPARE(idsOf(s->send().pager).mid(8), (QStringList {"28", "29", "31"}));
        QCOMPARE(s->sendTabV()->numberOfRowsInSection(0), 11);
        QCOMPARE(s->mine().pager.count(), 10);

        // A pull-down clears the block; a stale reply is dropped.
        LoopbackServer::Reply late = LoopbackServer::envelope(2304, {}, comments(70, 3));
        // The server keeps this reply back until release(), so the page 3 request can be overtaken
        // by a pull-down.
        late.hold = true;
        o.server.setPage(kSent, 3, late);
        tabtest::pullUp(s->sendTabV());
        // Waits until the page 3 request has reached the server; otherwise the pull-down might
        // come first and there would be no stale reply to test.
        QTRY_COMPARE(o.stage.server->heldCount(), 1);
        o.server.setPage(kSent, 1, LoopbackServer::envelope(2303, {}, comments(40, 1)));
        tabtest::pullDown(s->sendTabV());
        QTRY_COMPARE(s->send().pager.count(), 1);
        o.stage.server->release();
        Stage::waitIdle();
        QCOMPARE(idsOf(s->send().pager), QStringList {"40"});
        QVERIFY(!s->send().header()->isRefreshing());
        QVERIFY(!s->send().footer()->isRefreshing());

        o.server.setPage(kReceived, 1, LoopbackServer::envelope(2403, {}, comments(1, 2)));
        tabtest::pullDown(s->mineTabV());
        Stage::waitIdle();
        QVERIFY(!s->mine().pager.canMove());
        QCOMPARE(s->mine().pager.count(), 2);

        // Replies that are no list change nothing.
        for (const QVariant &info : {QVariant(QString()), QVariant::fromValue(nullptr),
                                     QVariant(QVariantMap {{"id", "1"}}), QVariant(7)}) {
            o.server.setPage(kReceived, 1, LoopbackServer::envelope(2403, {}, info));
            tabtest::pullDown(s->mineTabV());
            Stage::waitIdle();
            QCOMPARE(s->mine().pager.count(), 2);
        }
        // This one is a list, so it replaces the rows, but entries that are not maps are skipped:
        // of 1, "x" and comment 9 only 9 remains.
        o.server.setPage(
            kReceived, 1,
            LoopbackServer::envelope(2403, {}, QVariantList {1, "x", comments(9, 1).first()}));
        tabtest::pullDown(s->mineTabV());
        Stage::waitIdle();
        QCOMPARE(idsOf(s->mine().pager), QStringList {"9"});
    }

    // Marks on the sent page in marking order; cleared by both outcomes of the delete.
    void editAndDelete()
    {
        QVariantList sent = comments(1, 13);
        // Ids run from 1, so id 5 sits at index 4. These three are the ones posted by the first
        // delete, which therefore has to turn numbers into text.
        for (int id : {5, 9, 12}) {
            QVariantMap dic = sent.at(id - 1).toMap();
            dic["id"] = id; // as a JSON number
            sent[id - 1] = dic;
        }
        Opened o(comments(100, 2), sent);
        V3CommentViewController *s = o.screen;
        o.server.posts.insert(kCommentDelete, LoopbackServer::envelope(2500, "失败"));
        s->footView()->setContentOffset(QPointF(320, 0));
        Stage::settle();

        // The first press enters edit mode and changes the button's title; the next press sends
        // the marked ids, if there are any, and leaves the mode.
        QTest::mouseClick(s->btnxx(), Qt::LeftButton);
        QVERIFY(s->isDelet());
        QCOMPARE(s->btnxx()->title(), QString("删除"));
        // A second tap unmarks: row 3 is tapped twice, leaving rows 4, 8 and 11, which are ids 5,
        // 9 and 12 in that order.
        for (int row : {4, 8, 3, 11, 3})
            tapRow(s->sendTabV(), row);
        QCOMPARE(o.stage.nav->viewControllers().size(), 1);
        QVERIFY(markedRow(s, 4));
        QVERIFY(!markedRow(s, 3));
        testsupport::saveScreen(o.stage.window.get(), "mycomments_marked_320x568");

        // Received rows still open their programme while editing.
        s->footView()->setContentOffset(QPointF(0, 0));
        tapRow(s->mineTabV(), 1);
        Stage::settle();
        QCOMPARE(o.stage.nav->viewControllers().size(), 2);
        o.stage.nav->popViewController(false);
        Stage::settle();
        // The return asks the lists again. The marks have to outlive that reload, as the delete
        // below still posts all three.
        Stage::waitIdle();

        QTest::mouseClick(s->btnxx(), Qt::LeftButton);
        Stage::waitIdle();
        QCOMPARE(postedField(o.stage, kCommentDelete, "comment_id"), QStringList {"5,9,12"});
        QVERIFY(s->cellArray().isEmpty());
        QVERIFY(!markedRow(s, 4));
        // A refused delete is silent: its message is not shown, unlike the one that comes with
        // success below.
        QVERIFY(toastsOn(s->view()).isEmpty());
        // A failed delete takes nothing off the list.
        QCOMPARE(s->send().pager.count(), 13);

        o.server.posts.insert(kCommentDelete, LoopbackServer::envelope(2501, "删除成功"));
        // Edit mode ended with the failed delete too, so this press enters it anew.
        QTest::mouseClick(s->btnxx(), Qt::LeftButton);
        tapRow(s->sendTabV(), 0);
        QTest::mouseClick(s->btnxx(), Qt::LeftButton);
        Stage::waitIdle();
        QCOMPARE(postedField(o.stage, kCommentDelete, "comment_id").last(), QString("1"));
        QVERIFY(s->cellArray().isEmpty());
        QCOMPARE(toastsOn(s->view()), QStringList {QStringLiteral("删除成功")});
        // What was deleted is gone from the list and the table at once.
        QCOMPARE(s->send().pager.count(), 12);
        QCOMPARE(s->sendTabV()->numberOfRowsInSection(0), 12);
        QCOMPARE(idsOf(s->send().pager).first(), QString("2"));
        QCOMPARE(s->mine().pager.count(), 2);

        // Nothing marked: nothing sent.
        const int deletes = o.stage.requestsTo(kCommentDelete);
        QTest::mouseClick(s->btnxx(), Qt::LeftButton);
        QTest::mouseClick(s->btnxx(), Qt::LeftButton);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(o.stage.requestsTo(kCommentDelete), deletes);
        // Outside edit mode a sent row opens its programme.
        tapRow(s->sendTabV(), 1);
        Stage::settle();
        auto *detail
            = qobject_cast<V3DetailVideoViewController *>(o.stage.nav->viewControllers().last());
        QVERIFY(detail);
        // Comment 1 is deleted, so row 1 now holds comment 3, hence 103.
        QCOMPARE(detail->demand_id(), QString("103"));
    }

    // A voice row of the received list plays its clip through the shared player.
    void voiceRowPlays()
    {
        const QString url = "http://127.0.0.1:9/mine.amr";
        Opened o(comments(3, 1, url), {});
        // The clip is put where the player keeps the wav for this address, so the tap needs no
        // download and playback can be checked at once.
        QVERIFY(voicefixtures::writeFile(TaviPlayViewController::wavPath(url),
                                         voicefixtures::toneWav(10)));
        auto *cell = qobject_cast<V3RecommentTableViewCell *>(
            o.screen->mineTabV()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        // The player is shared between tests; stopping it first makes sure the playing checked
        // below comes from this tap.
        MyAudioPlayer::share()->stop();
        QTest::mouseClick(cell->soundImg, Qt::LeftButton);
        QVERIFY(TaviPlayViewController::share()->isPlaying());
        QCOMPARE(TaviPlayViewController::share()->mymp3url(), url);
        QCOMPARE(o.stage.nav->viewControllers().size(), 1);
        MyAudioPlayer::share()->stop();
    }
};

QTEST_MAIN(tst_MyComments)
#include "tst_mycomments.moc"
