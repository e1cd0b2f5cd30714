/*
 * Runs the real AppDelegate through launches, push messages, URL entries and life-cycle changes,
 * and checks what becomes visible, stored, logged or sent. The services are local ones that write
 * their calls to a shared journal, the server is a loopback one and the clock moves by hand. init
 * prepares all of this for each test; a test then sets its preconditions, calls launch and looks
 * at the results. Defaults, PublicData, the clock and the device are shared by the whole process,
 * so the order of steps in init and cleanup matters.
 */
#include "LoopbackServer.h"
#include "QueueIdle.h"
#include "TestHome.h"

#include "app/main/AppDelegate.h"
#include "app/main/ApplicationLifecycle.h"
#include "app/main/NotificationBanner.h"
#include "app/main/TishiSound.h"
#include "app/main/V5FirstViewController.h"
#include "app/state/PublicData.h"
#include "common/DBModel.h"
#include "common/QDV.h"
#include "feed/V4IndexViewController.h"
#include "feed/voice/MyAudioPlayer.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/media/AudioSession.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalMapService.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/LocalPushService.h"
#include "platform/services/LocalShareService.h"
#include "platform/services/ServiceJournal.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewController.h"
#include "usercentre/V5MessViewController.h"
#include "usercentre/core/V5MessInbox.h"

#include <QDir>
#include <QJsonDocument>
#include <QtTest>
#include <memory>

using namespace platform;
using testsupport::LoopbackServer;

namespace {
// Builds the four keys that V5MessInbox::addMessage reads. The image and the time are fixed, since
// the tests tell messages apart by id and title.
QVariantMap ownPart(const QString &id, const QString &title)
{
    return {{"demand_id", id}, {"title", title}, {"image", ""}, {"time", "20:30"}};
}

// Lists the classes from the root to the top, so one comparison checks both the order and the
// depth of the stack. The names come from the meta object, so a class without Q_OBJECT would
// appear under its base class's name.
QStringList stackNames(NavigationController *navigation)
{
    QStringList names;
    for (ViewController *c : navigation->viewControllers())
        names << c->metaObject()->className();
    return names;
}
} // namespace

// Holds the server, the local services and the delegate of the running test. The delegate is a
// member so that cleanup can still photograph its window and destroy it after a failed check has
// left the test early.
class TestAppDelegate : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<LoopbackServer> server;
    LocalServices local;
    std::unique_ptr<AppDelegate> app;

    // Performs both launch steps in the order the platform uses and settles before returning, so
    // callers see a finished first screen. Whatever the launch should find, such as defaults, a
    // device token or stored messages, has to be set up before this call.
    AppDelegate *launch(const QVariantMap &options = {})
    {
        // The new delegate is constructed before the assignment destroys an old one, which is why
        // a test that launches twice resets app first.
        app = std::make_unique<AppDelegate>();
        app->willFinishLaunchingWithOptions(options);
        app->didFinishLaunchingWithOptions(options);
        settle();
        return app.get();
    }
    // Lets queued answers arrive and every slide finish.
    void settle()
    {
        // Five rounds move the clock by 2500 ms in total. Events run before each step, so a timer
        // started by a queued answer still gets time to finish; the call after the loop delivers
        // what the last step queued.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            Clock::instance().advance(500);
        }
        QCoreApplication::processEvents();
    }
    NavigationController *rootNavigation() const
    {
        // Null when the root is some other kind of controller. A launch must have happened, as app
        // is used directly.
        return qobject_cast<NavigationController *>(app->window()->rootViewController());
    }
    int tokenUploads() const
    {
        int n = 0;
        for (const wire::WireRequest &r : server->requests())
            n += r.path == "Token/Information";
        return n;
    }
    // Has to run before launch. The tests of later runs show that the presence of the value
    // decides, not its text.
    static void notFirstRun() { UserDefaults::standard().setObject(QString("first"), "isFirst"); }

private Q_SLOTS:
    void init()
    {
        // The server comes first because the fresh home is set up with its address.
        server = std::make_unique<LoopbackServer>();
        // Answers requests that have no reply of their own, so screens loading their data during a
        // test get a well-formed, empty list.
        server->setDefaultReply(LoopbackServer::envelope(9002, "ok", QVariantList()));
        server->setReply("Token/Information", LoopbackServer::envelope(2202, "ok"));
        testsupport::useFreshHome(server->baseUrl());
        // Follows the change of home, so the message store does not carry on with the previous
        // test's state.
        DBModel::reload();
        local = Services::installLocal();
        AudioPlayerFake::install();
        // From here time moves only through advance, which makes message keys and animation
        // positions predictable. The start is the whole second 1700000000.
        Clock::instance().setManual(true, 1700000000000);
        // These values live in a process-wide object, so a jump or token left by one test would
        // otherwise reach the next.
        PublicData::share().tokenid = QString("");
        PublicData::share().isJump = false;
        testsupport::resetScreenState();
        DeviceFacts::instance().reset();
    }

    void cleanup()
    {
        // Some tests, such as jsonTexts, never launch and so have no window to save. The rows of a
        // data-driven test share one picture name, because the name is taken from the function
        // alone.
        if (app && app->window())
            testsupport::saveScreen(app->window(),
                                    QString("startup_") + QTest::currentTestFunction());
        // The delegate goes first, then the remaining events run while the server still exists and
        // the clock is still manual. Settling after setManual(false) would no longer control the
        // time.
        app.reset();
        settle();
        server.reset();
        Clock::instance().setManual(false);
        AudioPlayerFake::uninstall();
    }

    // Compares the whole journal as one list, so a missing, additional or displaced service call
    // fails the test. It launches without notFirstRun, which means that this is the sequence of a
    // first run.
    void launchRunsInOrder()
    {
        launch();
        const QStringList services = ServiceJournal::shared().labels();
        const QStringList expected {"analytics.startWithAppkey",
                                    "analytics.setAppVersion",
                                    "push.startWithAppkey",
                                    "push.setLogEnabled",
                                    "push.setAutoAlert",
                                    "share.setAppKey",
                                    "share.setLogEnabled",
                                    "share.setSupportedInterfaceOrientations",
                                    "share.setWXAppId",
                                    "share.openSinaSSO",
                                    "share.setQQAppId",
                                    "push.registerUserNotificationSettings",
                                    "push.registerForRemoteNotifications",
                                    "map.start",
                                    "chat.registerApp",
                                    "push.registerDeviceToken"};
        QCOMPARE(services, expected);
        QCOMPARE(local.analytics->reportPolicy(), 1);
        QCOMPARE(local.analytics->channelId(), QString(""));
        QCOMPARE(local.analytics->appKey(), local.push->appKey());
        QCOMPARE(local.share->appKey(), local.push->appKey());
        // Checks the shape of the key and not its value; the two comparisons above tie the
        // analytics, push and share services to the same key.
        QVERIFY(QRegularExpression("^[0-9a-f]{24}$").match(local.push->appKey()).hasMatch());
        QVERIFY(local.push->logEnabled());
        QVERIFY(!local.push->autoAlert());
        QCOMPARE(local.push->registeredTypes(), 7);
        QCOMPARE(local.share->orientationMask(), 30);
        QVERIFY(local.share->configuration()
                    .value("sina")
                    .value("redirectURL")
                    .toString()
                    .endsWith("sina2/callback"));
        QVERIFY(
            local.share->configuration().value("qq").value("url").toString().endsWith("social"));
        QVERIFY(QRegularExpression("^wx[0-9a-f]{16}$").match(local.chat->appId()).hasMatch());
        QCOMPARE(local.chat->description(), QString("Velmora_有趣的生活体验"));
        // The chat service and the share service must be registered under one application id.
        QCOMPARE(local.share->configuration().value("wxsession").value("appId").toString(),
                 local.chat->appId());
        QVERIFY(QRegularExpression("^[A-Za-z0-9]{24}$").match(local.map->accessKey()).hasMatch());
        QVERIFY(AudioSession::sharedInstance().isActive());
        QCOMPARE(AudioSession::sharedInstance().category(), AudioSession::Category::Playback);
        QVERIFY(QDir(Paths::documents() + "/TaviAmr").exists());
        QCOMPARE(app->window()->backgroundColor(), QColor(Qt::black));
        QVERIFY(app->window()->isVisible());
        // Raised by one, then cleared by the registration.
        QCOMPARE(Application::shared().applicationIconBadgeNumber(), 0);
    }

    // The version is set at build time and has to arrive unchanged in three places. The machine
    // identifier is replaced before the launch, since the requests sent during it already carry
    // the device model.
    void oneVersionInTheLogTheAnalyticsAndTheUserAgent()
    {
        notFirstRun();
        DeviceFacts::instance().setMachineIdentifier("iPhone7,2");
        launch();
        // Requests travel over a real loopback connection that the manual clock does not govern,
        // so the test has to wait for the upload.
        QTRY_COMPARE(tokenUploads(), 1);
        // The project's version, not a stand-in of its own in each place.
        const QString version = QStringLiteral(VELMORA_PROJECT_VERSION);
        QCOMPARE(local.analytics->appVersion(), version);
        // Writing an entry creates the log text in which the version line is then looked for.
        QDV::writefile("连接超时");
        QFile log(QDV::getLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains("\napp版本号:" + version + "\n"));
        // "name version (device model; system version; locale)"
        QStringList agents;
        for (const wire::WireRequest &r : server->requests())
            agents << QString::fromUtf8(r.header("User-Agent"));
        // After duplicates are removed, a single entry proves that all requests so far used the
        // same agent. Having no request at all would fail too, with a size of 0.
        agents.removeDuplicates();
        QCOMPARE(agents.size(), 1);
        const QString agent = agents.first();
        // The identifier "iPhone7,2" set above has to come out as the model name "iPhone 6".
        QVERIFY2(
            agent.startsWith(QCoreApplication::applicationName() + ' ' + version + " (iPhone 6; "),
            qPrintable(agent));
        QVERIFY2(agent.endsWith("; " + QLocale::system().name() + ')'), qPrintable(agent));
    }

    // With no defaults file present, the launch must choose the guide and create the file. The
    // position and city get values beforehand, because otherwise the checks that the launch
    // empties them would prove nothing.
    void firstRunShowsTheGuide()
    {
        const QString file = UserDefaults::standard().filePath();
        QVERIFY(!QFile::exists(file));
        PublicData::share().lon = "1";
        PublicData::share().city = "x";
        launch();
        NavigationController *navigation = rootNavigation();
        QVERIFY(navigation);
        QCOMPARE(stackNames(navigation), QStringList {"V5FirstViewController"});
        // The feed screen does not exist yet while the guide is the only screen.
        QVERIFY(!app->test());
        QCOMPARE(PublicData::share().lon, QString(""));
        QCOMPARE(PublicData::share().city, QString(""));
        // Reads the file itself, so values that were set only in memory would not pass.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QVariantMap saved = QJsonDocument::fromJson(f.readAll()).toVariant().toMap();
        QCOMPARE(saved.value("isFirst").toString(), QString("first"));
        QCOMPARE(saved.value("vy_userid").toString(), QString("0"));
    }

    // The value "no" shows that whatever is stored under isFirst counts as an earlier run. The
    // user "42" shows that a launch keeps the signed-in user instead of going back to the guest.
    void laterRunsShowTheFeed_data()
    {
        QTest::addColumn<QString>("isFirst");
        QTest::addColumn<QString>("userId");
        QTest::newRow("after a first run") << "first"
                                           << "0";
        QTest::newRow("any value") << "no"
                                   << "42";
    }
    void laterRunsShowTheFeed()
    {
        QFETCH(QString, isFirst);
        QFETCH(QString, userId);
        UserDefaults::standard().setObject(isFirst, "isFirst");
        UserDefaults::standard().setObject(userId, "vy_userid");
        launch();
        NavigationController *navigation = rootNavigation();
        QCOMPARE(stackNames(navigation), QStringList {"V4IndexViewController"});
        QCOMPARE(navigation->topViewController(), app->test());
        // The guide of an earlier run hid the status bar; this run starts with it shown.
        QVERIFY(app->window()->statusBar()->isVisible());
        // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the lower edge:
        // the bar has to end at 64.
        QCOMPARE(navigation->navigationBar()->geometry().bottom() + 1, 64);
        QCOMPARE(UserDefaults::standard().stringForKey("vy_userid"), userId);
        QCOMPARE(UserDefaults::standard().stringForKey("isFirst"), isFirst);
    }

    // Runs two launches over the same home. The first one shows the guide and saves its mark; the
    // second must find that mark and go straight to the feed.
    void secondLaunchAfterTheFirst()
    {
        launch();
        QVERIFY(!app->test());
        app.reset();
        settle();
        // The next launch is a new process: the status bar the guide hid is shown again.
        testsupport::resetScreenState();
        // Drops the values held in memory, so the second launch depends on what the first one
        // wrote to disk.
        UserDefaults::standard().reload();
        launch();
        QVERIFY(app->test());
        QCOMPARE(rootNavigation()->topViewController(), app->test());
        QVERIFY(app->window()->statusBar()->isVisible());
    }

    // No user is stored here, so the upload has to name the guest "0". The token is given to the
    // push service before the launch because registration is part of launching.
    void guestUploadsItsToken()
    {
        notFirstRun();
        local.push->setDeviceToken(QByteArray::fromHex("0a1b2c3d4e5f60718293a4b5c6d7e8f9"));
        launch();
        QTRY_COMPARE(tokenUploads(), 1);
        const QString token = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
        QCOMPARE(UserDefaults::standard().stringForKey("vytoken"), token);
        QCOMPARE(PublicData::share().tokenid, token);
        QCOMPARE(local.push->registeredToken(), QByteArray::fromHex(token.toLatin1()));
        wire::WireRequest upload;
        // Keeps the last matching request, which is the only one, as the count above has reached
        // exactly 1.
        for (const wire::WireRequest &r : server->requests()) {
            if (r.path == "Token/Information")
                upload = r;
        }
        QCOMPARE(upload.method, QByteArray("POST"));
        QCOMPARE(upload.params.value("user_id").toString(), QString("0"));
        QCOMPARE(upload.params.value("token").toString(), token);
        QCOMPARE(upload.params.value("is_ios").toString(), QString("1"));
        QCOMPARE(upload.field("imei"), token);
        // Saved at once, not only in memory.
        UserDefaults::standard().reload();
        QCOMPARE(UserDefaults::standard().stringForKey("vytoken"), token);
    }

    // The counterpart of the guest test: with user "42" the token is still received and kept, but
    // not uploaded.
    void signedInUserUploadsNothing()
    {
        notFirstRun();
        UserDefaults::standard().setObject(QString("42"), "vy_userid");
        launch();
        // Waiting for the token shows that the registration was answered. Without this, a count of
        // 0 could simply mean that the test looked too early.
        QTRY_VERIFY(!PublicData::share().tokenid.isEmpty());
        settle();
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(tokenUploads(), 0);
    }

    // A registration error must not disturb the launch: it leaves a warning, no token and no
    // upload. The expected message is announced before the launch that prints it, and QtTest fails
    // the test if it never comes.
    void failedRegistrationOnlyLogs()
    {
        notFirstRun();
        local.push->setRegistrationError("no network");
        QTest::ignoreMessage(QtWarningMsg,
                             "apns -> 注册推送功能时发生错误， 错误信息:\nno network");
        launch();
        QVERIFY(PublicData::share().tokenid.isEmpty());
        QCOMPARE(tokenUploads(), 0);
    }

    // Follows one message through its effects while the application is in front: banner, sound,
    // vibration, stored row and badge. It must not open the message list, which the unchanged
    // stack confirms at the end.
    void notificationInFront()
    {
        notFirstRun();
        launch();
        NavigationController *navigation = rootNavigation();
        const int vibrations = app->vibrationCount();
        // Taken before delivery while the clock stands still, so it has to equal the stored key.
        // The launch has moved the clock by 2500 ms, and 1700000002.5 rounds up to 1700000003.
        const QString arrival
            = QString::number(std::llround(Clock::instance().currentMSecsSinceEpoch() / 1000.0));
        QVERIFY(local.push->deliver(LocalPushService::payload("新视频上线", ownPart("7", "标题"))));
        // The banner, the sound, the vibration, the stored row and the badge.
        NotificationBanner *banner = NotificationBanner::current();
        QVERIFY(banner);
        QCOMPARE(banner->text(), QString("新视频上线"));
        QCOMPARE(banner->parentWidget(), app->window());
        // Compared with the count before delivery, so vibrations from the launch do not matter.
        QVERIFY(app->vibrationCount() > vibrations);
        QVERIFY(AudioPlayerFake::last());
        QCOMPARE(AudioPlayerFake::last()->url(), QUrl::fromLocalFile(TishiSound::path()));
        const QList<V5TuisongModel> rows = V5MessInbox::messages();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].demand_id, QString("7"));
        QCOMPARE(rows[0].isready, QString("0"));
        QCOMPARE(rows[0].localTime, arrival);
        QVERIFY(app->test()->countLab());
        QCOMPARE(app->test()->countLab()->text(), QString("1"));
        QVERIFY(!app->test()->countLab()->isHidden());
        QCOMPARE(local.push->receivedPayloads().size(), 1);
        // Goes 50 ms past the drop-in, so the frame checked next is the banner's resting place.
        Clock::instance().advance(NotificationBanner::enterMs + 50);
        QCOMPARE(banner->geometry(),
                 QRect(0, 0, app->window()->width(), NotificationBanner::height));
        testsupport::saveScreen(app->window(), "startup_banner");
        settle();
        QCOMPARE(stackNames(navigation), QStringList {"V4IndexViewController"});
        // The banner leaves by itself.
        Clock::instance().advance(NotificationBanner::shownMs + NotificationBanner::leaveMs + 500);
        QCoreApplication::processEvents();
        QVERIFY(!NotificationBanner::current());
    }

    // The window turns once in the middle of the drop-in and once after it, because a running
    // animation could still be heading for the landscape frame.
    void theBannerFollowsTheWindowTurning_data()
    {
        QTest::addColumn<int>("turnAfter");
        QTest::newRow("while it drops in") << NotificationBanner::enterMs / 2;
        QTest::newRow("while it shows") << NotificationBanner::enterMs + 500;
    }

    // A message that arrives over a landscape screen, the window turning upright while its
    // banner shows: the banner spans the upright window with its text in the middle.
    void theBannerFollowsTheWindowTurning()
    {
        QFETCH(int, turnAfter);
        notFirstRun();
        launch();
        // A failed check returns from the function at once. The guard still turns the shared
        // device upright, so that the following tests do not start in landscape.
        auto upright = qScopeGuard([] { Device::current().setOrientation(Orientation::Portrait); });
        // A screen that turns with the device, as the video page does.
        rootNavigation()->pushViewController(new ViewController, false);
        Device::current().setOrientation(Orientation::LandscapeLeft);
        QWidget *window = app->window();
        // Makes sure the window really is in landscape before the message arrives; otherwise the
        // later turn would test nothing.
        QVERIFY(window->width() > window->height());
        QVERIFY(
            local.push->deliver(LocalPushService::payload("横屏时后台推", ownPart("9", "横屏"))));
        NotificationBanner *banner = NotificationBanner::current();
        QVERIFY(banner);
        Clock::instance().advance(turnAfter);
        Device::current().setOrientation(Orientation::Portrait);
        QVERIFY(window->width() < window->height());
        // Long enough for the drop-in to finish in both rows, even when the window turned halfway
        // through it.
        Clock::instance().advance(NotificationBanner::enterMs + 50);
        // The banner must adapt itself; a replacement created by the turn would fail here.
        QCOMPARE(NotificationBanner::current(), banner);
        QCOMPARE(banner->geometry(), QRect(0, 0, window->width(), NotificationBanner::height));
        auto *text = banner->findChild<platform::Label *>("bannerLabel");
        QVERIFY(text);
        const QRect shown = text->geometry();
        QVERIFY(shown.left() >= 0 && shown.right() < window->width());
        // The tolerance of one pixel allows for halving odd widths in whole numbers.
        QVERIFY(qAbs(shown.center().x() - window->width() / 2) <= 1);
        testsupport::saveScreen(window, QStringLiteral("startup_banner_turned"));
    }

    // Starts with an old message list and a further screen above the feed. A tap has to remove
    // both and put a new list directly on the same feed, instead of piling another list on top.
    void tappedNotificationRebuildsTheStack()
    {
        notFirstRun();
        launch();
        NavigationController *navigation = rootNavigation();
        navigation->pushViewController(new V5MessViewController, false);
        navigation->pushViewController(new ViewController, false);
        QCOMPARE(navigation->viewControllers().size(), 3);
        // The Background state is what makes this delivery a tap and not a message arriving in
        // front.
        QVERIFY(local.push->deliver(LocalPushService::payload("a", ownPart("8", "b")),
                                    ApplicationState::Background));
        settle();
        // Both the navigation controller and the feed must be the same objects as before; only the
        // screens above the feed are exchanged.
        QCOMPARE(rootNavigation(), navigation);
        QCOMPARE(stackNames(navigation),
                 QStringList({"V4IndexViewController", "V5MessViewController"}));
        QCOMPARE(navigation->viewControllers().first(), app->test());
        QVERIFY(!app->isBackground());
        // The new list shows the message that opened it.
        auto *list = qobject_cast<V5MessViewController *>(navigation->topViewController());
        QCOMPARE(list->dataArray().size(), 1);
        QCOMPARE(list->dataArray().first().demand_id, QString("8"));
    }

    // Walks through leaving and returning in the platform's order. The background mark survives
    // applicationWillEnterForeground and falls with applicationDidBecomeActive, so a message
    // delivered afterwards counts as one in front.
    void returningWithoutATapLeavesTheScreens()
    {
        notFirstRun();
        launch();
        NavigationController *navigation = rootNavigation();
        auto *other = new ViewController;
        navigation->pushViewController(other, false);
        app->applicationWillResignActive();
        app->applicationDidEnterBackground();
        app->applicationWillEnterForeground();
        QVERIFY(app->isBackground());
        app->applicationDidBecomeActive();
        QVERIFY(!app->isBackground());
        QVERIFY(local.push->deliver(LocalPushService::payload("a", ownPart("9", "c"))));
        settle();
        QCOMPARE(navigation->topViewController(), other);
        // The screens stay as they are, but the message is still stored as unread.
        QCOMPARE(V5MessInbox::unreadCount(), 1);
    }

    // The payload is first delivered in the Launch state, before any delegate exists, and then
    // passed on through the launch options. The list must end up above the feed.
    void launchByNotificationOpensTheListOnceTheFeedExists()
    {
        notFirstRun();
        QVariantMap payload = LocalPushService::payload("启动", ownPart("3", "t"));
        payload.insert("info", QVariantMap {{"type", "2"}});
        local.push->deliver(payload, ApplicationState::Launch);
        const QVariantMap options {
            {AppDelegate::RemoteNotificationKey, local.push->takeLaunchNotification()}};
        launch(options);
        QVERIFY(PublicData::share().isJump);
        QCOMPARE(stackNames(rootNavigation()),
                 QStringList({"V4IndexViewController", "V5MessViewController"}));
        // The message has passed through the push service and the launch options, yet it must be
        // stored once.
        QCOMPARE(V5MessInbox::messages().size(), 1);
        // No banner at launch: the notification was handled before any window showed.
        QVERIFY(!NotificationBanner::current());
    }

    // When the guide is the first screen, the list opens above it and the jump mark stays unset,
    // unlike on a later run.
    void launchByNotificationOnTheFirstRun()
    {
        const QVariantMap options {{AppDelegate::RemoteNotificationKey,
                                    LocalPushService::payload("x", ownPart("4", "y"))}};
        launch(options);
        QCOMPARE(stackNames(rootNavigation()),
                 QStringList({"V5FirstViewController", "V5MessViewController"}));
        QVERIFY(!PublicData::share().isJump);
    }

    // In this process the guide remains at the bottom of the stack with the feed above it. A tap
    // therefore has to go back to the feed wherever it sits, and must not assume that it is the
    // root.
    void tappedNotificationDuringTheGuideProcess()
    {
        launch();
        NavigationController *navigation = rootNavigation();
        auto *guide = qobject_cast<V5FirstViewController *>(navigation->topViewController());
        QVERIFY(guide);
        // Asking for the view makes sure it is built before the scroll view is used.
        guide->view();
        // The offset is 760, ten points past two page widths of 375, and pulling that far opens
        // the feed.
        guide->scrollView()->setContentOffset(QPointF(2 * 375 + 10, 0));
        settle();
        QCOMPARE(stackNames(navigation),
                 QStringList({"V5FirstViewController", "V4IndexViewController"}));
        navigation->pushViewController(new ViewController, false);
        local.push->deliver(LocalPushService::payload("a", ownPart("1", "b")),
                            ApplicationState::Background);
        settle();
        // The plain screen is gone, while the guide and the feed keep their places below the new
        // list.
        QCOMPARE(stackNames(navigation),
                 QStringList(
                     {"V5FirstViewController", "V4IndexViewController", "V5MessViewController"}));
    }

    // The clock stands still during the loop, so the three messages share the arrival second
    // 1700000003. The inbox has to give them the keys ending in 3, 4 and 5, or a later message
    // would replace an earlier one.
    void messagesOfOneSecondAreAllKept()
    {
        notFirstRun();
        launch();
        for (int i = 0; i < 3; ++i)
            local.push->deliver(LocalPushService::payload("a", ownPart(QString::number(i), "t")));
        QCOMPARE(V5MessInbox::messages().size(), 3);
        QCOMPARE(app->test()->countLab()->text(), QString("3"));
    }

    // The 150 messages stored before the launch take the keys 1600000000 to 1600000149. The
    // delivered one makes 151 unread, and the badge must still stop at V5MessInbox::badgeLimit.
    void badgeCountsAtMostAHundred()
    {
        notFirstRun();
        for (int i = 0; i < 150; ++i)
            V5MessInbox::addMessage(ownPart("1", "t"), 1600000000 + i);
        launch();
        local.push->deliver(LocalPushService::payload("a", ownPart("2", "t")));
        QCOMPARE(app->test()->countLab()->text(), QString("100"));
    }

    // Each row gives a payload, the banner text it should produce and the title it should store.
    // The rows cover absent parts, wrong types and an oversized text; empty texts are the expected
    // result where nothing usable was sent.
    void badPayloadsStillStoreARow_data()
    {
        QTest::addColumn<QVariantMap>("payload");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("title");
        // 1 << 20 is 1048576 characters.
        const QString big(1 << 20, QChar(u'长'));
        QTest::newRow("no aps") << QVariantMap {{"x", 1}} << ""
                                << "";
        QTest::newRow("aps not a dictionary") << QVariantMap {{"aps", "text"}} << ""
                                              << "";
        QTest::newRow("alert dictionary")
            << QVariantMap {{"aps",
                             QVariantMap {{"alert", QVariantMap {{"body", "正文"}}},
                                          {"zidingyi", "{\"title\":\"t\"}"}}}}
            << "正文"
            << "t";
        QTest::newRow("no own part") << QVariantMap {{"aps", QVariantMap {{"alert", "hi"}}}} << "hi"
                                     << "";
        QTest::newRow("own part not JSON")
            << QVariantMap {{"aps", QVariantMap {{"alert", "hi"}, {"zidingyi", "{oops"}}}} << "hi"
            << "";
        QTest::newRow("own part an array")
            << QVariantMap {{"aps", QVariantMap {{"alert", "hi"}, {"zidingyi", "[1,2]"}}}} << "hi"
            << "";
        QTest::newRow("own part a number")
            << QVariantMap {{"aps", QVariantMap {{"alert", 5}, {"zidingyi", 7}}}} << "5"
            << "";
        QTest::newRow("numbers for texts")
            << QVariantMap {{"aps",
                             QVariantMap {{"alert", "hi"},
                                          {"zidingyi", "{\"demand_id\":12,\"title\":3}"}}}}
            << "hi"
            << "3";
        QTest::newRow("own part an object")
            << QVariantMap {{"aps",
                             QVariantMap {{"alert", "hi"},
                                          {"zidingyi", QVariantMap {{"title", "obj"}}}}}}
            << "hi"
            << "obj";
        // The banner cuts the text at maxLength and adds an ellipsis, while the stored title keeps
        // its full length.
        QTest::newRow("megabyte title")
            << LocalPushService::payload(big, {{"title", big}, {"demand_id", "1"}})
            << big.left(NotificationBanner::maxLength) + QChar(0x2026) << big;
    }
    // Whatever the payload holds, exactly one unread row, one banner and a badge of 1 must result.
    void badPayloadsStillStoreARow()
    {
        QFETCH(QVariantMap, payload);
        QFETCH(QString, banner);
        QFETCH(QString, title);
        notFirstRun();
        launch();
        // A warning is expected just for the own parts that are texts but not JSON objects: the
        // broken one and the array. Announcing it for other rows would fail them, because QtTest
        // insists that an announced message appears.
        if (title.isEmpty()
            && payload.value("aps").toMap().value("zidingyi").typeId() == QMetaType::QString)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^json解析失败："));
        QVERIFY(local.push->deliver(payload));
        const QList<V5TuisongModel> rows = V5MessInbox::messages();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].title, title);
        QCOMPARE(rows[0].isready, QString("0"));
        QCOMPARE(NotificationBanner::current()->text(), banner);
        QCOMPARE(app->test()->countLab()->text(), QString("1"));
    }

    // The journal shows which services saw the URL and in what order. In these rows the order
    // handler of the payment platform comes first; then the URL goes to authorisation, chat or
    // sharing.
    void urlsGoToTheirHandler_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("shareAnswer");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("seen");
        // The share answer is false here although the expected answer is true, which shows that
        // sharing has no say in this URL.
        QTest::newRow("payment authorisation")
            << QUrl("integratedalipay://platformapi/startapp") << false << true
            << QStringList {"payment.processOrderWithPaymentResult", "payment.processAuthResult"};
        QTest::newRow("chat pay") << QUrl("wx4e8a1c6f2b9d3a70://pay/?ret=0") << false << true
                                  << QStringList {"payment.processOrderWithPaymentResult",
                                                  "chat.handleOpenURL"};
        QTest::newRow("share, taken")
            << QUrl("tencent1104873215://qzapp") << true << true
            << QStringList {"payment.processOrderWithPaymentResult", "share.handleOpenURL"};
        // Only the share service's own answer differs from the row before, and it becomes the
        // answer of openURL.
        QTest::newRow("share, refused")
            << QUrl("wb123://response") << false << false
            << QStringList {"payment.processOrderWithPaymentResult", "share.handleOpenURL"};
    }
    void urlsGoToTheirHandler()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, shareAnswer);
        QFETCH(bool, answer);
        QFETCH(QStringList, seen);
        notFirstRun();
        launch();
        local.share->setOpenURLAnswer(shareAnswer);
        // Removes the calls made during the launch, so that the list compared next belongs to this
        // URL alone.
        ServiceJournal::shared().clear();
        QCOMPARE(app->openURL(url), answer);
        QCOMPARE(ServiceJournal::shared().labels(), seen);
    }

    // This entry answers true for all three URLs, even the empty one. Only the pay URL is passed
    // on, and it goes to the chat service without the payment platform seeing it first.
    void olderURLEntry_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("pay") << QUrl("wx4e8a1c6f2b9d3a70://pay/?ret=-2") << true
                             << QStringList {"chat.handleOpenURL"};
        QTest::newRow("other host") << QUrl("wb123://response") << true << QStringList {};
        QTest::newRow("empty") << QUrl() << true << QStringList {};
    }
    void olderURLEntry()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, answer);
        QFETCH(QStringList, seen);
        notFirstRun();
        launch();
        ServiceJournal::shared().clear();
        QCOMPARE(app->handleOpenURL(url), answer);
        QCOMPARE(ServiceJournal::shared().labels(), seen);
    }

    // The three codes lead to three different log lines, which are the observable outcome checked
    // here.
    void payResultsOnlyLog_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");
        QTest::newRow("paid") << 0 << "支付成功";
        QTest::newRow("cancelled") << -2 << "用户取消支付";
        QTest::newRow("failed") << -1 << "支付失败";
    }
    void payResultsOnlyLog()
    {
        QFETCH(int, code);
        QFETCH(QString, line);
        notFirstRun();
        launch();
        // The chat application returns by URL through the application's URL entry.
        QTest::ignoreMessage(QtInfoMsg, "微信支付");
        // Both lines have to be announced before finishPay, which is what triggers them.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(line));
        QVERIFY(local.chat->finishPay(code));
        // A payment-platform result by URL only reaches the logging callback.
        local.payment->payOrder("order", "integratedAlipay", {});
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^result ="));
        QVERIFY(local.payment->finishPay("9000", true));
    }

    // Calls the life-cycle methods directly and checks their effect on the services. The badge is
    // set to 5 first, so that its return to 0 shows that entering the foreground clears it.
    void lifeCycleTellsTheServices()
    {
        notFirstRun();
        launch();
        Application::shared().setApplicationIconBadgeNumber(5);
        app->applicationWillResignActive();
        QVERIFY(!local.map->inForeground());
        app->applicationWillEnterForeground();
        QCOMPARE(Application::shared().applicationIconBadgeNumber(), 0);
        // Cleared after the return to the foreground, so that only the calls of becoming active
        // are compared.
        ServiceJournal::shared().clear();
        app->applicationDidBecomeActive();
        QCOMPARE(ServiceJournal::shared().labels(),
                 QStringList({"map.didForeground", "share.applicationDidBecomeActive"}));
        app->removeNotification();
        QCOMPARE(ServiceJournal::shared().count("push", "cancelAllLocalNotifications"), 1);
    }

    // ApplicationLifecycle translates window states into the delegate's life-cycle calls. The
    // journal is cleared once at the start, so the later lists contain the calls of the earlier
    // moves as well.
    void desktopStatesBecomePhoneCalls()
    {
        notFirstRun();
        launch();
        ApplicationLifecycle lifecycle(app.get());
        ServiceJournal::shared().clear();
        lifecycle.moveTo(ApplicationLifecycle::Phase::Background); // minimised
        // One call, even though the move goes from active straight to background.
        QCOMPARE(ServiceJournal::shared().labels(), QStringList {"map.willBackGround"});
        lifecycle.moveTo(ApplicationLifecycle::Phase::Active); // restored
        QCOMPARE(ServiceJournal::shared().labels(),
                 QStringList({"map.willBackGround", "map.didForeground",
                              "share.applicationDidBecomeActive"}));
        QVERIFY(!app->isBackground());
        lifecycle.moveTo(ApplicationLifecycle::Phase::Inactive); // focus lost
        QCOMPARE(ServiceJournal::shared().labels().last(), QString("map.willBackGround"));
        lifecycle.moveTo(ApplicationLifecycle::Phase::Background);
        lifecycle.moveTo(ApplicationLifecycle::Phase::Inactive); // restored without focus
        // Without focus the application has not become active, so the background mark is still set
        // and the next message is treated as a tap.
        QVERIFY(app->isBackground());
        // A notification tapped now is the one that brought the application back.
        local.push->deliver(LocalPushService::payload("a", ownPart("1", "b")));
        settle();
        QCOMPARE(stackNames(rootNavigation()),
                 QStringList({"V4IndexViewController", "V5MessViewController"}));
    }

    // The warning is the only sign of the failure; the feed must be created all the same.
    void mapThatFailsToStartDoesNotStopTheLaunch()
    {
        notFirstRun();
        local.map->setStartAnswer(false);
        QTest::ignoreMessage(QtWarningMsg, "manager start failed!");
        launch();
        QVERIFY(app->test());
    }

    // Separates a null text from an empty one: both give no dictionary, but only the empty one is
    // reported as a parse failure. The array is valid JSON and still refused, because a dictionary
    // is required.
    void jsonTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object") << "{\"a\":\"b\"}" << true;
        QTest::newRow("no text") << QString() << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("array") << "[1]" << false;
        QTest::newRow("broken") << "{\"a\":" << false;
    }
    void jsonTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // A null text prints no warning, so announcing one for that row would make it fail.
        if (!text.isNull() && !valid)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^json解析失败："));
        const QVariant result = AppDelegate::dictionaryWithJsonString(text);
        QCOMPARE(result.isValid(), valid);
        if (valid)
            QCOMPARE(result.toMap().value("a").toString(), QString("b"));
    }

    void tokenTextAndFileSize()
    {
        // Eight bytes come out as two groups of four in angle brackets; no bytes leave just the
        // brackets.
        QCOMPARE(AppDelegate::dataDescription(QByteArray::fromHex("0a1b2c3d4e5f6071")),
                 QString("<0a1b2c3d 4e5f6071>"));
        QCOMPARE(AppDelegate::dataDescription({}), QString("<>"));
        // A missing file counts as size 0 and not as an error.
        QCOMPARE(AppDelegate::fileSizeAtPath(Paths::documents() + "/none"), qint64(0));
        QFile f(Paths::documents() + "/five");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
        // Closing flushes the buffered bytes; before that the size on disk could still be 0.
        f.close();
        QCOMPARE(AppDelegate::fileSizeAtPath(f.fileName()), qint64(5));
    }
};

// Supplies main with the application object that the windows need. The moc file is included after
// it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
