// The tab-bar set tied together: the bar made the window's root by the mine tab's sign-out,
// then every screen a screen of the set opens from there, walked against the local demo
// server, each checked for the data it asked for.
#include "content/TabbarFixture.h"

#include "DemoStage.h"
#include "QueueIdle.h"
#include "UserInput.h"
#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "demoserver/DemoCatalog.h"
#include "demoserver/DemoStore.h"
#include "feed/player/JRPlayerView.h"
#include "platform/core/PendingWork.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/community/V2SelectViewController.h"
#include "tabbar/community/V3AboutViewController.h"
#include "tabbar/community/V3ActiveViewController.h"
#include "tabbar/community/V3CenterViewController.h"
#include "tabbar/community/V3CollectionViewController.h"
#include "tabbar/community/V3CommentViewController.h"
#include "tabbar/content/BannerView.h"
#include "tabbar/content/V3BigVViewController.h"
#include "tabbar/content/V3CourseViewController.h"
#include "tabbar/content/V3IndexViewController.h"
#include "tabbar/content/V3MainActivityViewController.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/content/V3VideoViewController.h"
#include "tabbar/content/V3ZixunViewController.h"
#include "tabbar/live/V3DetailVideoViewController.h"
#include "tabbar/live/V3PlayerViewController.h"
#include "tabbar/wallet/DCPaymentView.h"
#include "tabbar/wallet/V2DetialHistoryViewController.h"
#include "tabbar/wallet/V2MyPageViewController.h"
#include "tabbar/wallet/V2TXPWS2ViewController.h"
#include "tabbar/wallet/V2TXPWSViewController.h"
#include "tabbar/wallet/V2Tixian2ViewController.h"
#include "tabbar/wallet/V2TixianInfo2ViewController.h"
#include "tabbar/wallet/V2TixianInfoViewController.h"
#include "tabbar/wallet/V2TixianSuccessViewController.h"
#include "tabbar/wallet/V2TixianViewController.h"
#include "tabbar/wallet/V2Yan2ViewController.h"
#include "tabbar/wallet/V2YanZhengViewController.h"
#include "tabbar/wallet/V3OrderViewController.h"

#include <QLineEdit>

using namespace tabtest;
using testsupport::commitText;
using testsupport::typeInto;

namespace {

// One limit for the waits of this walk, in milliseconds.
constexpr int kWait = testsupport::kWorkWaitMs;

// Lists the stack from the root to the screen in front, so that one comparison checks both its
// depth and its order.
QStringList classesOf(platform::NavigationController *nav)
{
    QStringList out;
    for (platform::ViewController *screen : nav->viewControllers())
        out << screen->metaObject()->className();
    return out;
}

} // namespace

// The test slots run in the order they are declared and build on each other: the first one sets
// m_bar, and later ones use the account's state as earlier ones left it. The wallet, for example,
// needs the host flag won by the host application. A new slot has to be placed with that in mind,
// and should leave its tab at the root screen, where the next one expects to find it.
class TestTabbarRoad : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::DemoHome> m_demo;
    // Borrowed from m_demo, so it must not be used after m_demo has been reset.
    demo::DemoServer *m_server = nullptr;
    std::unique_ptr<platform::PhoneWindow> m_window;
    // The id createUser returned. Store calls take it as a number, while the user defaults keep it
    // as text.
    qint64 m_user = 0;
    // Read back from the window's root after the sign-out and not owned here; it goes when the
    // window does. It stays null if the first test fails early, which the other tests check before
    // they use it.
    TabbarViewController *m_bar = nullptr;

    platform::NavigationController *tab(int index) const { return m_bar->controllers().at(index); }

    // Clicks the tab as a user would, then settles, so a caller can read the results of the
    // requests the appearance set off.
    void selectTab(int index)
    {
        platform::TabBar *bar = m_bar->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(index).center());
        QCOMPARE(m_bar->selectedIndex(), index);
        settle();
    }

    // Every call made has reported and the clock has moved past the pushes' slides.
    static void settle()
    {
        QVERIFY(testsupport::waitForIdleQueue(kWait));
        // The clock is stepped by hand, so slides and delays finish at once without any real
        // waiting.
        platform::Clock::instance().advance(1000);
        QCoreApplication::processEvents();
        // The timers that ran out and the events just handled can start new calls, so the queue is
        // emptied a second time.
        QVERIFY(testsupport::waitForIdleQueue(kWait));
    }

    // Settles before looking, so a push made just before the call is already in the stack. If
    // another class is in front, the result is null and the warning names that class; callers
    // check the pointer before using it.
    template<class Screen> Screen *topOf(platform::NavigationController *nav)
    {
        settle();
        auto *screen = qobject_cast<Screen *>(nav->topViewController());
        if (!screen)
            qWarning() << "top is" << nav->topViewController()->metaObject()->className();
        return screen;
    }

    // The depth counts screens from the root: 1 keeps only the root (index 0), while 2 keeps the
    // root and the screen above it (index 1). Pointers to screens above that depth should not be
    // used afterwards.
    void back(platform::NavigationController *nav, int depth = 1)
    {
        nav->popToViewController(nav->viewControllers().at(depth - 1), false);
        settle();
    }

    void shot(const QString &name) { testsupport::saveScreen(m_window.get(), "road_" + name); }

    // The detail screen of a programme has its details: the player titled, the host to ask.
    static void checkDetail(V3DetailVideoViewController *detail, const QString &id)
    {
        // Callers pass the result of topOf straight in, so a null screen is caught here.
        QVERIFY(detail);
        QCOMPARE(detail->demand_id(), id);
        // The screen holds the id as text and the catalogue looks it up as a number. An id that is
        // not a number would become 0.
        const demo::DemoCatalog::Video *video = demo::DemoCatalog::video(id.toInt());
        QVERIFY(video);
        // The player may arrive only with the details, so it is waited for before its title is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(detail->player(), kWait);
        QCOMPARE(detail->player()->title(), video->title);
        QVERIFY(!detail->return_user_id().isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::startDemoStage(m_demo);
        // A failed check inside startDemoStage only returns from that function, so the failure has
        // to be asked for here before m_demo is used.
        if (QTest::currentTestFailed())
            return;
        m_server = &m_demo->server();
        platform::DeviceFacts::instance().reset();
        // Made directly in the store, without a sign-up screen. The wallet test uses the same
        // phone number to ask for its codes.
        m_user = m_server->store().createUser("13800000021", "secret21", "夜行者", QString());
        QVERIFY(m_user > 0);
        // What the user has done before: a collection, a comment, a booked activity.
        QVERIFY(m_server->store().collect(m_user, 3));
        // The braces clear the fields that are not set below. The lists of the mine tab are later
        // checked against this history: one sent comment on programme 2, programme 3 as the one
        // collection, and activity 1 as the one booking.
        demo::DemoStore::Comment comment {};
        comment.video = 2;
        comment.user = m_user;
        comment.cname = QStringLiteral("夜行者");
        comment.type = 1;
        comment.content = QStringLiteral("第二期的嘉宾很好");
        QVERIFY(m_server->store().addComment(comment) > 0);
        QVERIFY(m_server->store().book(m_user, "1"));
    }

    void cleanupTestCase()
    {
        // The window goes first, so its screens are taken down while the server and the stage they
        // use still exist.
        m_window.reset();
        // Objects released with deleteLater are still waiting at this point. Sending their delete
        // events now destroys them before the demo stage is reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::AudioPlayerFake::uninstall();
        platform::Clock::instance().setManual(false);
        // This flag is shared by the whole process, and the host application test turned it on.
        PublicData::share().is_v = false;
        m_demo.reset();
    }

    // The only way in: the mine tab's sign-out puts a new bar at the window's root; the user
    // then signs in as the sign-in screen would (it stores the id).
    void theSignOutRoadMakesTheBar()
    {
        m_window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        auto *first = new TabbarViewController;
        // The mine tab is in front from the start, since its screen is the one that signs out.
        first->setIndex(2);
        m_window->setRootViewController(first);
        m_window->show();
        settle();
        auto *mine = qobject_cast<V3CenterViewController *>(
            first->controllers().at(2)->topViewController());
        QVERIFY(mine);
        // Signing out asks first: exit() only brings up an alert, and the root stays as it was
        // until that is answered.
        mine->exit();
        const QList<platform::AlertView *> alerts
            = platform::AlertView::visibleAlerts(mine->view());
        QCOMPARE(alerts.size(), 1);
        // Button 1 goes through with the sign-out. The new root is read on the next line without a
        // wait, so the bar has to be replaced within this call.
        alerts.first()->dismissWithClickedButtonIndex(1);
        m_bar = qobject_cast<TabbarViewController *>(m_window->rootViewController());
        QVERIFY(m_bar);
        QVERIFY(m_bar != first);
        QCOMPARE(m_bar->selectedIndex(), 0);
        // After a sign-out the stored id is the text "0"; the key is not simply left with the old
        // user's id.
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid),
                 QString("0"));
        // The fresh bar's first requests finish before the id is stored, so they all belong to the
        // signed-out state.
        settle();
        platform::UserDefaults::standard().setObject(QString::number(m_user),
                                                     DefaultsKeys::vy_userid);
    }

    void theHomeTabAndWhatItOpens()
    {
        QVERIFY(m_bar);
        platform::NavigationController *nav = tab(0);
        auto *home = qobject_cast<V3IndexViewController *>(nav->topViewController());
        QVERIFY(home);
        // Coming back to the tab asks again, now for the signed-in user.
        selectTab(1);
        // Home was already the selected tab, so it has to be left and selected again to get a new
        // appearance and a new round of requests.
        selectTab(0);
        QVERIFY(home->pager().count() > 0);
        QVERIFY(!home->banner()->imgs().isEmpty());
        shot("home");

        // A programme pick opens the detail screen, a consultation pick its page.
        int programme = -1;
        int consultation = -1;
        // Keeps the first row of each kind and skips other types. With types 1, 1, 2 the programme
        // is row 0 and the consultation row 2; a kind that is not found stays at -1 and fails the
        // check after the loop.
        for (int i = 0; i < home->pager().count(); ++i) {
            const QString type = home->pager().row(i)->value("type").toString();
            if (type == "1" && programme < 0)
                programme = i;
            if (type == "2" && consultation < 0)
                consultation = i;
        }
        QVERIFY(programme >= 0 && consultation >= 0);
        // The index path is section 0 and the row found above. The delegate method is called
        // directly, so the row need not be scrolled into view.
        home->didSelectRowAtIndexPath(home->tabV(), {0, programme});
        // A pick's style_id is the id the detail screen must have taken over as its demand_id.
        checkDetail(topOf<V3DetailVideoViewController>(nav),
                    home->pager().row(programme)->value("style_id").toString());
        shot("home_detail");
        back(nav);

        home->didSelectRowAtIndexPath(home->tabV(), {0, consultation});
        auto *zixun = topOf<V3ZixunViewController>(nav);
        QVERIFY(zixun);
        const QString title = home->pager().row(consultation)->value("title").toString();
        // The page is loaded by the web view in its own time, so its text is polled for the title
        // of the pick.
        QTRY_VERIFY_WITH_TIMEOUT(zixun->webView()->plainText().contains(title), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(zixun->questions().count() > 0, kWait);
        shot("home_consultation");
        back(nav);

        // A banner opens its course.
        home->goBeat(home->banner()->imgs().first().toMap());
        auto *course = topOf<V3CourseViewController>(nav);
        QVERIFY(course);
        // The name is empty until the course's answer has been shown; the title and the questions
        // are read after it.
        QTRY_VERIFY_WITH_TIMEOUT(!course->NameLab->text().isEmpty(), kWait);
        QVERIFY(!course->titleLab->text().isEmpty());
        QVERIFY(course->questions().count() > 0);
        shot("home_course");
        back(nav);

        // The activity page and its sign-up's order screen.
        home->goLog();
        auto *notice = topOf<V3MessViewController>(nav);
        QVERIFY(notice);
        // The activity's content view is the sign that its data has arrived; the price label is
        // only read after that.
        QTRY_VERIFY_WITH_TIMEOUT(notice->xianView(), kWait);
        QCOMPARE(notice->moneyLab()->text(), QString("58元/人"));
        tap(notice->baoBtn());
        auto *order = topOf<V3OrderViewController>(nav);
        QVERIFY(order);
        // The order screen receives the activity's own data, so its id must be that of the
        // activity just shown.
        QCOMPARE(order->resultDic().value("id").toString(), QString("1"));
        shot("home_order");
        back(nav);
    }

    void theLiveTabAndItsEpisodes()
    {
        QVERIFY(m_bar);
        selectTab(1);
        platform::NavigationController *nav = tab(1);
        auto *live = qobject_cast<V3PlayerViewController *>(nav->topViewController());
        QVERIFY(live);
        // The live tab plays the first programme of the catalogue; the remaining ones are its past
        // episodes.
        const demo::DemoCatalog::Video &show = demo::DemoCatalog::videos().first();
        QCOMPARE(live->demand_id(), QString::number(show.id));
        QCOMPARE(live->player()->title(), show.title);
        QVERIFY(live->questions().count() > 0);
        QVERIFY(live->guestReplies().count() > 0);
        // Each programme but the one playing is listed, so a catalogue of five would give four
        // past episodes.
        QCOMPARE(live->pastArray().size(), demo::DemoCatalog::videos().size() - 1);
        shot("live");
        // Brings the pager back to its first page, where the past episodes are, so the tile is on
        // show when it is clicked.
        live->footView()->setContentOffset(QPointF(0, 0));
        settle();
        // Tiles are found by object name, numbered from 0. A point 10 by 10 inside the first one
        // is clicked, and the detail screen must then carry the first id of pastArray.
        QTest::mouseClick(live->pastPlayView()->findChild<QWidget *>("pastTile0"), Qt::LeftButton,
                          {}, QPoint(10, 10));
        checkDetail(topOf<V3DetailVideoViewController>(nav),
                    live->pastArray().first().toMap().value("id").toString());
        back(nav);
    }

    void theMineTabAndItsLists()
    {
        QVERIFY(m_bar);
        selectTab(2);
        platform::NavigationController *nav = tab(2);
        auto *mine = qobject_cast<V3CenterViewController *>(nav->topViewController());
        QVERIFY(mine);
        auto *name = mine->view()->findChild<QLineEdit *>("username");
        // The field is filled from the server's answer, so the name given at createUser is waited
        // for.
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QString("夜行者"), kWait);
        shot("mine");

        // Activities: the booked one, which opens its page.
        mine->goActive();
        auto *activities = topOf<V3ActiveViewController>(nav);
        QVERIFY(activities);
        // Exactly one row, the activity booked in initTestCase. A booking added by an earlier test
        // would change this count.
        QCOMPARE(activities->list().pager.count(), 1);
        activities->didSelectRowAtIndexPath(activities->tabV(), {0, 0});
        auto *activity = topOf<V3MainActivityViewController>(nav);
        QVERIFY(activity);
        QTRY_VERIFY_WITH_TIMEOUT(activity->xianView(), kWait);
        back(nav);

        // Reservations.
        mine->goVideo();
        auto *reservations = topOf<V3VideoViewController>(nav);
        QVERIFY(reservations);
        QVERIFY(reservations->pager().count() > 0);
        back(nav);

        // Comments: the one sent, which opens its programme.
        mine->goComment();
        auto *comments = topOf<V3CommentViewController>(nav);
        QVERIFY(comments);
        QCOMPARE(comments->send().pager.count(), 1);
        QVERIFY(comments->mine().pager.count() > 0);
        // Moves the pager by one page width to its second page, which holds the sent comments; a
        // pager 375 wide moves to x 375.
        comments->footView()->setContentOffset(QPointF(comments->footView()->width(), 0));
        settle();
        comments->didSelectRowAtIndexPath(comments->sendTabV(), {0, 0});
        // The comment in the store was written for programme 2, so its row must lead there.
        checkDetail(topOf<V3DetailVideoViewController>(nav), "2");
        back(nav);

        // Collections: the collected programme, which opens its detail.
        mine->goCollection();
        auto *collections = topOf<V3CollectionViewController>(nav);
        QVERIFY(collections);
        QCOMPARE(collections->list().pager.count(), 1);
        collections->didSelectRowAtIndexPath(collections->tabV(), {0, 0});
        auto *collected = topOf<V3DetailVideoViewController>(nav);
        checkDetail(collected, "3");
        // The screen has to show the mark as well as the right programme, because this user has
        // collected it.
        QVERIFY(collected->showsCollected());
        back(nav);

        // The about page, from the settings panel.
        tap(mine->view()->findChild<platform::Button *>("setBtn"));
        tap(mine->view()->findChild<platform::Button *>("aboutBtn"));
        auto *about = topOf<V3AboutViewController>(nav);
        QVERIFY(about);
        QVERIFY(!about->versionLabel()->text().isEmpty());
        shot("mine_about");
        back(nav);
        // Tapped after the about page is gone, so that the panel does not stay open for the steps
        // that follow.
        tap(mine->view()->findChild<platform::Button *>("closeBtn"));

        // The message page, without sign-in.
        mine->goMes();
        auto *notice = topOf<V3MessViewController>(nav);
        QVERIFY(notice);
        QTRY_VERIFY_WITH_TIMEOUT(notice->xianView(), kWait);
        back(nav);
    }

    // A photo of the camera roll, picked and cropped, becomes the head picture the server
    // keeps and the header shows.
    void theHeadPictureGoesToTheServer()
    {
        QVERIFY(m_bar);
        platform::NavigationController *nav = tab(2);
        auto *mine = qobject_cast<V3CenterViewController *>(nav->topViewController());
        QVERIFY(mine);
        const QString roll = platform::PhotoLibrary::shared().directory();
        // The folder may not exist yet, and the photo has to be in it before the picker opens and
        // lists what is there.
        QVERIFY(QDir().mkpath(roll));
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor("#2a9d8f"));
        QVERIFY(photo.save(roll + "/night.png"));

        tap(mine->view()->findChild<platform::ImageView *>("headImg"));
        settle();
        // The picker comes inside a navigation of its own, presented over the tab's one, so it is
        // looked up there and not on the tab's stack.
        auto *presented
            = qobject_cast<platform::NavigationController *>(nav->presentedViewController());
        QVERIFY(presented);
        auto *picker = qobject_cast<V2SelectViewController *>(presented->topViewController());
        QVERIFY(picker);
        // One photo gives two tiles. The first is not a photo, so the picture just saved is the
        // one at index 1.
        QTRY_VERIFY_WITH_TIMEOUT(picker->gridView() && picker->tiles().size() == 2, kWait);
        shot("mine_picker");
        tap(picker->tiles().value(1));
        QTRY_VERIFY_WITH_TIMEOUT(picker->cropViewController(), kWait);
        settle();
        tap(picker->cropViewController()->chooseButton());
        settle();
        // Choosing the crop has to close the whole presented navigation, picker and crop screen
        // together.
        QTRY_VERIFY_WITH_TIMEOUT(!nav->presentedViewController(), kWait);
        // The picture is written on a worker of its own before it is sent; the screen's pending
        // work falls to zero once the upload's answer has been handled.
        QTRY_COMPARE_WITH_TIMEOUT(platform::PendingWork::instance().count(mine), 0, kWait);
        settle();
        const QString head = m_server->store().user(m_user)->headportrait;
        // The address must lie in the server's upload folder, which shows that the file was sent
        // and not just kept on the device.
        QVERIFY(head.startsWith(m_server->baseUrl() + "uploads/"));
        QTRY_COMPARE_WITH_TIMEOUT(mine->headStr(), head, kWait);
        // The uploaded picture is also kept as a local file, at a path worked out from the user's
        // id.
        QVERIFY(QFileInfo(V3CenterViewController::uploadPath(QString::number(m_user))).isFile());
        // Removes the photo from the roll, so a later listing of the folder does not find it.
        QFile::remove(roll + "/night.png");
    }

    // The host application, kept by the server, turns the header into the host's.
    void theHostApplicationMakesAHost()
    {
        QVERIFY(m_bar);
        platform::NavigationController *nav = tab(2);
        auto *mine = qobject_cast<V3CenterViewController *>(nav->topViewController());
        QVERIFY(mine);
        mine->applyV();
        settle();
        // The form is presented by the mine screen itself, so it is not on the tab's stack and
        // topOf would not find it.
        auto *form = qobject_cast<V3BigVViewController *>(mine->presentedViewController());
        QVERIFY(form);
        // The Chinese word is put in as committed text, the way an input method delivers it; the
        // plain digits and letters below are typed as keys.
        commitText(form->zhiye(), "摄影师");
        QTest::keyClicks(form->phone(), "13900000001");
        form->ziliao()->setFocus();
        QTest::keyClicks(form->ziliao(), "hello");
        tap(form->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(form->bigVx()->isVisible(), kWait);
        // The flag is read from the server, so the application has been stored there and not only
        // confirmed on the form.
        QCOMPARE(m_server->hostFlag(m_user), QString("1"));
        mine->dismissViewController(false);
        settle();
        // Any appearance asks again; the tab is left and shown again.
        selectTab(0);
        selectTab(2);
        // The shared flag is refreshed by the answer to the mine tab's new appearance, which
        // selectTab has already waited for.
        QVERIFY(PublicData::share().is_v);
        QVERIFY(!mine->view()->findChild<platform::ImageView *>("bigV")->isHidden());
        QCOMPARE(mine->view()->findChild<platform::Button *>("vBtn")->title(), QString("我是大V"));
        shot("mine_host");
    }

    // The wallet: the balance, which carries the host flag that opens the withdrawal, both
    // histories, and the withdrawal's first screen.
    void theWalletAndItsHistories()
    {
        QVERIFY(m_bar);
        platform::NavigationController *nav = tab(2);
        auto *mine = qobject_cast<V3CenterViewController *>(nav->topViewController());
        QVERIFY(mine);
        tap(mine->view()->findChild<platform::Button *>("packageBtn"));
        auto *wallet = topOf<V2MyPageViewController>(nav);
        QVERIFY(wallet);
        // Read before the first withdrawal and kept, as the later amounts are checked against it.
        const qint64 balance = m_server->store().wallet(m_user).balance;
        QVERIFY(balance > 0);
        QTRY_COMPARE_WITH_TIMEOUT(wallet->jinge()->text(), QString::number(balance), kWait);
        QVERIFY(!wallet->ketixian()->text().isEmpty());
        QVERIFY(wallet->tixianBtn()->isEnabled());
        shot("wallet");

        tap(wallet->detailBtn());
        auto *histories = topOf<V2DetialHistoryViewController>(nav);
        QVERIFY(histories);
        QTRY_VERIFY_WITH_TIMEOUT(histories->historyArray().count() > 0, kWait);
        shot("wallet_histories");
        // Depth 2 stops at the wallet and not at the mine tab, so the wallet pointer stays good
        // for the withdrawals below.
        back(nav, 2);

        // A first withdrawal: the phone checked by the code the server sent, the account
        // bound, the amount, a new password twice, the success page, back on the wallet.
        tap(wallet->tixianBtn());
        auto *choice = topOf<V2TixianViewController>(nav);
        QVERIFY(choice);
        QVERIFY(choice->isSet());
        shot("wallet_withdrawal");
        tap(choice->view()->findChild<platform::View *>("addAccount"));
        auto *phone = topOf<V2TixianInfoViewController>(nav);
        QVERIFY(phone);
        typeInto(phone->phone(), "13800000021");
        tap(phone->codeBtn());
        settle();
        // Read only after settling, because the server has no code for this number until it has
        // handled the request.
        const QString code = m_server->lastCode("13800000021");
        QVERIFY(!code.isEmpty());
        typeInto(phone->phone1(), code);
        tap(phone->nextBtn());
        auto *entry = topOf<V2TixianInfo2ViewController>(nav);
        QVERIFY(entry);
        // The first two fields take the same account text, the third the holder's name. The
        // identity check further down has to repeat both.
        typeInto(entry->phone(), "night@example.cn");
        typeInto(entry->phone1(), "night@example.cn");
        typeInto(entry->phone2(), QStringLiteral("夜行者"));
        tap(entry->nextBtn());
        auto *amount = topOf<V2Tixian2ViewController>(nav);
        QVERIFY(amount);
        // The account is bound on the server by the time the amount screen is in front, before any
        // money has moved.
        QCOMPARE(m_server->store().accounts(m_user).size(), 1);
        typeInto(amount->amountField(), "3000");
        tap(amount->nextBtn());
        auto *password = topOf<V2TXPWSViewController>(nav);
        QVERIFY(password);
        // No button is tapped here: the sixth digit alone opens the second password screen. That
        // one does wait for its button.
        QTest::keyClicks(password->pwdTextField(), "246802");
        auto *confirm = topOf<V2TXPWS2ViewController>(nav);
        QVERIFY(confirm);
        QTest::keyClicks(confirm->pwdTextField(), "246802");
        tap(confirm->nextBtn());
        auto *success = topOf<V2TixianSuccessViewController>(nav);
        QVERIFY(success);
        // The server takes off exactly the amount typed, so a balance of 10000 would become 7000.
        QCOMPARE(m_server->store().wallet(m_user).balance, balance - 3000);
        shot("wallet_withdrawn");
        tap(success->nextBtn());
        settle();
        // Back by position: the mine tab, then the wallet home, which asks again.
        QCOMPARE(classesOf(nav), QStringList({"V3CenterViewController", "V2MyPageViewController"}));
        // The same wallet screen is still in the stack, and the label changes only because it asks
        // again when it reappears.
        QTRY_COMPARE_WITH_TIMEOUT(wallet->jinge()->text(), QString::number(balance - 3000), kWait);

        // A second one, on the bound account, confirmed on the password sheet.
        tap(wallet->tixianBtn());
        choice = topOf<V2TixianViewController>(nav);
        QVERIFY(choice);
        // An account and a password exist now, so this withdrawal takes the shorter road: a listed
        // account instead of a new one, and the sheet instead of the two password screens.
        QVERIFY(PublicData::share().isSecond);
        auto *accounts = choice->view()->findChild<platform::TableView *>("accountTable");
        QVERIFY(accounts);
        tap(accounts->cellForRowAtIndexPath({0, 0}));
        amount = topOf<V2Tixian2ViewController>(nav);
        QVERIFY(amount);
        typeInto(amount->amountField(), "1000");
        tap(amount->nextBtn());
        // The sheet lies over the window and is not pushed, so it is searched for there and the
        // stack does not show it.
        auto *sheet = m_window->findChild<DCPaymentView *>();
        QVERIFY(sheet);
        // Moves the clock past the sheet's opening before any digit is typed.
        platform::Clock::instance().advance(DCPaymentView::showMs);
        QTest::keyClicks(sheet->inputView(), "246802");
        tap(sheet->nextBtn());
        // The confirmation first waits nextDelayMs and the sheet then takes closeMs to go. The
        // clock is moved past both, with 50 ms to spare, before the success page is looked for.
        platform::Clock::instance().advance(DCPaymentView::nextDelayMs + DCPaymentView::closeMs
                                            + 50);
        success = topOf<V2TixianSuccessViewController>(nav);
        QVERIFY(success);
        QCOMPARE(m_server->store().withdrawalCount(m_user), 2);
        tap(success->nextBtn());
        settle();

        // A third: a wrong password, the identity check of a forgotten one with the code the
        // server sent, a new password, and the withdrawal made with it.
        tap(wallet->tixianBtn());
        choice = topOf<V2TixianViewController>(nav);
        QVERIFY(choice);
        accounts = choice->view()->findChild<platform::TableView *>("accountTable");
        tap(accounts->cellForRowAtIndexPath({0, 0}));
        amount = topOf<V2Tixian2ViewController>(nav);
        QVERIFY(amount);
        typeInto(amount->amountField(), "1000");
        tap(amount->nextBtn());
        // Looked up afresh, since the sheet of the withdrawal before belongs to a finished round
        // and its pointer must not be reused.
        sheet = m_window->findChild<DCPaymentView *>();
        QVERIFY(sheet);
        platform::Clock::instance().advance(DCPaymentView::showMs);
        // Six digits like the real password, 246802, but wrong, so the refusal comes from the
        // check of the value and not of the length.
        QTest::keyClicks(sheet->inputView(), "000000");
        tap(sheet->nextBtn());
        platform::Clock::instance().advance(DCPaymentView::nextDelayMs + DCPaymentView::closeMs
                                            + 50);
        settle();
        const QList<platform::AlertView *> wrong
            = platform::AlertView::visibleAlerts(m_window.get());
        QCOMPARE(wrong.size(), 1);
        QCOMPARE(wrong.first()->message(), QString("密码输入错误"));
        // Closing this alert with button 0 is what leads on to the identity check.
        wrong.first()->dismissWithClickedButtonIndex(0);
        auto *identity = topOf<V2YanZhengViewController>(nav);
        QVERIFY(identity);
        auto *bound = identity->view()->findChild<platform::TableView *>();
        QVERIFY(bound);
        tap(bound->cellForRowAtIndexPath({0, 0}));
        auto *check = topOf<V2Yan2ViewController>(nav);
        QVERIFY(check);
        // The number is not typed here; it comes from the bound account and must be the one the
        // user was created with.
        QCOMPARE(check->phoneText()->text(), QString("13800000021"));
        tap(check->codeBtn());
        settle();
        const QString forgotten = m_server->lastCode("13800000021");
        // It must differ from the first withdrawal's code, which proves that a new one was sent
        // and the old one is not read again.
        QVERIFY(!forgotten.isEmpty() && forgotten != code);
        typeInto(check->zhifuStr(), "night@example.cn");
        typeInto(check->nameField(), QStringLiteral("夜行者"));
        typeInto(check->codeText(), forgotten);
        tap(check->nextBtn());
        // From here the road joins that of the first withdrawal: the same two password screens,
        // then the success page.
        password = topOf<V2TXPWSViewController>(nav);
        QVERIFY(password);
        shot("wallet_new_password");
        QTest::keyClicks(password->pwdTextField(), "135791");
        confirm = topOf<V2TXPWS2ViewController>(nav);
        QVERIFY(confirm);
        QTest::keyClicks(confirm->pwdTextField(), "135791");
        tap(confirm->nextBtn());
        success = topOf<V2TixianSuccessViewController>(nav);
        QVERIFY(success);
        // Two withdrawals before and this one make three; the attempt with the wrong password has
        // added none.
        QCOMPARE(m_server->store().withdrawalCount(m_user), 3);
        // The new password has replaced 246802 on the server, so a step added after this one has
        // to use it.
        QVERIFY(m_server->store().checkWithdrawPassword(m_user, "135791"));
        tap(success->nextBtn());
        settle();
        QCOMPARE(classesOf(nav), QStringList({"V3CenterViewController", "V2MyPageViewController"}));

        // Every withdrawal in the history.
        tap(wallet->detailBtn());
        histories = topOf<V2DetialHistoryViewController>(nav);
        QVERIFY(histories);
        // One page width to the right lies the page with the withdrawals.
        histories->footView()->setContentOffset(QPointF(histories->footView()->width(), 0));
        settle();
        // Three rows, the same number the store counted: 3000 and two of 1000.
        QTRY_COMPARE_WITH_TIMEOUT(histories->moneyArray().count(), 3, kWait);
        shot("wallet_withdrawals");
        // The default depth of 1 drops the histories and the wallet together and leaves the mine
        // tab at its root.
        back(nav);
    }
};

QTEST_MAIN(TestTabbarRoad)
#include "tst_tabbarroad.moc"
