/*
 * Checks how the application starts and what reaches it from outside: push files lying in a folder
 * at start, push files dropped in later, and addresses to open. A test prepares its defaults and
 * launch files, calls start(), and then reads the outcome from the controller stack, the message
 * inbox, PublicData and the service journal. Preparation has to come before start(), because the
 * same file counts as a launch before it and as a tap after it. A loopback server answers the
 * network requests and a manual clock sets the time.
 */
#include "LoopbackServer.h"
#include "TestHome.h"

#include "app/main/AppDelegate.h"
#include "app/main/Launcher.h"
#include "app/main/NotificationBanner.h"
#include "app/state/PublicData.h"
#include "common/DBModel.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/services/LocalPushService.h"
#include "platform/services/ServiceJournal.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "usercentre/core/V5MessInbox.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>
#include <memory>

using namespace platform;
using testsupport::LoopbackServer;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder may not exist yet in a fresh home; mkpath also succeeds when it is already there.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
    // carries on without the file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The type goes into a separate "info" map beside the service's own part. An empty type leaves
// "info" out altogether, which gives an unmarked notification.
QByteArray launchPayload(const QString &demandId, const QString &type)
{
    const QVariantMap own {{"demand_id", demandId}, {"title", "启动"}};
    QVariantMap payload = LocalPushService::payload("新视频上线", own);
    if (!type.isEmpty())
        payload.insert("info", QVariantMap {{"type", type}});
    return QJsonDocument::fromVariant(payload).toJson();
}

// The push example that the README gives a user, as it stands there.
QByteArray readmePushExample()
{
    QFile readme(QStringLiteral(VELMORA_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    // The example has to stand on one line that begins with {"aps" after trimming, and the first
    // such line is taken. If it is wrapped differently, the result is empty and the test that uses
    // it fails with its own message.
    for (const QByteArray &line : readme.readAll().split('\n')) {
        if (line.trimmed().startsWith("{\"aps\""))
            return line.trimmed();
    }
    return {};
}

} // namespace

// The process's start: the launch notification waiting in the push folder, the folder
// watched afterwards and the addresses of the command line.
class TestLauncher : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoopbackServer> server;
    LocalServices local;
    std::unique_ptr<AppDelegate> app;

    void start(const QList<QUrl> &urls = {})
    {
        app = std::make_unique<AppDelegate>();
        Launcher::start(*app, nullptr, urls);
        settle();
    }
    // A push file is taken once it has stayed the same for a while of the test clock: the
    // clock moves on while the folder's change is awaited.
    static bool awaitPush(const std::function<bool()> &arrived)
    {
        // Two clocks are at work: the limit is real time, during which qWaitFor processes events,
        // while every poll moves the test clock by settleMs. The condition is therefore asked
        // repeatedly, and false means the limit ran out.
        return QTest::qWaitFor(
            [&] {
                Clock::instance().advance(LocalPushService::settleMs);
                return arrived();
            },
            testsupport::kWorkWaitMs);
    }

    static void settle()
    {
        // Five steps of 500 make 2500; the call after the loop delivers what the last step queued.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            Clock::instance().advance(500);
        }
        QCoreApplication::processEvents();
    }
    QStringList stack() const
    {
        QStringList names;
        // Needs a started app with a window. A root of another class gives an empty list, so a
        // comparison fails instead of crashing.
        auto *navigation
            = qobject_cast<NavigationController *>(app->window()->rootViewController());
        if (navigation) {
            for (ViewController *c : navigation->viewControllers())
                names << c->metaObject()->className();
        }
        return names;
    }
    // Without a value under this key the guide becomes the root instead of the feed. It must be
    // stored before start().
    static void notFirstRun() { UserDefaults::standard().setObject(QString("first"), "isFirst"); }

private Q_SLOTS:
    void init()
    {
        // The server comes first because the fresh home is given its address.
        server = std::make_unique<LoopbackServer>();
        server->setDefaultReply(LoopbackServer::envelope(9002, "ok", QVariantList()));
        testsupport::useFreshHome(server->baseUrl());
        DBModel::reload();
        local = Services::installLocal();
        AudioPlayerFake::install();
        Clock::instance().setManual(true, 1700000000000);
        // This object is shared by the whole process, and init() runs for each data row too.
        // Without the reset, the true left by the "marked launch" row would carry over into the
        // "unmarked" row, which expects false.
        PublicData::share().isJump = false;
    }

    void cleanup()
    {
        // A test that never calls start(), such as the one for parsing the arguments, has no app
        // to picture.
        if (app && app->window())
            testsupport::saveScreen(app->window(),
                                    QString("launcher_") + QTest::currentTestFunction());
        // The app ends before the server, with a settle between them, so its late work still finds
        // the server there.
        app.reset();
        settle();
        server.reset();
        Clock::instance().setManual(false);
        AudioPlayerFake::uninstall();
    }

    void aLaunchFileIsTheLaunchNotification_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<bool>("isJump");
        // The first run decides the bottom of the stack and the type decides isJump,
        // independently: type "2" gives true in both kinds of run.
        QTest::newRow("later run, marked launch")
            << false << "2" << QStringList {"V4IndexViewController", "V5MessViewController"}
            << true;
        QTest::newRow("later run, unmarked")
            << false << "" << QStringList {"V4IndexViewController", "V5MessViewController"}
            << false;
        QTest::newRow("first run")
            << true << "2" << QStringList {"V5FirstViewController", "V5MessViewController"} << true;
    }
    void aLaunchFileIsTheLaunchNotification()
    {
        QFETCH(bool, firstRun);
        QFETCH(QString, type);
        QFETCH(QStringList, stack);
        QFETCH(bool, isJump);
        if (!firstRun)
            notFirstRun();
        writeFile(Launcher::pushFolder() + "/tapped.launch.json", launchPayload("6", type));
        start();
        // The fetched local variable hides the method of the same name, hence this->.
        QCOMPARE(this->stack(), stack);
        QCOMPARE(PublicData::share().isJump, isJump);
        const QList<V5TuisongModel> rows = V5MessInbox::messages();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].demand_id, QString("6"));
        // Handled before any window showed: no banner, and the file is used up.
        QVERIFY(!NotificationBanner::current());
        QVERIFY(QDir(Launcher::pushFolder()).isEmpty());
        // Handed to the push service as the launch options.
        const ServiceCall pushStart = ServiceJournal::shared().last("push", "startWithAppkey");
        QVERIFY(pushStart.args.value(1).toMap().contains(AppDelegate::RemoteNotificationKey));
    }

    void onlyTheFirstLaunchFileLaunches()
    {
        notFirstRun();
        // Two files carry the launch suffix and one does not. Only a.launch.json may launch, so
        // its payload must be the first one received.
        writeFile(Launcher::pushFolder() + "/a.launch.json", launchPayload("1", "2"));
        writeFile(Launcher::pushFolder() + "/b.launch.json", launchPayload("2", "2"));
        writeFile(Launcher::pushFolder() + "/c.json", launchPayload("3", ""));
        start();
        // The others arrive once the application runs, as notifications do.
        QTRY_COMPARE(V5MessInbox::messages().size(), 3);
        // Three messages arrived, yet the message screen is on the stack once.
        QCOMPARE(stack(), QStringList({"V4IndexViewController", "V5MessViewController"}));
        // Only the "zidingyi" part is compared, so the expected payload can be built with an empty
        // alert text.
        QCOMPARE(
            local.push->receivedPayloads().first().toMap().value("aps").toMap().value("zidingyi"),
            LocalPushService::payload("", {{"demand_id", "1"}, {"title", "启动"}})
                .value("aps")
                .toMap()
                .value("zidingyi"));
        QTRY_VERIFY(QDir(Launcher::pushFolder()).isEmpty());
    }

    void aLaunchFileDroppedWhileRunningIsATap()
    {
        notFirstRun();
        start();
        QCOMPARE(stack(), QStringList {"V4IndexViewController"});
        // The payload has type "2", which sets isJump at a launch; the false checked below thus
        // comes from the time of arrival, not from the content.
        writeFile(Launcher::pushFolder() + "/later.launch.json", launchPayload("8", "2"));
        QVERIFY(awaitPush([] { return V5MessInbox::messages().size() == 1; }));
        settle();
        QCOMPARE(stack(), QStringList({"V4IndexViewController", "V5MessViewController"}));
        // A running application was not launched by it.
        QVERIFY(!PublicData::share().isJump);
    }

    void theReadmeExampleArrivesWithItsOwnPart()
    {
        const QByteArray example = readmePushExample();
        QVERIFY2(!example.isEmpty(), "no push example in README.md");
        notFirstRun();
        start();
        writeFile(Launcher::pushFolder() + "/example.json", example);
        QVERIFY(awaitPush([] { return V5MessInbox::messages().size() == 1; }));
        const V5TuisongModel row = V5MessInbox::messages().first();
        // The fields only have to be filled, so the README may change its values freely.
        QVERIFY(!row.demand_id.isEmpty());
        QVERIFY(!row.title.isEmpty());
        // A plain .json file arriving while the app runs is announced by a banner, with the alert
        // text exactly as the example has it.
        QCOMPARE(NotificationBanner::current()->text(),
                 QJsonDocument::fromJson(example)["aps"]["alert"].toString());
    }

    void addressesOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("none") << QStringList {"velmora"} << QList<QUrl> {};
        // The first argument is the program itself and is skipped even when it looks like an
        // address.
        QTest::newRow("the program is not one") << QStringList {"wx1://pay/"} << QList<QUrl> {};
        // Words without a scheme and empty arguments are dropped, and the remaining addresses keep
        // their order.
        QTest::newRow("addresses and words")
            << QStringList {"velmora", "wx1://pay/?ret=0", "hello", "", "tencent2://qzapp"}
            << QList<QUrl> {QUrl("wx1://pay/?ret=0"), QUrl("tencent2://qzapp")};
    }
    void addressesOnTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QList<QUrl>, urls);
        QCOMPARE(Launcher::addressesIn(arguments), urls);
    }

    void addressesOpenAtStartAndWhenHandedOver()
    {
        notFirstRun();
        // The counts below are totals, so the journal has to start from zero.
        ServiceJournal::shared().clear();
        start({QUrl("wx4e8a1c6f2b9d3a70://pay/?ret=0")});
        QTRY_COMPARE(ServiceJournal::shared().count("chat", "handleOpenURL"), 1);
        // Minimized first, so that the checks at the end show the hand-over bringing the window
        // back.
        app->window()->showMinimized();
        Launcher::openHandedOver(*app, {QUrl("tencent1://qzapp"), QUrl("wx1://pay/?ret=-2")});
        // The scheme picks the service: tencent1 goes to "share", making 1, and wx1 to "chat",
        // making 2 with the address from the start. These checks do not wait, so the hand-over
        // must be done when the call returns.
        QCOMPARE(ServiceJournal::shared().count("share", "handleOpenURL"), 1);
        QCOMPARE(ServiceJournal::shared().count("chat", "handleOpenURL"), 2);
        QVERIFY(!app->window()->isMinimized());
        QVERIFY(app->window()->isVisible());
    }
};

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
