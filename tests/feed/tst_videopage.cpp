/*
 * Opens the video page on a simulated device and checks playback, layout, account screens,
 * comments, likes, collecting and sharing. A test first prepares the network, account, server
 * replies and share service, then calls open() with the video's fields, since the page acts on
 * them as it appears. Taps follow, and Stage::settle or the manual clock moves time on until
 * delayed effects such as the landscape switch are due. Results are read from the page's widgets,
 * the requests the server recorded, toasts, share posts and analytics.
 */
#include "CommentsFixture.h"
#include "FeedFixture.h"
#include "PngBytes.h"
#include "QueueIdle.h"
#include "VideoPageFixture.h"

#include "UserInput.h"
#include "feed/V4playerViewController.h"
#include "feed/core/VideoShare.h"
#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "feed/player/PlayerSpinner.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"
#include "usercentre/V3RegistViewController.h"

#include <QBuffer>
#include <QLineEdit>

using namespace feedtest;
using platform::Screen;
using platform::ViewHelpers::tag;

namespace {

// Used both to set the server's replies and to count the requests that reached it.
const QString kLike = QStringLiteral("QuestionClickLike/Information");
const QString kCollect = QStringLiteral("Collection/Up");
const QString kUncollect = QStringLiteral("Collection/Down");
const QString kSignIn = QStringLiteral("MobileLogin/Login");
const QString kToken = QStringLiteral("Token/Information");
const QString kRegister = QStringLiteral("MobileRegister/Register");

// The size of 40 by 30 is how everyShareTarget recognises this picture inside a post.
QByteArray pngBytes()
{
    return testsupport::pngBytes({40, 30}, Qt::blue, QImage::Format_RGB32);
}

// A tap on the field, which takes the keyboard, then the keys.
void fillIn(QWidget *field, const QString &text)
{
    testsupport::tap(field);
    testsupport::typeKeys(field, text);
}

// On the sign-in screen: signs in, or goes on to registration and registers; either way the
// account screens go and the video page is on top again.
void signInOrRegister(Page &p, bool registers)
{
    auto *login = qobject_cast<V3LoginViewController *>(p.stage.nav->topViewController());
    // A failed check returns from this helper and not from the test, which is why the callers ask
    // QTest::currentTestFailed() right afterwards.
    QVERIFY(login);
    if (registers) {
        QTest::mouseClick(login->registerBtn, Qt::LeftButton);
        Stage::settle();
        auto *regist = qobject_cast<V3RegistViewController *>(p.stage.nav->topViewController());
        QVERIFY(regist);
        // Looks a field up by its object name and gives null if the screen has none of that name.
        auto field = [regist](const char *name) {
            return regist->view()->findChild<QLineEdit *>(QString::fromLatin1(name));
        };
        fillIn(field("TFUserName"), QStringLiteral("夜猫"));
        fillIn(field("TFphone"), "13800138000");
        fillIn(field("TFCode"), "4321");
        fillIn(field("TFPW"), "abc123");
        QTest::mouseClick(regist->view()->findChild<platform::Button *>("BtnLogin"),
                          Qt::LeftButton);
    } else {
        fillIn(login->TFphone, "13800138000");
        fillIn(login->TFPW, "secret1");
        QTest::mouseClick(login->BtnLogin, Qt::LeftButton);
    }
    // The account screens leave once the server has answered, so the top of the stack is polled.
    QTRY_COMPARE(p.stage.nav->topViewController(), p.page);
}

// The server's answers to signing in, registering and the push token.
void answerAccounts(Page &p)
{
    // The id comes as the text "8" here and as the number 901 at registration. The callers expect
    // "8" and "901" in the defaults, so both forms must be read.
    p.stage.server->setReply(kSignIn,
                             LoopbackServer::envelope(5002, "ok", QVariantMap {{"user_id", "8"}}));
    p.stage.server->setReply(kToken, LoopbackServer::envelope(2202, "ok"));
    p.stage.server->setReply(
        kRegister, LoopbackServer::envelope(4004, "注册成功", QVariantMap {{"user_id", 901}}));
}

// The buttons are named after their tag, so 4003 is found as "share4003". Both panels use the same
// names, and the panel passed in decides which button is meant.
platform::Button *shareTarget(V4playerViewController *page, QWidget *panel, int targetTag)
{
    Q_UNUSED(page);
    return panel->findChild<platform::Button *>(QStringLiteral("share%1").arg(targetTag));
}

} // namespace

class TestVideoPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The page turns only if it plays at once, the video is not portrait and the device may
    // rotate. An empty alert text means that no alert is expected.
    void networkDecidesThePlayback_data()
    {
        QTest::addColumn<QList<int>>("network");
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<bool>("playsAtOnce");
        QTest::addColumn<bool>("turns");
        QTest::addColumn<QString>("alert");

        const QSize phone(375, 667);
        const QSize small(320, 480);
        QTest::newRow("wifi") << QList<int> {5} << QVariantMap {} << phone << false << true << true
                              << "";
        QTest::newRow("wifi, portrait video") << QList<int> {5} << QVariantMap {{"is_portrait", 1}}
                                              << phone << false << true << false << "";
        // 480 points is less than the 568 the page asks for before it rotates, so the video plays
        // in portrait. The tablet row below has the same screen and does turn, because a tablet
        // may rotate at any height.
        QTest::newRow("wifi, 480-point phone")
            << QList<int> {5} << QVariantMap {} << small << false << true << false << "";
        QTest::newRow("wifi, tablet")
            << QList<int> {5} << QVariantMap {} << small << true << true << true << "";
        QTest::newRow("4G") << QList<int> {3} << QVariantMap {} << phone << false << false << false
                            << "当前网络无Wi-Fi，继续播放可能会被运营商收取流量费用";
        // An empty list of network codes counts as cellular: the page asks before it plays.
        QTest::newRow("unknown network")
            << QList<int> {} << QVariantMap {} << phone << false << false << false
            << "当前网络无Wi-Fi，继续播放可能会被运营商收取流量费用";
        QTest::newRow("no network") << QList<int> {0} << QVariantMap {} << phone << false << false
                                    << false << "当前无网络，请打开网络";
    }

    void networkDecidesThePlayback()
    {
        QFETCH(QList<int>, network);
        QFETCH(QVariantMap, extra);
        QFETCH(QSize, screen);
        QFETCH(bool, tablet);
        QFETCH(bool, playsAtOnce);
        QFETCH(bool, turns);
        QFETCH(QString, alert);

        Page p;
        // Set before open(), because the page decides between playing and asking as it appears.
        platform::DeviceFacts::instance().setNetworkTypeCodes(network);
        if (tablet)
            platform::DeviceFacts::instance().setInterfaceKind(
                platform::DeviceFacts::InterfaceKind::Tablet);
        p.open(video(9, extra), true, screen);

        QCOMPARE(bool(p.page->player()), playsAtOnce);
        // The rotation rule by itself: 667 points pass, 480 do not, and a tablet passes either
        // way. It holds even in the rows where the page does not turn, such as the portrait video.
        QCOMPARE(p.page->shouldAutorotate(), tablet || screen.height() >= 568);
        QVERIFY(p.stage.services.analytics->openPages().contains("PageVideo"));
        if (playsAtOnce) {
            QCOMPARE(p.page->player()->assetUrl(), QUrl("http://127.0.0.1:9/v9.mp4"));
            QVERIFY(p.page->player()->isVisible());
        }
        // The landscape switch comes 0.2 s later, not before.
        platform::Clock::instance().advance(V4playerViewController::kLandscapeDelayMs - 1);
        QCOMPARE(platform::Device::current().orientation(), platform::Orientation::Portrait);
        // The clock stands one millisecond short of the delay, so this last one makes the switch
        // due.
        Stage::settle(1);
        QCOMPARE(platform::Device::current().orientation(),
                 turns ? platform::Orientation::LandscapeLeft : platform::Orientation::Portrait);

        const QList<platform::AlertView *> alerts
            = platform::AlertView::visibleAlerts(p.page->view());
        QCOMPARE(alerts.size(), alert.isEmpty() ? 0 : 1);
        if (alert.isEmpty())
            return;
        platform::AlertView *box = alerts.first();
        QCOMPARE(box->title(), QString("【流量使用提示】"));
        QCOMPARE(box->message(), alert);
        testsupport::saveScreen(p.stage.window.get(),
                                network == QList<int> {0} ? "video_no_network" : "video_cellular");
        // Without a network there is nothing to confirm: one button, and no player after it. The
        // tags, 200 here and 100 for the cellular question, tell the two alerts apart.
        if (network == QList<int> {0}) {
            QCOMPARE(box->numberOfButtons(), 1);
            QCOMPARE(box->tag(), 200);
            box->dismissWithClickedButtonIndex(0);
            QVERIFY(!p.page->player());
            return;
        }
        QCOMPARE(box->tag(), 100);
        QCOMPARE(box->buttonTitleAtIndex(0), QString("取消"));
        QCOMPARE(box->buttonTitleAtIndex(1), QString("确定"));
        QTest::mouseClick(box->buttonAtIndex(1), Qt::LeftButton);
        QVERIFY(p.page->player());
        // Confirmed playback stays in portrait.
        Stage::settle(1000);
        // A whole second is well past the landscape delay, so a switch that was merely late would
        // have shown by now.
        QCOMPARE(platform::Device::current().orientation(), platform::Orientation::Portrait);
    }

    void cancellingTheCellularQuestionLeavesNoPlayer()
    {
        Page p;
        // A second cellular code, 2 where the table above uses 3, leads to the same question.
        platform::DeviceFacts::instance().setNetworkTypeCodes({2});
        p.open(video(9));
        platform::AlertView *box = platform::AlertView::visibleAlerts(p.page->view()).first();
        QTest::mouseClick(box->buttonAtIndex(0), Qt::LeftButton);
        QVERIFY(!p.page->player());
        // Every button still works.
        QTest::mouseClick(p.page->shareBtn, Qt::LeftButton);
        QVERIFY(p.page->bottomView->isVisible());
    }

    void bothLayouts()
    {
        Page p;
        p.open(video(9));
        // Lets the delayed switch happen, since the first half of the test needs the wide layout.
        Stage::settle(V4playerViewController::kLandscapeDelayMs);
        QCOMPARE(p.stage.window->interfaceOrientation(), platform::Orientation::LandscapeLeft);
        QVERIFY(p.page->isWide());
        // 2.0 shows the foot bar with its buttons and 1.0 hides them again.
        p.page->changeFootView(2.0f);

        const int width = p.page->view()->width();
        // The wide layout is drawn for a height of 320 and scaled to the real one: 375 / 320 =
        // 1.171875. The button column then starts at 667 - 60 * 1.171875 = 596.69, rounded to 597.
        const qreal a = p.page->view()->height() / 320.0;
        QCOMPARE(width, 667);
        const int column = qRound(width - 60 * a);
        QCOMPARE(p.page->commentBtn->x(), column);
        QCOMPARE(p.page->zanBtn->x(), column);
        QCOMPARE(p.page->collectBtn->x(), column);
        QCOMPARE(p.page->shareBtn->x(), column);
        QVERIFY(p.page->commentBtn->y() < p.page->zanBtn->y());
        QVERIFY(p.page->zanBtn->y() < p.page->collectBtn->y());
        QVERIFY(p.page->collectBtn->y() < p.page->shareBtn->y());
        QCOMPARE(p.page->closeBtn->geometry(),
                 QRect(qRound(width - 50 * a), qRound(15 * a), qRound(40 * a), qRound(40 * a)));
        QCOMPARE(p.page->player()->geometry(), QRect(0, 0, 667, 375));
        QVERIFY(!p.page->bottomView->isVisible());
        testsupport::saveScreen(p.stage.window.get(), "video_landscape");

        // Wide: the share button toggles the centred panel.
        QTest::mouseClick(p.page->shareBtn, Qt::LeftButton);
        QVERIFY(p.page->bottomView2->isVisible());
        // The tag records the panel's state: 201 while it is open, 101 while it is closed. The
        // next tap goes by it.
        QCOMPARE(tag(p.page->shareBtn), 201);
        // Centring an odd size on an even one, and rounding, can move the centre by a point in
        // each direction, so a total of 2 is allowed.
        QVERIFY((p.page->bottomView2->geometry().center() - p.page->view()->rect().center())
                    .manhattanLength()
                <= 2);
        testsupport::saveScreen(p.stage.window.get(), "video_landscape_share");
        QTest::mouseClick(p.page->shareBtn, Qt::LeftButton);
        QVERIFY(!p.page->bottomView2->isVisible());
        QCOMPARE(tag(p.page->shareBtn), 101);
        // Opened once more so that the turn to portrait has a panel to hide.
        QTest::mouseClick(p.page->shareBtn, Qt::LeftButton);
        QVERIFY(p.page->bottomView2->isVisible());

        // Back to portrait: the row along the bottom, the centred panel hidden.
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        // The turn is followed by a new layout, which has to run before positions are read.
        QCoreApplication::processEvents();
        QVERIFY(!p.page->isWide());
        QVERIFY(!p.page->bottomView2->isVisible());
        QCOMPARE(p.page->commentBtn->x(), qRound(Screen::w(10)));
        QCOMPARE(p.page->zanBtn->x(), qRound(Screen::w(170)));
        QCOMPARE(p.page->collectBtn->x(), qRound(Screen::w(225)));
        QCOMPARE(p.page->shareBtn->x(), qRound(Screen::w(270)));
        const QRect foot = p.page->footView->geometry();
        // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the true lower
        // edge.
        QCOMPARE(foot.bottom() + 1, 667 - qRound(Screen::w(80)) + qRound(Screen::w(40)));
        QCOMPARE(p.page->closeBtn->geometry(), Screen::rect(265, 30, 40, 40));
        QCOMPARE(p.page->headView->geometry(), QRect(0, 0, 375, qRound(Screen::w(100))));
        // Counts ride on their buttons.
        QCOMPARE(p.page->zanLab->geometry().topLeft(),
                 p.page->zanBtn->geometry().topLeft() + Screen::rect(35, -5, 40, 10).topLeft());
        QCOMPARE(p.page->zanLab->text(), QString("12"));
        QCOMPARE(p.page->mesLab->text(), QString("4"));

        // Narrow: the share button only opens the bottom panel.
        QTest::mouseClick(p.page->shareBtn, Qt::LeftButton);
        QVERIFY(p.page->bottomView->isVisible());
        QTest::mouseClick(p.page->shareBtn, Qt::LeftButton);
        QVERIFY(p.page->bottomView->isVisible());
        QCOMPARE(p.page->bottomView->geometry(),
                 QRect(0, 667 - qRound(Screen::w(180)), 375, qRound(Screen::w(180))));
        testsupport::saveScreen(p.stage.window.get(), "video_portrait_share");
        // As the share button does not toggle in this layout, the panel's own button is used to
        // close it.
        QTest::mouseClick(p.page->bottomView->findChild<platform::Button *>("cancelBtn"),
                          Qt::LeftButton);
        QVERIFY(!p.page->bottomView->isVisible());
        testsupport::saveScreen(p.stage.window.get(), "video_portrait");
    }

    void theFootBarKeepsItsFrameAndShowsItsButtonsWhole_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("narrow") << false;
        QTest::newRow("wide") << true;
    }

    void theFootBarKeepsItsFrameAndShowsItsButtonsWhole()
    {
        QFETCH(bool, wide);
        Page p;
        // A portrait video keeps the page narrow, so is_portrait is the opposite of the layout
        // wanted.
        p.open(video(9, {{"is_portrait", wide ? 0 : 1}}));
        Stage::settle(V4playerViewController::kLandscapeDelayMs);
        QCOMPARE(p.page->isWide(), wide);
        p.page->changeFootView(2.0f);
        QWidget *root = p.page->view();
        const int width = root->width();
        const int height = root->height();
        const qreal a = height / 320.0;
        const QRect bar = p.page->footView->geometry();
        if (wide) {
            // On the 667 by 375 page the scale is 1.171875, so the bar is 375 - 117.19 = 257.81,
            // rounded to 258 points high, starting at 40.
            QCOMPARE(bar, QRect(0, 40, width, qRound(height - 100 * a)));
            const int column = qRound(width - 60 * a);
            // The buttons are placed in the page's coordinates; taking off the bar's corner gives
            // their place within the bar, which is what the layout defines.
            QCOMPARE(p.page->commentBtn->pos() - bar.topLeft(), QPoint(column, qRound(20 * a)));
            QCOMPARE(p.page->shareBtn->pos() - bar.topLeft(), QPoint(column, qRound(185 * a)));
            // The share button reaches below the bar, and is drawn whole all the same.
            QVERIFY(p.page->shareBtn->geometry().bottom() > bar.bottom());
        } else {
            QCOMPARE(bar,
                     QRect(0, height - qRound(Screen::w(80)), Screen::bounds().width(),
                           qRound(Screen::w(40))));
            for (platform::Button *button :
                 {p.page->commentBtn, p.page->zanBtn, p.page->collectBtn, p.page->shareBtn})
                QCOMPARE(button->y(), bar.y());
        }
        // Nothing of the bar's buttons or counts is cut away by the bar: they lie on the page,
        // and every button lies on it whole.
        for (QWidget *item : p.page->footItems()) {
            QVERIFY2(item->isVisible(), qPrintable(item->objectName()));
            // Qt clips a child to its parent. As children of the page, the buttons and counts may
            // reach beyond the bar and still be drawn.
            QCOMPARE(item->parentWidget(), root);
        }
        for (platform::Button *button :
             {p.page->commentBtn, p.page->zanBtn, p.page->collectBtn, p.page->shareBtn})
            QVERIFY2(root->rect().contains(button->geometry()), qPrintable(button->objectName()));
        // The counts stand above their buttons, partly outside the bar.
        QCOMPARE(p.page->mesLab->geometry(),
                 Screen::rect(35, -5, 40, 10).translated(p.page->commentBtn->pos()));
        QVERIFY(p.page->zanLab->y() < p.page->zanBtn->y());
        testsupport::saveScreen(p.stage.window.get(),
                                wide ? "video_foot_wide" : "video_foot_narrow");
        // Hidden together with the bar.
        p.page->changeFootView(1.0f);
        // Since they are not children of the bar, hiding the bar does not hide them, and each has
        // to be hidden itself. isHidden() asks exactly that, whatever the state of the parents.
        for (QWidget *item : p.page->footItems())
            QVERIFY2(item->isHidden(), qPrintable(item->objectName()));
    }

    void oneTapClosesTheWidePageWhileTheControlsShow()
    {
        Page p;
        p.open(video(9));
        Stage::settle(V4playerViewController::kLandscapeDelayMs);
        QVERIFY(p.page->isWide());
        p.page->changeFootView(2.0f);
        QVERIFY(p.page->footView->isVisible());
        // A tap on the cross, as a finger finds it.
        QWidget *root = p.page->view();
        // Aims at the middle of the drawn cross, which need not be the middle of the button, and
        // converts it to the page's coordinates.
        const QPoint at
            = p.page->closeBtn->mapTo(root, p.page->closeBtn->imageRect().center().toPoint());
        // childAt() finds the topmost widget at the point, so a control lying over the cross would
        // fail the next check. Clicking the button directly would not notice it.
        QWidget *hit = root->childAt(at);
        QCOMPARE(hit, p.page->closeBtn);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(root, at));
        QVERIFY(!p.isTop());
    }

    void aTapOnTheVideoTogglesTheBars()
    {
        Page p;
        p.open(video(9, {{"is_portrait", 1}}));
        QVERIFY(!p.page->headView->isVisible());
        QVERIFY(!p.page->footView->isVisible());
        // The press lands on the player, under the veil, as a finger's would.
        QWidget *under = p.page->view()->childAt(QPoint(180, 300));
        // childAt() gives null where no child covers the point, and then there would be nothing to
        // tap.
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {},
                          under->mapFrom(p.page->view(), QPoint(180, 300)));
        Stage::settle(400);
        QVERIFY(p.page->headView->isVisible());
        QVERIFY(p.page->footView->isVisible());
        // Goes to the widget found before the first tap; the bars now on screen could change what
        // a new lookup finds.
        QTest::mouseClick(under, Qt::LeftButton, {},
                          under->mapFrom(p.page->view(), QPoint(180, 300)));
        Stage::settle(400);
        QVERIFY(!p.page->headView->isVisible());
        QVERIFY(!p.page->footView->isVisible());
    }

    void leavingReportsAndDropsThePlayer()
    {
        Page p;
        // The values mix numbers and text on purpose: the report below must carry them all as
        // text, with 30 becoming "30".
        p.open(video(9, {{"is_collection", 1}, {"is_like", "1"}, {"click_like_num", 30}}));
        // A QPointer turns null when its object is deleted, so the test can follow the player
        // after the page has let it go.
        QPointer<JRPlayerView> player = p.page->player();
        QVERIFY(player);
        Stage::settle(V4playerViewController::kLandscapeDelayMs);
        QTest::mouseClick(p.page->closeBtn, Qt::LeftButton);
        // Not animated: the page is gone from the stack at once, in portrait.
        QCOMPARE(p.stage.nav->viewControllers().size(), 1);
        QCOMPARE(platform::Device::current().orientation(), platform::Orientation::Portrait);
        // Closing the page must report exactly once, although turning back to portrait and leaving
        // the stack both happen on the way.
        QCOMPARE(p.reports.size(), 1);
        QCOMPARE(p.reports.first(),
                 (QVariantMap {{"is_collection", "1"},
                               {"comment_num", "4"},
                               {"click_like_num", "30"},
                               {"is_like", "1"}}));
        QVERIFY(p.stage.services.analytics->pageViews().contains("end:PageVideo"));
        // The deletion may need another turn of the event loop, so it is waited for.
        QTRY_VERIFY(!player);
        QVERIFY(!p.stage.nav->isNavigationBarHidden());
    }

    void leavingEarlyCancelsTheLandscapeSwitch()
    {
        Page p;
        // The page is popped before the landscape delay has passed. A switch left pending would
        // turn the screen under the page that is now on top.
        p.open(video(9), false);
        p.stage.nav->popViewController(false);
        Stage::settle(1000);
        QCOMPARE(platform::Device::current().orientation(), platform::Orientation::Portrait);
        // A page left this early has made no report.
        QVERIFY(p.reports.isEmpty());
    }

    // The values are object names, by which the test finds the button on the page.
    void guestsAreSentToSignIn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("like") << "zanBtn";
        QTest::newRow("collect") << "collectBtn";
    }

    void guestsAreSentToSignIn()
    {
        QFETCH(QString, button);
        Page p;
        p.open(video(9));
        Stage::settle(V4playerViewController::kLandscapeDelayMs);
        QTest::mouseClick(p.page->view()->findChild<platform::Button *>(button), Qt::LeftButton);
        Stage::settle();
        QVERIFY(qobject_cast<V3LoginViewController *>(p.stage.nav->topViewController()));
        QCOMPARE(platform::Device::current().orientation(), platform::Orientation::Portrait);
        // A request the tap sent has reached the server once the queue is idle.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(p.stage.requestsTo(kLike) + p.stage.requestsTo(kCollect), 0);
        // Leaving for sign-in counts as leaving.
        QCOMPARE(p.reports.size(), 1);
        QVERIFY(!p.page->player());
        // For a signed-in user the tag changes to 203 with the tap, before any reply; a guest's
        // tap must leave it at 103, since nothing was sent.
        QCOMPARE(tag(p.page->collectBtn), 103);
    }

    void comingBackFromAnAccountScreenPlaysFromTheStart_data()
    {
        QTest::addColumn<bool>("registers");
        QTest::newRow("sign-in") << false;
        QTest::newRow("registration") << true;
    }

    // A guest sent to sign-in (and on to registration) comes back to a new player that plays
    // the video from its beginning, as at every appearance.
    void comingBackFromAnAccountScreenPlaysFromTheStart()
    {
        QFETCH(bool, registers);
        Page p;
        // The replies have to be set before the page opens, as the account screens are reached
        // from it without another stop.
        answerAccounts(p);
        p.open(video(9));
        Stage::settle(V4playerViewController::kLandscapeDelayMs);
        QPointer<JRPlayerView> first = p.page->player();
        QVERIFY(first);
        auto *firstBackend = qobject_cast<platform::VideoBackendFake *>(first->player());
        firstBackend->makeReady(platform::VideoTime(185, 1));
        // Moves to 40 s of 185, so that starting over can be told from carrying on where the first
        // player stopped.
        firstBackend->setCurrentTime(platform::VideoTime(40, 1));
        QCoreApplication::processEvents();

        // The bar with the like button shows after a tap on the video.
        testsupport::tap(first);
        Stage::settle(400);
        QVERIFY(p.page->zanBtn->isVisible());
        QTest::mouseClick(p.page->zanBtn, Qt::LeftButton);
        Stage::settle();
        auto *login = qobject_cast<V3LoginViewController *>(p.stage.nav->topViewController());
        QVERIFY(login);
        // The page lets go of the player as it is left; the object itself may be deleted a little
        // later, hence the wait on the next line.
        QVERIFY(!p.page->player());
        QTRY_VERIFY(first.isNull());
        signInOrRegister(p, registers);
        if (QTest::currentTestFailed())
            return;
        Stage::settle();
        // The page and the one beneath it: the sign-in screen, and the registration screen if
        // used, have left the stack.
        QCOMPARE(p.stage.nav->viewControllers().size(), 2);
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid),
                 registers ? QString("901") : QString("8"));

        JRPlayerView *player = p.page->player();
        QVERIFY(player);
        QVERIFY(player->isVisible());
        QCOMPARE(player->assetUrl(), QUrl("http://127.0.0.1:9/v9.mp4"));
        auto *backend = qobject_cast<platform::VideoBackendFake *>(player->player());
        QVERIFY(backend);
        // Resuming would show as a seek to 40 s. None is recorded, so the new player starts at
        // zero by itself.
        QVERIFY(backend->seeks().empty());
        // The fake reports its duration only when told to, and playback begins once the video is
        // ready.
        backend->makeReady(platform::VideoTime(185, 1));
        QCoreApplication::processEvents();
        QVERIFY(backend->isPlaying());
        QCOMPARE(backend->rate(), 1.0f);
        QVERIFY(backend->currentTime() == platform::VideoTime::zero());
        // The overlay offers pause, not play.
        QVERIFY(player->smallControlView()->playBtn()->isSelected());
        QVERIFY(p.stage.nav->isNavigationBarHidden());
        testsupport::saveScreen(p.stage.window.get(),
                                registers ? "video_back_from_register" : "video_back_from_login");
    }

    // Both ways back, each with a landscape and a portrait video, because the table's place
    // depends on the layout the page returns to.
    void commentsAfterComingBackFromAnAccountScreen_data()
    {
        QTest::addColumn<bool>("registers");
        QTest::addColumn<bool>("portraitVideo");
        QTest::newRow("sign-in, landscape") << false << false;
        QTest::newRow("registration, landscape") << true << false;
        QTest::newRow("sign-in, portrait") << false << true;
        QTest::newRow("registration, portrait") << true << true;
    }

    // The keyboard of the account screens goes while the page turns back; the comment table
    // opened afterwards lies where the page's layout puts it, above the entry box.
    void commentsAfterComingBackFromAnAccountScreen()
    {
        QFETCH(bool, registers);
        QFETCH(bool, portraitVideo);
        Page p;
        answerAccounts(p);
        // Serves the comment list: eight comments on page 1 and "no comments" after that. The
        // account paths set by answerAccounts still give their own replies; otherwise sign-in
        // would fail here.
        p.stage.server->setHandler([](const wire::WireRequest &r) {
            if (r.path == commentstest::kList && r.arg("page") == "1")
                return LoopbackServer::envelope(1202, QString(), commentstest::comments(1, 8));
            return LoopbackServer::envelope(1201, QStringLiteral("暂无评论"));
        });
        p.open(video(9, {{"is_portrait", portraitVideo ? 1 : 0}}));
        Stage::settle(V4playerViewController::kLandscapeDelayMs);
        testsupport::tap(p.page->player());
        Stage::settle(400);
        QTest::mouseClick(p.page->zanBtn, Qt::LeftButton);
        Stage::settle();
        signInOrRegister(p, registers);
        if (QTest::currentTestFailed())
            return;
        Stage::settle();
        // The page turned to portrait to show the sign-in screen, so a landscape video has to turn
        // it back after its return.
        QCOMPARE(platform::Device::current().orientation(),
                 portraitVideo ? platform::Orientation::Portrait
                               : platform::Orientation::LandscapeLeft);
        QCOMPARE(p.page->isWide(), !portraitVideo);

        // The foot bar shows after a tap on the video.
        if (p.page->commentBtn->isHidden()) {
            // A tap toggles the bars, so it is sent only while they are hidden; otherwise it would
            // take the comment button away.
            testsupport::tap(p.page->player());
            Stage::settle(400);
        }
        QVERIFY(p.page->commentBtn->isVisible());
        QTest::mouseClick(p.page->commentBtn, Qt::LeftButton);
        QTRY_COMPARE(p.page->tabV->numberOfRowsInSection(0), 8);
        Stage::settle();

        QWidget *view = p.page->view();
        const int width = view->width();
        const int height = view->height();
        QRect table;
        if (portraitVideo) {
            QCOMPARE(QSize(width, height), QSize(375, 667));
            // The table starts at w(240) and its height is the page's less w(355), which leaves
            // w(115) free below it for the entry box.
            table = QRect(0, qRound(Screen::w(240)), 375, height - qRound(Screen::w(355)));
        } else {
            QCOMPARE(QSize(width, height), QSize(667, 375));
            const qreal a = height / 320.0;
            // With a scale of 1.171875 the table starts at 70, is 375 wide and 375 - 152.34 =
            // 222.66, rounded to 223 points high, so it ends above the box.
            table = QRect(0, qRound(60 * a), qRound(320 * a), qRound(height - 130 * a));
            QCOMPARE(table.topLeft(), QPoint(0, 70));
        }
        QCOMPARE(p.page->tabV->geometry(), table);
        QVERIFY(view->rect().contains(p.page->tabV->geometry()));
        auto *box = p.page->pingLun->findChild<QWidget *>("pingLunBox");
        QVERIFY(box->isVisible());
        // The box lies inside pingLun, so its corner is converted to the page's coordinates before
        // it is compared with the table.
        const QRect boxInPage(box->mapTo(view, QPoint(0, 0)), box->size());
        QVERIFY2(!p.page->tabV->geometry().intersects(boxInPage),
                 qPrintable(QStringLiteral("the table ends at %1, the entry box starts at %2")
                                .arg(p.page->tabV->geometry().bottom())
                                .arg(boxInPage.top())));
        // More rows show than the two of a table pushed down out of the window.
        QVERIFY(p.page->tabV->visibleCells().size() > 2);
        testsupport::saveScreen(
            p.stage.window.get(),
            QStringLiteral("video_comments_after_%1_%2")
                .arg(registers ? "register" : "login", portraitVideo ? "portrait" : "landscape"));
    }

    void likesAddUp()
    {
        Page p;
        // Signed in before the tap, because a guest would be sent to the sign-in screen and no
        // like would go out.
        p.stage.signIn("5");
        p.stage.server->setReply(kLike, LoopbackServer::envelope(1805, "ok"));
        // The count arrives as text and is still added to as a number: "12" becomes 13, and a
        // second tap by the same user makes it 14.
        p.open(video(9, {{"click_like_num", "12"}}));
        QTest::mouseClick(p.page->zanBtn, Qt::LeftButton);
        // Waiting for the reply keeps the two likes apart, so that each adds one to a count
        // already shown.
        QTRY_COMPARE(p.page->zanLab->text(), QString("13"));
        QTest::mouseClick(p.page->zanBtn, Qt::LeftButton);
        QTRY_COMPARE(p.page->zanLab->text(), QString("14"));
        QCOMPARE(p.toasts(), QStringList({"点赞成功", "点赞成功"}));
        QCOMPARE(p.stage.services.analytics->events().count("VideoZan"), 2);
        QCOMPARE(p.page->isZan, QString("1"));
        QCOMPARE(p.page->zanBtn->backgroundImage().cacheKey(),
                 platform::imageNamed("V4zanDown").cacheKey());
        const wire::WireRequest sent = p.stage.requestsOf(kLike).first();
        QCOMPARE(sent.params.value("user_id").toString(), QString("5"));
        QCOMPARE(sent.params.value("demand_id").toString(), QString("9"));
        testsupport::saveScreen(p.stage.window.get(), "video_liked");

        // A failed like changes nothing.
        p.stage.server->setReply(kLike, LoopbackServer::envelope(1806, "no"));
        QTest::mouseClick(p.page->zanBtn, Qt::LeftButton);
        QTRY_COMPARE(p.stage.requestsTo(kLike), 3);
        // An unchanged label proves something only after the failing reply has been handled, so
        // the queue has to run empty first.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(p.page->zanLab->text(), QString("14"));
        QCOMPARE(p.toasts().size(), 2);
    }

    void collectAndUncollect()
    {
        Page p;
        p.stage.signIn("5");
        p.stage.server->setReply(kCollect, LoopbackServer::envelope(1306, "ok"));
        p.stage.server->setReply(kUncollect, LoopbackServer::envelope(1406, "ok"));
        p.open(video(9));
        // The tag tells what the next tap does: 103 collects and 203 takes the video out again.
        QCOMPARE(tag(p.page->collectBtn), 103);

        QTest::mouseClick(p.page->collectBtn, Qt::LeftButton);
        QCOMPARE(tag(p.page->collectBtn), 203); // before the reply
        // Unlike the tag, isCollect and the picture wait for the server's success code: 1306 for
        // collecting and 1406 for taking back.
        QTRY_COMPARE(p.page->isCollect, QString("1"));
        QCOMPARE(p.page->collectBtn->backgroundImage().cacheKey(),
                 platform::imageNamed("V4ShangDown").cacheKey());
        QCOMPARE(p.toasts(), QStringList({"收藏成功"}));
        QVERIFY(p.stage.services.analytics->events().contains("VideoCollect"));

        QTest::mouseClick(p.page->collectBtn, Qt::LeftButton);
        QCOMPARE(tag(p.page->collectBtn), 103);
        QTRY_COMPARE(p.page->isCollect, QString("0"));
        QCOMPARE(p.page->collectBtn->backgroundImage().cacheKey(),
                 platform::imageNamed("V4Shang").cacheKey());
        // Taking a video out shows no toast, so the one from collecting is still the only one.
        QCOMPARE(p.toasts().size(), 1);
        // The report the page would hand back carries the new state as well, not the one it was
        // opened with.
        QCOMPARE(p.page->resultDic().value("is_collection").toString(), QString("0"));
    }

    void aFailedCollectKeepsTagAndPictureTogether_data()
    {
        QTest::addColumn<int>("collected");
        QTest::newRow("collect fails") << 0;
        QTest::newRow("uncollect fails") << 1;
    }

    void aFailedCollectKeepsTagAndPictureTogether()
    {
        QFETCH(int, collected);
        Page p;
        p.stage.signIn("5");
        // Each call answered with the other's code fails.
        p.stage.server->setReply(kCollect, LoopbackServer::envelope(1406, "no"));
        p.stage.server->setReply(kUncollect, LoopbackServer::envelope(1306, "no"));
        p.open(video(9, {{"is_collection", collected}}));
        // Tag and picture as the page shows them for the given state; after the failure both must
        // match these values again.
        const int before = tag(p.page->collectBtn);
        const qint64 picture = p.page->collectBtn->backgroundImage().cacheKey();
        QCOMPARE(before, collected ? 203 : 103);
        QTest::mouseClick(p.page->collectBtn, Qt::LeftButton);
        QTRY_COMPARE(p.stage.server->count(), 1);
        // The tap itself has already changed the tag, so this waits for the failing reply to put
        // it back.
        QTRY_COMPARE(tag(p.page->collectBtn), before);
        QCOMPARE(p.page->collectBtn->backgroundImage().cacheKey(), picture);
        QCOMPARE(p.page->isCollect, collected ? QString("1") : QString("0"));
        QVERIFY(p.toasts().isEmpty());
        // The next tap does what the button shows.
        QTest::mouseClick(p.page->collectBtn, Qt::LeftButton);
        QTRY_COMPARE(p.stage.server->count(), 2);
        // The second tap has to ask for the same thing as the first. Had the tag stayed changed,
        // it would go to the opposite path.
        QCOMPARE(p.stage.server->last().path, collected ? kUncollect : kCollect);
    }

    // An empty text stands for one the test builds itself, because it contains a link with the
    // running server's address. "titled" says whether the post carries the video's title, and
    // "logged" whether success is also written as an info message.
    void everyShareTarget_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<bool>("toast");
        QTest::addColumn<bool>("logged");
        const QString invite = "我在【Velmora】发现了一个有趣的视频，一起来看～";
        QTest::newRow("chat") << 4001 << "wxsession" << invite << true << true << false;
        QTest::newRow("moments") << 4002 << "wxtimeline"
                                 << "夜里的猫 9" << false << true << false;
        QTest::newRow("microblog") << 4003 << "sina"
                                   << "" << false << true << true;
        QTest::newRow("messenger") << 4004 << "qq" << invite << true << false << true;
    }

    void everyShareTarget()
    {
        QFETCH(int, target);
        QFETCH(QString, platform);
        QFETCH(QString, text);
        QFETCH(bool, titled);
        QFETCH(bool, toast);
        QFETCH(bool, logged);
        Page p;
        // The cover has to be on the server before the tap, since sharing fetches the picture.
        p.stage.server->setReply("cover.png", LoopbackServer::raw(pngBytes(), "image/png"));
        p.open(video(9, {{"image", p.stage.server->baseUrl() + "cover.png"}, {"is_portrait", 1}}));
        QTest::mouseClick(p.page->shareBtn, Qt::LeftButton);
        // ignoreMessage() also fails the test if the message never comes, so this checks that
        // success is logged and not merely tolerated. It has to be set before the tap that causes
        // the message.
        if (logged)
            QTest::ignoreMessage(QtInfoMsg, "分享成功！");
        QTest::mouseClick(shareTarget(p.page, p.page->bottomView, target), Qt::LeftButton);

        // The panels close at once; the post leaves when the picture is there.
        QVERIFY(!p.page->bottomView->isVisible());
        QCOMPARE(tag(p.page->shareBtn), 101);
        QVERIFY(p.stage.services.analytics->events().contains("VideoShare"));
        QTRY_COMPARE(p.stage.services.share->posts().size(), 1);
        const platform::LocalShareService::Post post = p.stage.services.share->posts().first();
        QCOMPARE(post.platforms, QStringList {platform});
        // The page is open for a guest, so the link carries "0" as the user and "9" as the video.
        const QString link = VideoShare::shareLink(p.stage.server->baseUrl(), "0", "9");
        if (text.isEmpty())
            text = QString("我在【Velmora】发现了一个有趣的视频:夜里的猫 9 %1 @Velmora公社")
                       .arg(link);
        QCOMPARE(post.text, text);
        QCOMPARE(post.title, titled ? QString("夜里的猫 9") : QString());
        QCOMPARE(QImage::fromData(post.image).size(), QSize(40, 30));
        // The link is set for both platforms whichever target was tapped.
        const auto config = p.stage.services.share->configuration();
        QCOMPARE(config.value("wxsession").value("url").toString(), link);
        QCOMPARE(config.value("qq").value("url").toString(), link);
        // The platform's answer comes after the post; no toast is judged once it has.
        QVERIFY(testsupport::waitForIdleQueue());
        QTRY_COMPARE(p.toasts(), toast ? QStringList {"分享成功"} : QStringList {});
    }

    void aShareGoesOutWithoutAPictureItCannotGet()
    {
        Page p;
        p.stage.signIn("5");
        // With this code the share service reports the post as not completed, though it still
        // records it.
        p.stage.services.share->setPostResponseCode(500);
        p.open(video(9, {{"image", p.stage.server->baseUrl() + "missing.png"}}));
        // Called with the target's tag directly, without opening a panel, and with no picture on
        // the server at the video's address.
        p.page->shareBtOnClick(4002);
        QTRY_COMPARE(p.stage.services.share->posts().size(), 1);
        QVERIFY(p.stage.services.share->posts().first().image.isEmpty());
        // The link ends in the Base64 form of its parameters, padding included. The user is 5
        // here, as the test has signed in.
        QVERIFY(p.stage.services.share->configuration()
                    .value("wxsession")
                    .value("url")
                    .toString()
                    .endsWith(QString::fromLatin1(
                        QByteArray("user_id=5&demand_id=9&type=2").toBase64())));
        // A post the platform did not complete shows nothing.
        QVERIFY(testsupport::waitForIdleQueue());
        QVERIFY(p.toasts().isEmpty());
    }

    void panelsOfferWhatTheDeviceHas()
    {
        Page p;
        // Set before open(), as the page builds its panels from what the share service offers at
        // that time.
        p.stage.services.share->setPlatformList({"sina"});
        p.stage.services.share->setQQInstalled(false);
        p.open(video(9, {{"is_portrait", 1}}));
        for (int t : {4001, 4002, 4004}) {
            // isHidden() looks at the button's own state. isVisible() would be false for each
            // button while its panel is closed and would prove nothing.
            QVERIFY(shareTarget(p.page, p.page->bottomView, t)->isHidden());
            QVERIFY(shareTarget(p.page, p.page->bottomView2, t)->isHidden());
        }
        // The remaining button is expected at a fixed place in each panel, whichever others are
        // hidden: x 24 in the bottom one and 0 in the centred one.
        QCOMPARE(shareTarget(p.page, p.page->bottomView, 4003)->geometry(),
                 Screen::rect(24, 50, 50, 50));
        QCOMPARE(shareTarget(p.page, p.page->bottomView2, 4003)->geometry(),
                 Screen::rect(0, 0, 50, 50));
        QTest::mouseClick(p.page->shareBtn, Qt::LeftButton);
        testsupport::saveScreen(p.stage.window.get(), "video_share_microblog_only");
    }

    void theNicknameIsRandomPerPage()
    {
        QSet<QString> names;
        for (int i = 0; i < 20; ++i) {
            const QString name = V4playerViewController::randomNickname();
            QVERIFY(name.startsWith("梦游者"));
            // The prefix is three characters long, so the number starts at index 3.
            const int n = name.mid(3).toInt();
            QVERIFY(n >= 0 && n < 10000);
            names.insert(name);
        }
        // Twenty draws from 10000 numbers may repeat now and then. Asking for more than 10
        // different names allows for that and still fails if the name is fixed.
        QVERIFY(names.size() > 10);
    }
};

QTEST_MAIN(TestVideoPage)
#include "tst_videopage.moc"
