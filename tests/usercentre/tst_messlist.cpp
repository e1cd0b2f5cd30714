/*
 * Runs the message list screen against a real message table, a loopback HTTP server and a clock
 * that is moved by hand. A test fills the table with store(), calls open() to push a new list into
 * a new window, then checks the widgets, the table, the recorded analytics and the requests the
 * server got. Fades and timers move on through settle() or Clock::advance(), while server replies
 * need real event loop time and are awaited with the QTRY macros or waitForIdleQueue(). init() and
 * cleanup() rebuild and drop the shared members around each test, so no rows, replies or user id
 * carry over.
 */
#include "LoopbackServer.h"
#include "QueueIdle.h"
#include "TestHome.h"

#include "common/DBModel.h"
#include "feed/V4playerViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "usercentre/V5MessTableViewCell.h"
#include "usercentre/V5MessViewController.h"
#include "usercentre/core/V5MessInbox.h"

#include <QtTest>
#include <memory>

using namespace platform;
using testsupport::LoopbackServer;

namespace {
// Stores a message with a given read mark straight in the table.
void store(const QString &localTime, const QString &demandId, const QString &title,
           const QString &isready = "0", const QString &time = "20:00")
{
    V5TuisongModel m;
    m.localTime = localTime;
    m.demand_id = demandId;
    m.title = title;
    m.isready = isready;
    m.time = time;
    // A failed save ends just this helper, because QVERIFY returns from the function it stands in.
    // The calling test runs on, already marked as failed, so a later row count may fail as a
    // consequence.
    QVERIFY(m.saveToDB());
}

// Builds the details the server sends for one video. The title comes from the id, so "7" gives
// "视频7", which differs from the title stored with the message and lets a test tell which of the
// two reached the player.
QVariantMap video(const QString &id)
{
    return {{"demand_id", id}, {"title", "视频" + id}, {"video", "http://127.0.0.1:9/v.mp4"},
            {"image", ""},     {"is_like", "0"},       {"is_collection", "0"}};
}
} // namespace

// QtTest runs all the test functions on one object, so these members outlive a single test. init()
// and open() have to set them anew, and cleanup() has to let them go in a fixed order.
class TestMessList : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<PhoneWindow> window;
    // Null until the first open(). Each open() replaces it together with the window, so a pointer
    // kept from an earlier window must not be used.
    NavigationController *navigation = nullptr;
    // The handles of the local services; the tests read the analytics one to see which pages are
    // open and which events were recorded.
    LocalServices local;

    // Puts the list above a plain root controller, so that there is something to go back to when a
    // test pops it or clicks the back arrow. The push is not animated, and settle() lets the first
    // load and layout finish before the caller looks at rows.
    V5MessViewController *open()
    {
        window = std::make_unique<PhoneWindow>();
        navigation = new NavigationController(new ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        auto *list = new V5MessViewController;
        navigation->pushViewController(list, false);
        settle();
        return list;
    }
    // Moves the manual clock 4 x 500 = 2000 ms in steps, with the event loop run before each step.
    // Work queued by one step can start a timer that a later step then fires; a single jump of
    // 2000 ms would leave such a timer waiting. The last processEvents() handles what the final
    // step queued.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            Clock::instance().advance(500);
        }
        QCoreApplication::processEvents();
    }
    // Gives null when the table has no cell for the row or the cell is of another class. Most
    // callers use the result directly, so the row has to exist and be laid out first.
    static V5MessTableViewCell *cell(V5MessViewController *list, int row)
    {
        return qobject_cast<V5MessTableViewCell *>(
            list->tabV()->cellForRowAtIndexPath(IndexPath::forRow(row)));
    }
    // Counts by the start of the path, so requests for other services do not disturb the number.
    // Each comparison adds 1 or 0 to the sum.
    int detailRequests() const
    {
        int n = 0;
        for (const wire::WireRequest &r : server->requests())
            n += r.path.startsWith("LiveDetails/Information");
        return n;
    }

private Q_SLOTS:
    void init()
    {
        // The server comes first because the new home is set up with its base URL, and the message
        // table is reloaded after that so it opens inside the new home instead of the one the
        // previous test used.
        server = std::make_unique<LoopbackServer>();
        testsupport::useFreshHome(server->baseUrl());
        DBModel::reload();
        local = Services::installLocal();
        // Has to be in force before a test opens its window, or the first animations would run on
        // real time and the alpha and visibility checks would depend on the speed of the machine.
        Clock::instance().setManual(true);
        VideoBackendFake::install();
        AudioPlayerFake::install();
        // The video page it opens plays on wifi, whatever the machine's own network.
        platform::DeviceFacts::instance().setNetworkTypeCodes({5});
        // The id "0" goes out with the details request as user_id=0, which tapOpensTheVideo()
        // compares literally.
        UserDefaults::standard().setObject(QString("0"), "vy_userid");
    }
    // QtTest also calls this after a failed test, so the window may be missing. The picture is
    // taken before the window goes; the window goes before the server, with a settle() between, so
    // that work left by the screens still finds the server and the fakes in place.
    void cleanup()
    {
        if (window)
            testsupport::saveScreen(window.get(),
                                    QString("messlist_") + QTest::currentTestFunction());
        window.reset();
        settle();
        server.reset();
        Clock::instance().setManual(false);
        VideoBackendFake::uninstall();
        AudioPlayerFake::uninstall();
    }

    void emptyStoreShowsTheEmptyText()
    {
        V5MessViewController *list = open();
        QVERIFY(list->kongLab()->isVisible());
        QCOMPARE(list->kongLab()->text(), QString("还没有收到任何消息\n\n稍后再来看看吧"));
        QVERIFY(list->btn()->isHidden());
        QCOMPARE(list->tabV()->numberOfRowsInSection(0), 0);
        // The page counts as open while the list is on top and is closed by the pop below. The
        // list is left inside the test to see both halves.
        QCOMPARE(local.analytics->openPages(), QStringList {"PageMessage"});
        navigation->popViewController(false);
        settle();
        QVERIFY(local.analytics->openPages().isEmpty());
    }

    void rowsNewestFirstWithUnreadDots()
    {
        // The rows are stored oldest first and expected in reverse, so the order on screen cannot
        // come from the order of insertion.
        store("1700000001", "1", "读过的", "1", "昨天");
        store("1700000002", "2", "未读", "0", "12:00");
        store("1700000003", "3", "空标记", "");
        store("1700000004", "4", "文字标记", "abc");
        store("1700000005", "5", "数字开头", "1x");
        V5MessViewController *list = open();
        QVERIFY(list->kongLab()->isHidden());
        QVERIFY(!list->btn()->isHidden());
        QCOMPARE(list->dataArray().size(), 5);
        const QStringList titles {"数字开头", "文字标记", "空标记", "未读", "读过的"};
        // The read mark is judged by its leading number, not by comparing text: "1x" counts as 1
        // and has no dot, while "abc" and the empty mark have no number and keep the dot, just
        // like "0".
        const QList<bool> dots {false, true, true, true, false};
        for (int row = 0; row < 5; ++row) {
            V5MessTableViewCell *c = cell(list, row);
            QVERIFY(c);
            QCOMPARE(c->content()->text(), titles[row]);
            QCOMPARE(!c->circle()->isHidden(), dots[row]);
        }
        QCOMPARE(cell(list, 4)->updateTime()->text(), QString("昨天"));
        QCOMPARE(cell(list, 3)->updateTime()->text(), QString("12:00"));
        QCOMPARE(cell(list, 0)->headImg()->objectName(), QString("headImg"));
    }

    void longTitlesGrowTheirRow()
    {
        store("1700000001", "1", "短");
        store("1700000002", "2", QString(120, QChar(u'长')));
        V5MessViewController *list = open();
        // Row 1 is the short title and row 0 the long one, as the later localTime is listed first.
        const qreal shortRow = list->heightForRowAtIndexPath(list->tabV(), IndexPath::forRow(1));
        const qreal longRow = list->heightForRowAtIndexPath(list->tabV(), IndexPath::forRow(0));
        QVERIFY2(longRow > shortRow + 60, qPrintable(QString("%1 %2").arg(shortRow).arg(longRow)));
        // h + ((h - 33) / 17) * 3 + 30 units, h the fitted height of the title.
        const qreal h
            = V5MessTableViewCell::heightForString(QString(120, QChar(u'长')), 14, Screen::w(250));
        // Worked in units: a fitted height of 50 gives 50 + ((50 - 33) / 17) * 3 + 30 = 83. The
        // division is not rounded, so a height between two line counts adds a fraction of a gap.
        // Both sides are narrowed to float because the products are computed in different orders
        // and may differ in the last digits of a double.
        QCOMPARE(float(longRow),
                 float(h + ((h - Screen::w(33)) / Screen::w(17)) * Screen::w(3) + Screen::w(30)));
        QCOMPARE(cell(list, 0)->height(), qRound(longRow));
        QVERIFY(cell(list, 0)->content()->height() > cell(list, 1)->content()->height());
    }

    void rowsAreDrawnAsTheyAreMeasured()
    {
        // A long title is neither cut nor clipped: its lines, broken anywhere and 3 units
        // apart, fit the height the row was measured with.
        const QString title = QString(3000, QChar(u'长')) + QString(500, QChar('x'));
        store("1700000001", "1", title);
        store("1700000002", "2", "两行的标题两行的标题两行的标题两行的标题两行的标题");
        V5MessViewController *list = open();
        for (int row = 0; row < 2; ++row) {
            V5MessTableViewCell *c = cell(list, row);
            SpacedTextLabel *content = c->content();
            QCOMPARE(content->lineSpacing(), Screen::w(3));
            QCOMPARE(content->geometry().topLeft(), Screen::rect(56, 10, 0, 0).topLeft());
            QCOMPARE(content->width(), qRound(Screen::w(250)));
            const int lines = content->lineCount();
            QVERIFY(lines >= 2);
            // A text of n lines has n - 1 gaps: 3 lines of 17 with gaps of 3 need 3 * 17 + 2 * 3 =
            // 57. The check below allows one pixel more than the label has, since widget heights
            // are whole pixels.
            const qreal drawn = lines * QFontMetricsF(content->font()).height()
                + (lines - 1) * content->lineSpacing();
            QVERIFY2(drawn <= content->height() + 1,
                     qPrintable(QString("%1 lines need %2, row gives %3")
                                    .arg(lines)
                                    .arg(drawn)
                                    .arg(content->height())));
        }
        // The very long title was stored first, so it sits in row 1, and its text is kept in full,
        // not shortened.
        QCOMPARE(cell(list, 1)->content()->text(), title);
    }

    void onlyTheNewestTwoHundred()
    {
        // The times run from 1700000000 to 1700000204. Keeping the newest 200 drops i = 0 to 4, so
        // the list begins at ...204 and ends at ...005.
        for (int i = 0; i < 205; ++i)
            store(QString::number(1700000000 + i), QString::number(i), "t");
        V5MessViewController *list = open();
        QCOMPARE(list->dataArray().size(), 200);
        QCOMPARE(list->dataArray().first().localTime, QString("1700000204"));
        QCOMPARE(list->dataArray().last().localTime, QString("1700000005"));
    }

    void readAllAfterConfirming()
    {
        // These two lie behind the 200 newer messages and so are not in the list. One shares its
        // video "7" with listed rows, the other has a video "8" that no listed row has; the
        // difference decides which of them is marked read.
        store("1600000000", "7", "older, same video");
        store("1600000001", "8", "older, other video");
        for (int i = 0; i < 200; ++i)
            store(QString::number(1700000000 + i), i % 2 ? "7" : "9", "t");
        V5MessViewController *list = open();
        QVERIFY(list->topView()->isHidden());
        // The first click only brings up the question and records the event; nothing is marked
        // until the confirm button is pressed.
        QTest::mouseClick(list->btn(), Qt::LeftButton);
        QVERIFY(list->topView()->isVisible());
        QVERIFY(list->readyView()->isVisible());
        QCOMPARE(local.analytics->events(), QStringList {"MessageReady"});
        // Lets the fade run to its end, so the dialog is whole when its button is clicked.
        Clock::instance().advance(V5MessViewController::readyFadeMs);
        // Cancelling changes nothing.
        QTest::mouseClick(list->readyView()->findChild<Button *>("cancle"), Qt::LeftButton);
        Clock::instance().advance(V5MessViewController::readyFadeMs);
        QVERIFY(list->topView()->isHidden());
        QVERIFY(list->readyView()->isHidden());
        // 202 unread messages are stored at this point, yet the expected count is 100, so this
        // number must not be taken as a full tally of the table.
        QCOMPARE(V5MessInbox::unreadCount(), 100);

        QTest::mouseClick(list->btn(), Qt::LeftButton);
        Clock::instance().advance(V5MessViewController::readyFadeMs);
        QTest::mouseClick(list->readyView()->findChild<Button *>("queding"), Qt::LeftButton);
        Clock::instance().advance(V5MessViewController::readyFadeMs);
        QVERIFY(list->readyView()->isHidden());
        settle();
        QVERIFY(cell(list, 0)->circle()->isHidden());
        // Every stored message of a listed video, older ones too; other videos stay unread.
        const QList<V5TuisongModel> older = V5TuisongModel::searchWithWhere(
            "CAST(localTime AS INTEGER) < 1700000000", "localTime desc", 0, 10);
        // Sorted newest first: older[0] is video "8", still unread, and older[1] is video "7",
        // marked along with the listed messages of that video. The one message left unread is
        // therefore the one for "8".
        QCOMPARE(older.size(), 2);
        QCOMPARE(older[0].isready, QString("0"));
        QCOMPARE(older[1].isready, QString("1"));
        QCOMPARE(V5MessInbox::unreadCount(), 1);
    }

    void tapOpensTheVideo()
    {
        server->setReply("LiveDetails/Information/",
                         LoopbackServer::envelope(1101, "ok", video("7")));
        store("1700000001", "7", "新视频");
        V5MessViewController *list = open();
        // The selection is delivered straight to the delegate method, without a mouse click on the
        // row. Marking as read happens inside this call, before the server has answered, which is
        // why the count is checked with no waiting.
        list->didSelectRowAtIndexPath(list->tabV(), IndexPath::forRow(0));
        // Stored read at once; the dot stays until the list is drawn again.
        QCOMPARE(V5MessInbox::unreadCount(), 0);
        QVERIFY(!cell(list, 0)->circle()->isHidden());
        QTRY_VERIFY(qobject_cast<V4playerViewController *>(navigation->topViewController()));
        auto *player = qobject_cast<V4playerViewController *>(navigation->topViewController());
        QCOMPARE(player->playDic().value("demand_id").toString(), QString("7"));
        // The title is the one from the server's reply, not the "新视频" stored with the message.
        QCOMPARE(player->playDic().value("title").toString(), QString("视频7"));
        QCOMPARE(local.analytics->events(), QStringList {"MessageVideo"});
        // The tap asked once: a second request would have come by the time the queue is idle.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(detailRequests(), 1);
        QCOMPARE(server->last().query, QString("user_id=0&demand_id=7"));
        navigation->popViewController(false);
        settle();
        QCOMPARE(navigation->topViewController(), list);
        // Coming back draws the list again, and this time the row is built from the stored read
        // mark.
        QVERIFY(cell(list, 0)->circle()->isHidden());
    }

    void failedDetailsOpenNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("html");
        QTest::newRow("failing code") << 5000 << false;
        // The 0 is filler: with html set, the test sends the page and never uses the code.
        QTest::newRow("error page") << 0 << true;
    }
    void failedDetailsOpenNothing()
    {
        QFETCH(int, code);
        QFETCH(bool, html);
        server->setReply("LiveDetails/Information/",
                         html ? LoopbackServer::html("<div>error</div>")
                              : LoopbackServer::envelope(code, "no"));
        store("1700000001", "7", "新视频");
        V5MessViewController *list = open();
        // Changed after the list was opened, so the 42 in the query shows that the user id is read
        // when the row is tapped and not kept from the opening.
        UserDefaults::standard().setObject(QString("42"), "vy_userid");
        list->didSelectRowAtIndexPath(list->tabV(), IndexPath::forRow(0));
        QTRY_COMPARE(detailRequests(), 1);
        QCOMPARE(server->last().query, QString("user_id=42&demand_id=7"));
        // Waiting for one request is not enough here, as the reply may still be on its way. An
        // idle queue means it has been handled, and only then does an unchanged top controller
        // prove anything.
        QVERIFY(testsupport::waitForIdleQueue());
        settle();
        QCOMPARE(navigation->topViewController(), list);
        // The tap alone records no event, although it does mark the message as read.
        QVERIFY(local.analytics->events().isEmpty());
        QCOMPARE(V5MessInbox::unreadCount(), 0);
    }

    void theReadAllDialogFadesInAndOut()
    {
        store("1700000001", "7", "新视频");
        V5MessViewController *list = open();
        View *dim = list->topView();
        View *dialog = list->readyView();
        list->goready();
        QCOMPARE(ViewHelpers::alpha(dialog), 0.0);
        Clock::instance().advance(V5MessViewController::readyFadeMs / 2);
        // The band from 0.2 to 0.8 accepts a linear fade as well as an eased one; what matters is
        // that half the time leaves the dialog partly visible.
        QVERIFY(ViewHelpers::alpha(dialog) > 0.2 && ViewHelpers::alpha(dialog) < 0.8);
        QCOMPARE(ViewHelpers::alpha(dim), ViewHelpers::alpha(dialog));
        Clock::instance().advance(V5MessViewController::readyFadeMs / 2);
        QCOMPARE(ViewHelpers::alpha(dialog), 1.0);
        testsupport::saveScreen(window.get(), "messlist_read_all_dialog");

        list->cancle();
        // Stops 16 ms short of the end. The dialog is nearly transparent but must still be shown,
        // because hiding belongs to the end of the fade; hiding it at the start would cut the fade
        // off.
        Clock::instance().advance(V5MessViewController::readyFadeMs - 16);
        QVERIFY(dialog->isVisible());
        QVERIFY(ViewHelpers::alpha(dialog) < 0.1);
        Clock::instance().advance(16);
        QVERIFY(dialog->isHidden());
        QVERIFY(dim->isHidden());
        // Shown again whole, not at the alpha it faded out with.
        list->goready();
        Clock::instance().advance(V5MessViewController::readyFadeMs);
        QCOMPARE(ViewHelpers::alpha(dialog), 1.0);
        QCOMPARE(ViewHelpers::alpha(dim), 1.0);
    }

    void framesAreInDesignUnits()
    {
        V5MessViewController *list = open();
        // The empty text: W x 60 units, centred at 210 units.
        QCOMPARE(list->kongLab()->height(), qRound(Screen::w(60)));
        // The top edge is the centre minus half the height, 210 - 30 = 180 at one pixel per unit.
        // Both values are rounded to pixels before the subtraction, so the expected position
        // follows the same rounding on other screen widths.
        QCOMPARE(list->kongLab()->y(), qRound(Screen::w(210)) - qRound(Screen::w(60)) / 2);
        // The dialog: 180 x 80 units, its parts scaled with it.
        QCOMPARE(list->readyView()->size(), Screen::rect(0, 0, 180, 80).size());
        // The two buttons share the lower half of the dialog: 0 to 90 and 90 to 180 units across,
        // both from 40 to 80 down.
        QCOMPARE(list->readyView()->findChild<Button *>("cancle")->geometry(),
                 Screen::rect(0, 40, 90, 40));
        QCOMPARE(list->readyView()->findChild<Button *>("queding")->geometry(),
                 Screen::rect(90, 40, 90, 40));
        QCOMPARE(list->readyView()->x(), (list->view()->width() - list->readyView()->width()) / 2);
    }

    void theBackArrowShowsWholeAndGoesBack()
    {
        V5MessViewController *list = open();
        auto *back
            = qobject_cast<Button *>(list->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(back);
        QCOMPARE(back->size(), Screen::rect(0, 0, 40, 40).size());
        // The picture lies inside the button: nothing of it is cut away.
        const QRectF picture = back->imageRect();
        QVERIFY(!picture.isEmpty());
        QVERIFY(QRectF(back->rect()).contains(picture));
        // Clicks the middle of the picture instead of the middle of the button, so a picture drawn
        // where the button takes no clicks would be noticed.
        QTest::mouseClick(back, Qt::LeftButton, {}, picture.center().toPoint());
        settle();
        QVERIFY(navigation->topViewController() != list);
    }

    void namedWidgets()
    {
        store("1700000001", "7", "新视频");
        V5MessViewController *list = open();
        QWidget *root = list->view();
        for (const char *name : {"tabV", "kongLab", "topView", "readyView"})
            QVERIFY2(root->findChild<QWidget *>(name), name);
        // The button is reached through its accessor, while the four names above are looked up
        // below the screen's root view.
        QCOMPARE(list->btn()->objectName(), QString("btn"));
        QCOMPARE(list->btn()->title(), QString("已读"));
        for (const char *name : {"headImg", "circle", "content", "updateTime", "line"})
            QVERIFY2(cell(list, 0)->findChild<QWidget *>(name), name);
    }
};

QTEST_MAIN(TestMessList)
#include "tst_messlist.moc"
