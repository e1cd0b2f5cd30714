/*
 * Drives the user centre screen through its real widgets: each test puts a V5CenterViewController
 * above an Opener on a navigation stack, then checks what its widgets show after server replies,
 * clicks or moved time. The profile tests first tell a loopback server what to answer. Centre
 * finds widgets by object name, so it is of use once stage.show() has put the screen up. Sign-in
 * state, stored defaults and the image cache live outside the screen, so tests prepare them before
 * showing it. The cache row's spin follows platform::Clock, which is moved by hand, while files
 * are removed on a worker that finishClearing() waits for.
 */
#include "AccountFixture.h"

#include "platform/screenkit/CacheClearing.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"
#include "usercentre/V5AboutViewController.h"
#include "usercentre/V5CenterViewController.h"

using namespace accounttest;
using platform::ViewHelpers::isUserInteractionEnabled;

namespace {

const QString profilePath = QStringLiteral("PersonalInformation/Information");

// The data part of a 7001 reply. The tests compare the header and the stored picture address with
// these same strings, so a change here has to be made there too.
QVariantMap profile()
{
    return {{"nickname", QStringLiteral("夜猫子")},
            {"headportrait", QStringLiteral("http://127.0.0.1:9/head.png")},
            {"label", QStringLiteral("晚上的风很温柔")}};
}

// Makes the parent folders first, since QFile::open does not create them. A failed QVERIFY marks
// the test as failed but returns from this helper alone; the calling test runs on.
void writeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'v'));
}

QString taviAmr()
{
    return platform::Paths::documents() + "/TaviAmr";
}

// The clearing's files are gone and its answer has reached the screen.
void finishClearing()
{
    // The order matters: waiting first means the worker has done its part, so its answer can be
    // picked up by the two event calls that follow. The other way round, the row could still show
    // the old size.
    CacheClearing::waitForBackground();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A thin handle on the screen under test. It stores no widgets but looks them up on each call, so
// a widget made or replaced later is still found.
struct Centre
{
    V5CenterViewController *screen = nullptr;

    template<class T> T *find(const char *name) const
    {
        // The search starts at the top-level window, not at the screen's own view, so it covers
        // what lies outside that view as well. findChild gives null when no child has both the
        // type and the name.
        T *found = screen->view()->window()->findChild<T *>(QString::fromLatin1(name));
        return found;
    }
    platform::Button *name() const { return find<platform::Button>("loginUname"); }
    platform::Label *sign() const { return find<platform::Label>("jieshao"); }
    platform::ImageView *head() const { return find<platform::ImageView>("headImg"); }
    platform::Button *exit() const { return find<platform::Button>("exitBtn"); }
    platform::Button *edit() const { return find<platform::Button>("editbtn"); }
    platform::Label *cacheText() const { return find<platform::Label>("huancunStr"); }
    platform::ImageView *clearIcon() const { return find<platform::ImageView>("clearImg"); }
    platform::TableView *table() const { return find<platform::TableView>("tableView"); }
    // Clicks near the left edge at half the cell's height, so that the event goes through the
    // table's own tap handling. The row numbers used here are 0 collections, 1 feedback, 2 cache
    // and 3 about.
    void tapRow(int row) const
    {
        platform::TableViewCell *cell = table()->cellForRowAtIndexPath({0, row});
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, cell->height() / 2));
    }
};

} // namespace

class TestUserCentre : public QObject
{
    Q_OBJECT
private slots:
    // deleteLater() objects are normally freed by a running event loop. Sending the deferred
    // deletes after each test keeps widgets of one test from living on into the next.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void aGuestIsInvitedToSignIn()
    {
        Stage stage;
        // A guest's screen still asks for a profile, with "0" for both ids, and gets the refusal
        // 7002. The header must turn this into the invitation.
        stage.server->setReply(profilePath, LoopbackServer::envelope(7002, "没有这个用户"));
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        QVERIFY(stage.waitFor(profilePath));
        // The request having arrived does not mean that its answer was handled, so the reply is
        // let through before the header is read.
        Stage::drain();

        const wire::WireRequest request = stage.requestsOf(profilePath).first();
        QCOMPARE(request.arg("user_id"), QString("0"));
        QCOMPARE(request.arg("current_id"), QString("0"));
        QCOMPARE(centre.name()->title(), QStringLiteral("点击登录"));
        QVERIFY(!isUserInteractionEnabled(centre.head()));
        QVERIFY(centre.sign()->isHidden());
        QVERIFY(centre.exit()->isHidden());
        QVERIFY(centre.edit()->isHidden());
        QVERIFY(stage.services.analytics->pageViews().contains("begin:PageMine"));
        // The invitation stands centred under the picture, on the header as it is shown.
        QWidget *header = centre.name()->parentWidget();
        QCOMPARE(header->width(), stage.window->width());
        // One pixel of slack is needed because QRect::center() rounds down. In a 375 wide header
        // the middle is 187, but a button 100 wide at x 137 ends at 236 and reports 186.
        QVERIFY(qAbs(centre.name()->geometry().center().x() - header->width() / 2) <= 1);
        QVERIFY(
            qAbs(centre.name()->geometry().center().x() - centre.head()->geometry().center().x())
            <= 1);
        // A header laid out again at another width keeps the invitation in its middle.
        header->resize(header->width() - 100, header->height());
        QVERIFY(qAbs(centre.name()->geometry().center().x() - header->width() / 2) <= 1);
        header->resize(header->width() + 100, header->height());
        testsupport::saveScreen(stage.window.get(), "account_centre_guest");

        // The picture does nothing for a guest; the invitation opens sign-in.
        QTest::mouseClick(centre.head(), Qt::LeftButton);
        QCOMPARE(stage.nav->topViewController(), centre.screen);
        QTest::mouseClick(centre.name(), Qt::LeftButton);
        Stage::settle();
        QVERIFY(qobject_cast<V3LoginViewController *>(stage.nav->topViewController()));
        QVERIFY(stage.services.analytics->pageViews().contains("end:PageMine"));
    }

    void aSignedInUserSeesTheProfile()
    {
        Stage stage;
        // The user id has to be in place before the screen is shown, because showing it sends the
        // profile request, which is checked below to carry "42".
        Stage::signIn("42");
        stage.server->setReply(profilePath, LoopbackServer::envelope(7001, "成功", profile()));
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        // The reply comes through the event loop, so the title is polled. Once the nickname is
        // there, the rest of the same reply is read without further waiting.
        QTRY_COMPARE(centre.name()->title(), QStringLiteral("夜猫子"));
        QCOMPARE(stage.requestsOf(profilePath).first().arg("user_id"), QString("42"));
        QCOMPARE(centre.sign()->text(), QStringLiteral("晚上的风很温柔"));
        QVERIFY(!centre.sign()->isHidden());
        QVERIFY(!centre.exit()->isHidden());
        QVERIFY(!centre.edit()->isHidden());
        QVERIFY(isUserInteractionEnabled(centre.head()));
        // The picture's address is also kept in the user defaults, outside the screen;
        // signingOutAsksFirst relies on it staying there.
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::myHead),
                 QStringLiteral("http://127.0.0.1:9/head.png"));
        // Centred under the picture, as wide as the text.
        const QRect name = centre.name()->geometry();
        // The middle is the fixed number 187 here, not half the header's width as in the guest
        // test, so a stage window of another width needs it changed.
        QVERIFY(qAbs(name.center().x() - 187) <= 1);
        QVERIFY(name.top() > centre.head()->geometry().bottom());
        testsupport::saveScreen(stage.window.get(), "account_centre_signed_in");

        // Nickname, picture and signature lead to profile editing.
        QTest::mouseClick(centre.name(), Qt::LeftButton);
        Stage::settle();
        QCOMPARE(QString(stage.nav->topViewController()->metaObject()->className()),
                 QString("V5EditViewController"));
        // Popped without animation, so the centre is on top again for the next click.
        stage.nav->popViewController(false);
        QTest::mouseClick(centre.head(), Qt::LeftButton);
        Stage::settle();
        stage.nav->popViewController(false);
        QTest::mouseClick(centre.sign(), Qt::LeftButton);
        Stage::settle();
        // The third editing screen is left open: Opener, centre and editor make 3. The event count
        // of 3 shows that each of the three ways in was logged once.
        QCOMPARE(stage.nav->viewControllers().size(), 3);
        QCOMPARE(stage.events().count("MineEdit"), 3);
    }

    // Two kinds of failure: a well-formed envelope with a refusing code, and an HTML body that is
    // no envelope at all.
    void aFailedProfileLeavesTheHeader_data()
    {
        QTest::addColumn<LoopbackServer::Reply>("reply");
        QTest::newRow("refused") << LoopbackServer::envelope(7002, "失败");
        QTest::newRow("error page") << LoopbackServer::html("<div>500</div>");
        Q_UNUSED(QMetaType::fromType<LoopbackServer::Reply>());
    }

    void aFailedProfileLeavesTheHeader()
    {
        QFETCH(LoopbackServer::Reply, reply);
        Stage stage;
        Stage::signIn("42");
        stage.server->setReply(profilePath, reply);
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        QVERIFY(stage.waitFor(profilePath));
        Stage::drain();
        // These are the header's placeholder texts. A signed-in user whose profile fails keeps
        // them, and does not get the guest's invitation or an alert.
        QCOMPARE(centre.name()->title(), QStringLiteral("昵称"));
        QCOMPARE(centre.sign()->text(), QStringLiteral("一句话介绍自己"));
        QVERIFY(!stage.window->findChild<platform::AlertView *>());
    }

    // Covers the race between a slow profile reply and sign-out: the reply for user 42 must not
    // fill the header of a guest.
    void aProfileThatArrivesAfterSignOutIsDropped()
    {
        Stage stage;
        Stage::signIn("42");
        LoopbackServer::Reply held = LoopbackServer::envelope(7001, "成功", profile());
        // A held reply stays with the server until release(), so the test decides when the profile
        // arrives.
        held.hold = true;
        stage.server->setReply(profilePath, held);
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        QVERIFY(stage.waitFor(profilePath));
        // The first request already has its held reply. This one is for the second request, which
        // sign-out sends.
        stage.server->setReply(profilePath, LoopbackServer::envelope(7002, "没有这个用户"));

        QTest::mouseClick(centre.exit(), Qt::LeftButton);
        QList<platform::AlertView *> alerts
            = platform::AlertView::visibleAlerts(centre.screen->view());
        QCOMPARE(alerts.size(), 1);
        // Button 1 is the confirming one; signingOutAsksFirst checks the titles.
        alerts.first()->dismissWithClickedButtonIndex(1);
        QCOMPARE(Stage::userId(), QString("0"));
        // The held profile is let go only after the guest's request has reached the server, so it
        // arrives when the screen has already changed hands.
        QVERIFY(stage.waitFor(profilePath, 2));
        stage.server->release();
        Stage::drain();
        // Without this check the test could pass merely because the old profile was never sent.
        QCOMPARE(stage.server->heldCount(), 0);
        QCOMPARE(centre.name()->title(), QStringLiteral("点击登录"));
        QVERIFY(centre.exit()->isHidden());
        QVERIFY(centre.sign()->isHidden());
    }

    void signingOutAsksFirst()
    {
        Stage stage;
        Stage::signIn("42");
        // Set by hand so that both outcomes can be told apart: cancelling must leave the token,
        // confirming must empty it.
        PublicData::share().tokenid = "a1b2c3";
        stage.server->setReply(profilePath, LoopbackServer::envelope(7001, "成功", profile()));
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        QTRY_COMPARE(centre.name()->title(), QStringLiteral("夜猫子"));

        QTest::mouseClick(centre.exit(), Qt::LeftButton);
        // value(0) gives null for an empty list where first() would assert, so a missing alert
        // shows up as a failed check.
        platform::AlertView *alert
            = platform::AlertView::visibleAlerts(centre.screen->view()).value(0);
        QVERIFY(alert);
        QCOMPARE(alert->message(), QStringLiteral("您确定要退出Velmora吗"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("确定"));
        testsupport::saveScreen(stage.window.get(), "account_centre_sign_out_alert");
        QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton);
        QCOMPARE(Stage::userId(), QString("42"));
        QCOMPARE(PublicData::share().tokenid, QString("a1b2c3"));
        QVERIFY(!centre.exit()->isHidden());

        QTest::mouseClick(centre.exit(), Qt::LeftButton);
        alert = platform::AlertView::visibleAlerts(centre.screen->view()).value(0);
        QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
        // The checks follow the click with no waiting, so sign-out has to take effect at once and
        // not with the next server reply.
        QCOMPARE(Stage::userId(), QString("0"));
        QCOMPARE(PublicData::share().tokenid, QString());
        QCOMPARE(centre.name()->title(), QStringLiteral("点击登录"));
        QVERIFY(centre.exit()->isHidden());
        QVERIFY(centre.edit()->isHidden());
        QCOMPARE(stage.nav->topViewController(), centre.screen);
        // Sign-out tells the server nothing and keeps the picture address.
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::myHead),
                 QStringLiteral("http://127.0.0.1:9/head.png"));
    }

    // The limit is tested in bytes before rounding: 1048575 bytes are 1023.999 KB, which round to
    // 1024KB and not 1MB. The next row adds 1024 and 1047552 to exactly 1048576 and gives 1MB, so
    // the sum counts, not either part. 1572864 bytes are 1.5 MB and round up to 2MB.
    void theCacheRowAddsTheImageCacheAndTaviAmr_data()
    {
        QTest::addColumn<qint64>("images");
        QTest::addColumn<qint64>("clips");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << qint64(0) << QString("0KB");
        QTest::newRow("a byte short of 1 MB") << qint64(0) << qint64(1048575) << QString("1024KB");
        QTest::newRow("1 MB from both") << qint64(1024) << qint64(1047552) << QString("1MB");
        QTest::newRow("1.5 MB") << qint64(524288) << qint64(1048576) << QString("2MB");
    }

    void theCacheRowAddsTheImageCacheAndTaviAmr()
    {
        QFETCH(qint64, images);
        QFETCH(qint64, clips);
        QFETCH(QString, text);
        Stage stage;
        // ImageLoader::shared() is one object for the whole run, so its folder is emptied before
        // the test for an exact sum and again at the end for the tests after it.
        ImageLoader::shared().clearDisk();
        if (images)
            writeFile(ImageLoader::shared().diskFolder() + "/cached", images);
        if (clips)
            writeFile(taviAmr() + "/clip.amr", clips);
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        QVERIFY(centre.cacheText());
        // Read straight after showing, so the size has to be worked out by then.
        QCOMPARE(centre.cacheText()->text(), text);
        QVERIFY(centre.clearIcon()->isHidden());
        ImageLoader::shared().clearDisk();
    }

    void clearingEmptiesTheCachesOnly()
    {
        Stage stage;
        ImageLoader::shared().clearDisk();
        writeFile(ImageLoader::shared().diskFolder() + "/cached", 4000);
        writeFile(taviAmr() + "/clip.amr", 300000);
        writeFile(taviAmr() + "/heads/0.png", 2000);
        // A file beside TaviAmr in the same documents folder. It shows that clearing stays inside
        // the cache folders.
        const QString keep = platform::Paths::documents() + "/keep.txt";
        writeFile(keep, 10);
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        // Folders count with the size the file system gives them.
        const qint64 total = 4000 + 300000 + 2000 + QFileInfo(taviAmr() + "/heads").size();
        QCOMPARE(centre.cacheText()->text(), QString::number(qRound(total / 1024.0)) + "KB");
        testsupport::saveScreen(stage.window.get(), "account_centre_cache");

        centre.tapRow(2);
        QCOMPARE(stage.events().count("MineClean"), 1);
        QVERIFY(!centre.clearIcon()->isHidden());
        QVERIFY(centre.cacheText()->isHidden());
        // Stops 10 ms before the end of the spin: nothing may be deleted while the icon still
        // turns.
        platform::Clock::instance().advance(V5CenterViewController::clearSpinMs - 10);
        QVERIFY(centre.screen->isClearing());
        QVERIFY(QFile::exists(taviAmr() + "/clip.amr"));

        // The last 10 ms end the spin, and its end starts the removal. isClearing() therefore
        // speaks of the spin and not of the files.
        platform::Clock::instance().advance(10);
        QVERIFY(!centre.screen->isClearing());
        // The files go on a worker; the row waits for it.
        QVERIFY(!centre.clearIcon()->isHidden());
        finishClearing();
        // TaviAmr itself must survive empty, with its heads subfolder gone too. For the image
        // cache just files are checked, so folders may remain there.
        QVERIFY(QFileInfo(taviAmr()).isDir());
        QVERIFY(QDir(taviAmr()).isEmpty());
        QVERIFY(QDir(ImageLoader::shared().diskFolder()).isEmpty(QDir::Files));
        QVERIFY(QFile::exists(keep));
        QCOMPARE(centre.cacheText()->text(), QString("0KB"));
        QVERIFY(!centre.cacheText()->isHidden());
        QVERIFY(centre.clearIcon()->isHidden());
    }

    void aSecondTapClearsAtOnceAndSpinsAgain()
    {
        Stage stage;
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        centre.tapRow(2);
        platform::Clock::instance().advance(1000);
        // Written between the two taps, so its removal can only come from the second tap.
        writeFile(taviAmr() + "/late.amr", 5000);
        centre.tapRow(2);
        // The icon is shown and the size hidden first; then the replaced spin ends and
        // clears, which hides the icon and shows the size again while the new spin turns.
        finishClearing();
        QVERIFY(!QFile::exists(taviAmr() + "/late.amr"));
        QVERIFY(centre.screen->isClearing());
        QVERIFY(centre.clearIcon()->isHidden());
        QVERIFY(!centre.cacheText()->isHidden());
        QCOMPARE(centre.cacheText()->text(), QString("0KB"));
        // A second marker file, written after the first clearing, proves that the new spin clears
        // again.
        writeFile(taviAmr() + "/later.amr", 5000);
        // The clock has not moved since the second tap, so one full spin length is what ends the
        // new spin.
        platform::Clock::instance().advance(V5CenterViewController::clearSpinMs);
        // The new spin clears once more when it ends.
        finishClearing();
        QVERIFY(!centre.screen->isClearing());
        QVERIFY(!QFile::exists(taviAmr() + "/later.amr"));
        QVERIFY(centre.clearIcon()->isHidden());
        // The event is logged per tap.
        QCOMPARE(stage.events().count("MineClean"), 2);
    }

    // Row 2 is left out because it opens no screen. An empty event means that nothing may be
    // logged: a guest sent to sign-in does not count as having opened collections or feedback,
    // while the about row works the same for both.
    void rowsFollowTheSignedInState_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("event");
        QTest::newRow("guest, collections") << "0" << 0 << "V3LoginViewController"
                                            << "";
        QTest::newRow("guest, feedback") << "0" << 1 << "V3LoginViewController"
                                         << "";
        QTest::newRow("guest, about") << "0" << 3 << "V5AboutViewController"
                                      << "MineAbout";
        QTest::newRow("user, about") << "42" << 3 << "V5AboutViewController"
                                     << "MineAbout";
        QTest::newRow("user, collections") << "42" << 0 << "V5CollectViewController"
                                           << "MineCollect";
        QTest::newRow("user, feedback") << "42" << 1 << "V5AdviceViewController"
                                        << "MineAdvice";
    }

    void rowsFollowTheSignedInState()
    {
        QFETCH(QString, user);
        QFETCH(int, row);
        QFETCH(QString, top);
        QFETCH(QString, event);
        Stage stage;
        // Signing in as "0" gives the guest state, the same id that sign-out leaves behind.
        Stage::signIn(user);
        Centre centre {new V5CenterViewController};
        stage.show(new Opener, {centre.screen});
        centre.tapRow(row);
        Stage::settle();
        QCOMPARE(QString::fromLatin1(stage.nav->topViewController()->metaObject()->className()),
                 top);
        // Other events may be logged on the way, so the list is cut down to names containing
        // "Mine" and must then match exactly, which also catches an event logged twice.
        const QStringList mine = stage.events().filter("Mine");
        QCOMPARE(mine, event.isEmpty() ? QStringList() : QStringList {event});
    }
};

// The moc file has to be included below because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TestUserCentre)
#include "tst_usercentre.moc"
