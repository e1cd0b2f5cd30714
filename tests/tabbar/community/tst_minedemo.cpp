/*
 * Opens the mine tab's collection, comment and activity screens against a demo server and checks
 * both what they list and what their actions change in its store. Each test puts its data straight
 * into the DemoStore, opens a screen with open() so that it loads over the network layer, and then
 * reads the store again. settle() waits until a screen has no pending work before anything is
 * compared. The server, the store and the user are made once in initTestCase(), so what one test
 * leaves behind is still there for the next.
 */
#include "ListsFixture.h"
#include "WallTime.h"

#include "DemoStage.h"
#include "app/state/DefaultsKeys.h"
#include "common/QDVWire.h"
#include "demoserver/DemoCatalog.h"
#include "demoserver/DemoStore.h"
#include "feed/voice/MyAudioPlayer.h"
#include "feed/voice/TaviPlayViewController.h"
#include "platform/core/PendingWork.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/screenkit/StretchImageView.h"
#include "platform/services/Services.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "tabbar/community/V3ActiveViewController.h"
#include "tabbar/community/V3CollectTableViewCell.h"
#include "tabbar/community/V3CollectionViewController.h"
#include "tabbar/community/V3CommentViewController.h"
#include "tabbar/community/V3RecommentTableViewCell.h"
#include "tabbar/content/V3ActivityTableViewCell.h"
#include "tabbar/content/V3MainActivityViewController.h"

#include <QSignalSpy>

using namespace listtest;

// The mine tab's lists against the local demo server.
class tst_MineDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::DemoHome> m_demo;
    // Points into m_demo and is valid only until that is reset.
    demo::DemoServer *m_server = nullptr;
    std::unique_ptr<platform::PhoneWindow> m_window;
    platform::NavigationController *m_nav = nullptr;
    qint64 m_user = 0;

    template<class Screen> Screen *open()
    {
        // Assigning the new window destroys the previous one, so pointers from an earlier open()
        // must not be used afterwards.
        m_window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        m_nav = new platform::NavigationController(new platform::ViewController);
        m_window->setRootViewController(m_nav);
        m_window->show();
        auto *screen = new Screen;
        m_nav->pushViewController(screen, false);
        // The list is loaded when this returns, unless the wait timed out, which marks the test as
        // failed without stopping it here.
        settle(screen);
        return screen;
    }
    static void settle(QObject *screen)
    {
        // Replies come first and the clock second, because a reply may start a fade or a message
        // that needs the time to pass.
        QTRY_COMPARE(platform::PendingWork::instance().count(screen), 0);
        platform::Clock::instance().advance(1000);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::startDemoStage(m_demo);
        // A failed check inside startDemoStage() returns only from that function, so it is asked
        // for here before m_demo is used.
        if (QTest::currentTestFailed())
            return;
        m_server = &m_demo->server();
        m_user = m_server->store().createUser("13800000001", "secret1", "夜猫子", QString());
        QVERIFY(m_user > 0);
        // The tests hand no user to the screens; this entry, stored as text, says who is logged
        // in.
        platform::UserDefaults::standard().setObject(QString::number(m_user),
                                                     DefaultsKeys::vy_userid);
    }
    void cleanupTestCase()
    {
        // The window goes first, then the objects waiting in deleteLater(), which need the
        // explicit event type to be deleted outside an event loop. The server goes last, so no
        // screen outlives it.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MyAudioPlayer::share()->stop();
        platform::AudioPlayerFake::uninstall();
        platform::Clock::instance().setManual(false);
        m_demo.reset();
    }

    void aCollectedVideoIsListedAndDeleted()
    {
        QVERIFY(m_server->store().collect(m_user, 4));
        auto *list = open<V3CollectionViewController>();
        QCOMPARE(list->list().pager.count(), 1);
        auto *cell
            = qobject_cast<V3CollectTableViewCell *>(list->tabV()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->titleName->text(), demo::DemoCatalog::video(4)->title);
        QCOMPARE(cell->tapLab->text(), demo::DemoCatalog::video(4)->label);
        testsupport::saveScreen(m_window.get(), "mine_demo_collections");

        // The first click starts marking, the tap marks the row, and the second click deletes what
        // is marked.
        QTest::mouseClick(list->editButton(), Qt::LeftButton);
        tapRow(list->tabV(), 0);
        QTest::mouseClick(list->editButton(), Qt::LeftButton);
        settle(list);
        // Asks the store and not the list, so a row that was merely hidden would not pass.
        QVERIFY(!m_server->store().isCollected(m_user, 4));
        QVERIFY(list->deleteArray().isEmpty());
        QVERIFY(list->view()->findChild<platform::ProgressHUD *>());
        // Collected again for the comment pages below.
        QVERIFY(m_server->store().collect(m_user, 4));
    }

    void aSentCommentIsDeletedAndAReceivedClipPlays()
    {
        // The braces zero the fields that are not set below. Type 1 is a text comment; the voice
        // rows looked for further down have type 2.
        demo::DemoStore::Comment mine {};
        mine.video = 4;
        mine.user = m_user;
        mine.cname = QStringLiteral("夜猫子");
        mine.type = 1;
        mine.content = QStringLiteral("这段吉他弹得真好");
        QVERIFY(m_server->store().addComment(mine) > 0);

        auto *screen = open<V3CommentViewController>();
        QCOMPARE(screen->send().pager.count(), 1);
        QCOMPARE(screen->send().pager.row(0)->value("content").toString(), mine.content);
        QCOMPARE(screen->send().pager.row(0)->value("demand_id").toString(), QString("4"));
        // This test adds no received comment, so the rows come from what the server already holds
        // for the user.
        QVERIFY(screen->mine().pager.count() > 0);

        // A received voice row plays the demo's spoken clip.
        int voiceRow = -1;
        // Stops at the first voice row; -1 remains if there is none and fails the check below.
        for (int i = 0; i < screen->mine().pager.count() && voiceRow < 0; ++i) {
            if (screen->mine().pager.row(i)->value("type").toString() == "2")
                voiceRow = i;
        }
        QVERIFY(voiceRow >= 0);
        // The row may lie below the visible part, and the click needs its cell on show.
        screen->mineTabV()->scrollToRowAtIndexPath({0, voiceRow},
                                                   platform::TableView::ScrollPosition::Top, false);
        QCoreApplication::processEvents();
        auto *cell = qobject_cast<V3RecommentTableViewCell *>(
            screen->mineTabV()->cellForRowAtIndexPath({0, voiceRow}));
        QVERIFY(cell);
        // The spy is set up before the click so that a quick start is not missed, and the shared
        // player is stopped so that isPlaying() below speaks of this clip.
        QSignalSpy started(TaviPlayViewController::share(), &TaviPlayViewController::clipStarted);
        MyAudioPlayer::share()->stop();
        QTest::mouseClick(cell->soundImg, Qt::LeftButton);
        QVERIFY(started.wait(testsupport::kWorkWaitMs));
        QVERIFY(TaviPlayViewController::share()->isPlaying());
        QVERIFY(cell->soundUrl.startsWith(m_server->baseUrl() + "media/"));
        // The clip is kept as a local file whose path is derived from its address.
        QVERIFY(QFile::exists(TaviPlayViewController::wavPath(cell->soundUrl)));
        testsupport::saveScreen(m_window.get(), "mine_demo_received");
        MyAudioPlayer::share()->stop();

        // The sent comment, marked and deleted.
        screen->footView()->setContentOffset(QPointF(375, 0));
        QCoreApplication::processEvents();
        QTest::mouseClick(screen->btnxx(), Qt::LeftButton);
        tapRow(screen->sendTabV(), 0);
        QTest::mouseClick(screen->btnxx(), Qt::LeftButton);
        settle(screen);
        QVERIFY(screen->view()->findChild<platform::ProgressHUD *>());
        QVERIFY(m_server->store().commentsBy(m_user).isEmpty());
        // Loads the list again, so the empty result comes from the server and not from the row
        // removed on screen.
        tabtest::pullDown(screen->sendTabV());
        settle(screen);
        QCOMPARE(screen->send().pager.count(), 0);
    }

    // Booked activities are listed as the activity page's records and open that page.
    void bookedActivitiesOpenTheirPage()
    {
        // Booked in the order 1, 2 and listed as 2, 1, so the latest comes first. The store
        // accepts the unknown id, but the list leaves it out.
        QVERIFY(m_server->store().book(m_user, "1"));
        QVERIFY(m_server->store().book(m_user, "2"));
        QVERIFY(m_server->store().book(m_user, "no-such-activity"));
        auto *list = open<V3ActiveViewController>();
        QCOMPARE(idsOf(list->list().pager), (QStringList {"2", "1"}));
        auto *cell
            = qobject_cast<V3ActivityTableViewCell *>(list->tabV()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->titleName->text(), QString("城市夜跑"));
        testsupport::saveScreen(m_window.get(), "mine_demo_activities");
        // Row 1 holds activity 1, while row 0 holds activity 2.
        tapRow(list->tabV(), 1);
        auto *page = qobject_cast<V3MainActivityViewController *>(m_nav->viewControllers().last());
        QVERIFY(page);
        QCOMPARE(page->activity_id(), QString("1"));
        settle(page);
        QTRY_VERIFY(page->xianView());
    }

    // A joined deletion takes only the user's own comments.
    void deletionTakesOnlyTheUsersOwn()
    {
        const qint64 other = m_server->store().createUser("13800000002", "secret2", "路人", {});
        demo::DemoStore::Comment c {};
        c.video = 2;
        c.type = 1;
        // The same struct serves for both comments; the author and the text are changed between
        // the two calls.
        c.user = other;
        c.content = QStringLiteral("别人的评论");
        const qint64 theirs = m_server->store().addComment(c);
        c.user = m_user;
        c.content = QStringLiteral("我的评论");
        const qint64 mine = m_server->store().addComment(c);
        QVERIFY(theirs > 0 && mine > 0);
        bool ok = false;
        // One request names both comments, joined by a comma. On the wire each id is the store's
        // id plus 1,000,000, so store id 7 would be sent as 1000007.
        QDVNetworkManager::share()->V3postDelComment(
            QDV::dataForm({{"user_id", QString::number(m_user)},
                           {"comment_id",
                            QStringLiteral("%1,%2").arg(1000000 + theirs).arg(1000000 + mine)}}),
            [&ok](const QVariant &, bool success) { ok = success; });
        // The callback writes to the local ok, so the queue has to be idle before it is read or
        // goes out of scope.
        QVERIFY(testsupport::waitForIdleQueue());
        // The request succeeds as a whole even though one of its two ids belongs to someone else.
        QVERIFY(ok);
        // Also relies on the earlier comment test having deleted its own comment, since the store
        // is shared.
        QVERIFY(m_server->store().commentsBy(m_user).isEmpty());
        QCOMPARE(m_server->store().commentsBy(other).size(), 1);
    }
};

QTEST_MAIN(tst_MineDemo)
#include "tst_minedemo.moc"
