/*
 * Shows the V3CenterViewController screen in a staged window against a loopback server and checks
 * its layout, the requests it sends and the screens, alerts and toasts that follow. A test makes a
 * Stage, signs in if it needs an account, sets the replies in MineServer and then shows the
 * screen, whose first act on the wire is a profile request. Mine finds controls by object name and
 * clicks them; the request log of the Stage and the toast helpers supply the evidence. PublicData,
 * the documents folder and the image cache are shared between tests, so tests reset what they rely
 * on.
 */
#include "../content/TabbarFixture.h"

#include "QueueIdle.h"
#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/ObjectStore.h"
#include "common/QDVFiles.h"
#include "platform/core/Paths.h"
#include "platform/core/PendingWork.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/CacheClearing.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/community/V2SelectViewController.h"
#include "tabbar/community/V3AboutViewController.h"
#include "tabbar/community/V3ActiveViewController.h"
#include "tabbar/community/V3CenterViewController.h"
#include "tabbar/community/V3CollectionViewController.h"
#include "tabbar/community/V3CommentViewController.h"
#include "tabbar/content/V3BigVViewController.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/content/V3VideoViewController.h"
#include "tabbar/live/V3DownloadViewController.h"
#include "usercentre/V3LoginViewController.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

using namespace tabtest;

namespace {

// Both paths are compared whole with the request path in MineServer, and also serve as keys into
// the request log, so they carry no leading slash.
const QString kProfile = QStringLiteral("PersonalInformation/Information");
const QString kEdit = QStringLiteral("PersonalInformationModification/Edit");

// is_v is a QVariant because the type matters as much as the value: the badge test passes text, a
// number and a null. The default nickname has three characters, which the nickname test uses as
// its measure of a short field.
QVariantMap profile(const QVariant &isV, const QString &nickname = QStringLiteral("夜猫子"))
{
    return {{"headportrait", QString()}, {"nickname", nickname}, {"is_v", isV}};
}

// Profile and edit replies the test sets; the tab bar's own calls fail quietly.
struct MineServer
{
    // By default the user is no featured host, so a test that wants the badge has to replace this
    // reply.
    LoopbackServer::Reply profileReply = LoopbackServer::envelope(7001, {}, profile("0"));
    LoopbackServer::Reply editReply = LoopbackServer::envelope(2603, "修改成功", QVariantMap {});

    // The handler keeps `this` and reads the two replies when a request arrives, so a reply
    // changed after this call still takes effect. The object must therefore stay alive and in
    // place while requests can come in.
    void install(Stage &stage)
    {
        stage.server->setHandler([this](const wire::WireRequest &r) {
            if (r.path == kProfile)
                return profileReply;
            if (r.path == kEdit)
                return editReply;
            // A request for another path still gets an answer, so it does not stay open and hold
            // up the waits for idle.
            return LoopbackServer::envelope(0, "unknown");
        });
    }
};

// A light handle on the screen under test. It holds a plain pointer and deletes nothing, so once
// the window drops the screen, as on sign-out, the handle must no longer be used.
struct Mine
{
    V3CenterViewController *screen = nullptr;

    // The search goes down through the screen's view and gives null when no child has both the
    // name and the type T. Items of the navigation bar lie outside that view and need their own
    // lookup.
    template<class T> T *find(const char *name) const
    {
        return screen->view()->findChild<T *>(QLatin1String(name));
    }
    platform::Button *button(const char *name) const { return find<platform::Button>(name); }
    QLineEdit *field() const { return find<QLineEdit>("username"); }
    platform::View *settings() const { return find<platform::View>("settingView"); }
    platform::NavigationController *nav() const { return screen->navigationController(); }

    // Clicks the middle of the button and then lets the event loop run, so a push or a
    // presentation has taken place on return. A missing button is recorded as a failure, but
    // QVERIFY2 leaves just this helper and the calling test goes on.
    void tap(const char *name) const
    {
        platform::Button *b = button(name);
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        Stage::settle(1000);
    }
};

// The handler goes in before the screen is shown, because showing it sends the profile request. On
// return that request has been answered, so a test that needs a reply still under way, or another
// screen size, does these steps itself.
Mine showMine(Stage &stage, MineServer &server)
{
    server.install(stage);
    Mine mine {new V3CenterViewController};
    stage.show(mine.screen);
    Stage::waitIdle();
    return mine;
}

// Equal texts are kept, one entry for one HUD, so a test can tell one failure toast from two.
QStringList toastsOn(QWidget *view)
{
    QStringList out;
    for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(view))
        out << hud->labelText();
    return out;
}

// Expects exactly one open alert and leaves it unanswered otherwise. In both alerts of this screen
// index 0 cancels and index 1 confirms.
void answerAlert(QWidget *view, int index)
{
    const QList<platform::AlertView *> alerts = platform::AlertView::visibleAlerts(view);
    QCOMPARE(alerts.size(), 1);
    alerts.first()->dismissWithClickedButtonIndex(index);
}

// The head picture is written on a worker; the screen counts as busy until it was written
// and its upload has answered.
void waitForWrites(QObject *screen)
{
    // QTRY_COMPARE keeps the event loop turning while it polls, which the worker's result needs in
    // order to come back to the screen.
    QTRY_COMPARE(platform::PendingWork::instance().count(screen), 0);
}

// Creates the missing parent folders first, so a path such as "temp42.png/inside" makes a folder
// named temp42.png. An existing file is cut to the new content, and closing happens when the QFile
// goes out of scope.
void writeFile(const QString &path, int bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// One flat colour at a known size: after the lossy JPEG step the test can still compare 200 x 200,
// while single pixels might differ.
QImage picture()
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(QColor("#3366cc"));
    return image;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, which then runs once for one row.
class TestMineTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test row. The flag belongs to a process-wide object, so a host profile in
    // one test would otherwise still be set in the next.
    void init() { PublicData::share().is_v = false; }

    void aGuestSendsEmptyIdsAndIsSentToSignIn_data()
    {
        // The control's object name is also the row name, so a failing row points straight at its
        // button.
        QTest::addColumn<QString>("control");
        for (const char *name : {"editBtn", "packageBtn", "vBtn", "activeBtn", "videoBtn",
                                 "commentBtn", "collectionBtn"})
            QTest::newRow(name) << QString(name);
    }
    void aGuestSendsEmptyIdsAndIsSentToSignIn()
    {
        QFETCH(QString, control);
        Stage stage;
        MineServer server;
        Mine mine = showMine(stage, server);
        const QList<wire::WireRequest> sent = stage.requestsOf(kProfile);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().arg("user_id"), QString());
        QCOMPARE(sent.first().arg("current_id"), QString());
        // Looks for the key itself: a guest's id goes out as an empty value and is not left out of
        // the request.
        QVERIFY(sent.first().hasArg("user_id"));

        mine.tap(control.toLatin1().constData());
        // Two controllers are the tab's own screen and the sign-in page above it; a third would
        // mean the tap had pushed twice.
        QCOMPARE(mine.nav()->viewControllers().size(), 2);
        QVERIFY(qobject_cast<V3LoginViewController *>(mine.nav()->topViewController()));
        // With an account vBtn presents a screen and editBtn opens the name field. Neither may
        // happen for a guest, even beneath the sign-in page.
        QVERIFY(!mine.screen->presentedViewController());
        QVERIFY(!mine.field()->isEnabled());
        if (control == "activeBtn")
            testsupport::saveScreen(stage.window.get(), "minetab_guest_signin");
    }

    // The figures of the rows, the wallet group and the settings panel, on the 320-point
    // design and scaled by the width on a wider phone.
    void theTabAtItsPlaces_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("320x568") << QSize(320, 568);
        QTest::newRow("375x667") << QSize(375, 667);
    }
    void theTabAtItsPlaces()
    {
        QFETCH(QSize, screen);
        Stage stage;
        MineServer server;
        // These are the steps of showMine written out, because the screen size has to be passed to
        // show().
        server.install(stage);
        Mine mine {new V3CenterViewController};
        stage.show(mine.screen, screen);
        Stage::waitIdle();
        // The design is 320 points wide, so k is 1 on the first row and 1.171875 on the second.
        // There at(125, 220, 70, 15) becomes 146, 258, 82, 18. The heights use k as well, so the
        // taller screen does not stretch the layout.
        const qreal k = screen.width() / 320.0;
        auto at = [k](qreal x, qreal y, qreal w, qreal h) {
            return QRect(qRound(x * k), qRound(y * k), qRound(w * k), qRound(h * k));
        };
        auto *scroll = mine.find<platform::ScrollView>("scrollV");
        // The scroll view keeps the frame of the view as it was built: the screen's bounds.
        QCOMPARE(scroll->geometry(), QRect(QPoint(0, 0), screen));
        // The content height is not rounded, unlike the frames: 500 units are 585.9375 on the
        // 375-point screen.
        QCOMPARE(scroll->contentSize().height(), 500 * k);

        // What is expected of one titled button. The font is given in design units, not in the
        // points the button ends up with.
        struct Text
        {
            const char *name;
            QString title;
            QRect frame;
            QColor colour;
            int font;
        };
        const QColor grey("#333333");
        const Text texts[] = {
            {"activeBtn", QStringLiteral("我的活动"), at(125, 220, 70, 15), grey, 16},
            {"videoBtn", QStringLiteral("我的预约"), at(125, 273, 70, 15), grey, 16},
            {"commentBtn", QStringLiteral("我的评论"), at(125, 326, 70, 15), grey, 16},
            {"collectionBtn", QStringLiteral("我的收藏"), at(125, 379, 70, 15), grey, 16},
            {"setBtn", QStringLiteral("我的设置"), at(125, 432, 70, 15), grey, 16},
            {"packageBtn", QStringLiteral("我的羊毛"), at(70, 142, 70, 20), Qt::white, 14},
            {"vBtn", QStringLiteral("申请大V"), at(220, 142, 70, 20), Qt::white, 14},
            {"cleanBtn", QStringLiteral("清除缓存"), at(90, 70, 65, 15), Qt::white, 16},
            {"aboutBtn", QStringLiteral("关于Velmora"), at(90, 127, 65, 15), Qt::white, 16},
            {"exitBtn", QStringLiteral("退出登录"), at(90, 184, 65, 15), Qt::white, 16},
        };
        // The font size is passed through systemFont before the comparison, so the expected and
        // the real value have undergone the same conversion.
        for (const Text &text : texts) {
            platform::Button *button = mine.button(text.name);
            QVERIFY2(button, text.name);
            QCOMPARE(button->geometry(), text.frame);
            QCOMPARE(button->title(), text.title);
            QCOMPARE(button->titleColor(), text.colour);
            QCOMPARE(button->titleFont().pointSizeF(),
                     platform::ViewHelpers::systemFont(text.font).pointSizeF());
        }

        // geometry() is relative to the parent widget. The host badge ends at the same right edge
        // as the head picture: 175 + 18 and 127 + 66 are both 193. The line at 159.5 rounds up to
        // 160 at scale 1 and to 187 on the wider screen.
        const QList<std::pair<const char *, QRect>> frames {
            {"V3sheep", at(45, 140, 22, 22)}, {"groupLine", at(159.5, 140, 1, 25)},
            {"V3bigV", at(195, 140, 22, 22)}, {"settingView", at(50, 80, 217, 341)},
            {"V3Sclean", at(60, 70, 18, 16)}, {"V3Sabout", at(60, 127, 16, 16)},
            {"V3Sexit", at(60, 184, 16, 16)}, {"closeBtn", at(98, 276, 21, 21)},
            {"headImg", at(127, 18, 66, 66)}, {"bigV", at(175, 65, 18, 18)},
        };
        for (const auto &[name, frame] : frames) {
            QWidget *part = mine.find<QWidget>(name);
            QVERIFY2(part, name);
            QCOMPARE(part->geometry(), frame);
        }
        // The wallet group lies on the header picture; the panel over everything, hidden.
        QVERIFY(mine.settings()->isHidden());
        // The expected colour is built from fractions because QColor keeps more than eight bits
        // per channel, and a colour made from rounded bytes could compare unequal.
        auto *line = mine.find<platform::View>("groupLine");
        QCOMPARE(line->backgroundColor(), QColor::fromRgbF(0.73, 0.67, 0.60));
        // The backdrop starts at the panel's own origin and has exactly its rounded size, so no
        // strip of the panel is left uncovered by it.
        auto *backdrop = mine.find<QWidget>("settingBackdrop");
        QCOMPARE(backdrop->geometry(), QRect(QPoint(), at(50, 80, 217, 341).size()));
        QCOMPARE(platform::ViewHelpers::alpha(backdrop), 0.9);
        // Qt paints sibling widgets in the order of the child list, so being the last child is
        // what puts the panel above the rest. A view added after it would cover it.
        QCOMPARE(scroll->contentView()->children().last(), mine.settings());
        mine.tap("setBtn");
        QVERIFY(!mine.settings()->isHidden());
        testsupport::saveScreen(
            stage.window.get(),
            QStringLiteral("minetab_settings_%1x%2").arg(screen.width()).arg(screen.height()));
    }

    void aGuestTapOnThePictureSignsInToo()
    {
        Stage stage;
        MineServer server;
        Mine mine = showMine(stage, server);
        auto *head = mine.find<platform::ImageView>("headImg");
        // The picture is an ImageView, which Mine::tap cannot find because it looks for buttons.
        QTest::mouseClick(head, Qt::LeftButton, {}, head->rect().center());
        Stage::settle(1000);
        QVERIFY(qobject_cast<V3LoginViewController *>(mine.nav()->topViewController()));
        // A picture handed in for a guest is neither written nor sent.
        mine.nav()->popViewController(false);
        // The sign-in page from the tap was popped first. Otherwise it would still be on top, and
        // the check below would pass even if sendImg did nothing for a guest.
        mine.screen->sendImg(picture());
        Stage::settle(1000);
        QVERIFY(qobject_cast<V3LoginViewController *>(mine.nav()->topViewController()));
        // An upload started by mistake would need time to arrive, so the count of zero is taken
        // after the traffic has ended.
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kEdit), 0);
    }

    // The message button and the settings panel need no account.
    void messagesAndSettingsNeedNoAccount()
    {
        Stage stage;
        MineServer server;
        Mine mine = showMine(stage, server);
        QVERIFY(mine.settings()->isHidden());
        mine.tap("setBtn");
        QVERIFY(!mine.settings()->isHidden());
        testsupport::saveScreen(stage.window.get(), "minetab_settings");
        // The about button is a control of the panel, so the panel has to be opened before it can
        // be clicked.
        mine.tap("aboutBtn");
        QVERIFY(qobject_cast<V3AboutViewController *>(mine.nav()->topViewController()));
        mine.nav()->popViewController(false);
        Stage::settle(1000);
        // The panel stays open under the pushed page.
        QVERIFY(!mine.settings()->isHidden());
        mine.tap("closeBtn");
        QVERIFY(mine.settings()->isHidden());

        // This button sits in the navigation bar, not in the screen's view, so the lookup starts
        // from the bar.
        auto *mes = mine.nav()->navigationBar()->findChild<platform::Button *>("mesBtn");
        QVERIFY(mes);
        QTest::mouseClick(mes, Qt::LeftButton, {}, mes->rect().center());
        Stage::settle(1000);
        QVERIFY(qobject_cast<V3MessViewController *>(mine.nav()->topViewController()));
    }

    void signedInControlsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("screen");
        QTest::newRow("activities") << "activeBtn"
                                    << "V3ActiveViewController";
        QTest::newRow("reservations") << "videoBtn"
                                      << "V3VideoViewController";
        QTest::newRow("comments") << "commentBtn"
                                  << "V3CommentViewController";
        QTest::newRow("collections") << "collectionBtn"
                                     << "V3CollectionViewController";
        // The empty control name tells the test to call goMes() itself instead of clicking a
        // button.
        QTest::newRow("messages") << ""
                                  << "V3MessViewController";
    }
    void signedInControlsOpenTheirScreens()
    {
        QFETCH(QString, control);
        QFETCH(QString, screen);
        Stage stage;
        // Signing in comes before the screen is shown, because the id is read for the first
        // profile request.
        Stage::signIn("42");
        MineServer server;
        Mine mine = showMine(stage, server);
        if (control.isEmpty())
            mine.screen->goMes();
        else
            mine.tap(control.toLatin1().constData());
        Stage::settle(1000);
        QCOMPARE(mine.nav()->viewControllers().size(), 2);
        // The class comes from the data row as text, so it is compared by its meta-object name.
        // This demands the exact class, where qobject_cast would accept a subclass too.
        QCOMPARE(QString(mine.nav()->topViewController()->metaObject()->className()), screen);
        // Requests the pushed page may have started are allowed to finish before the stage is torn
        // down.
        Stage::waitIdle();
    }

    void theHostButtonPresentsTheApplicationAndDownloadsArePushed()
    {
        Stage stage;
        Stage::signIn("42");
        MineServer server;
        Mine mine = showMine(stage, server);
        mine.tap("vBtn");
        QVERIFY(qobject_cast<V3BigVViewController *>(mine.screen->presentedViewController()));
        // The application is presented over the screen, so the navigation stack still holds just
        // the tab's own page.
        QCOMPARE(mine.nav()->viewControllers().size(), 1);
        // The presented screen is closed first, so the download page is pushed with nothing lying
        // over the navigation.
        mine.screen->dismissViewController(false);
        Stage::settle(1000);
        mine.screen->goDownload();
        Stage::settle(1000);
        QVERIFY(qobject_cast<V3DownloadViewController *>(mine.nav()->topViewController()));
        Stage::waitIdle();
    }

    void thePictureOpensThePickerInANavigationOfItsOwn()
    {
        Stage stage;
        Stage::signIn("42");
        MineServer server;
        Mine mine = showMine(stage, server);
        auto *head = mine.find<platform::ImageView>("headImg");
        QTest::mouseClick(head, Qt::LeftButton, {}, head->rect().center());
        Stage::settle(1000);
        // Here the presenter is the navigation controller, while the host application is presented
        // by the screen itself. The picker is the top page of a second navigation controller.
        auto *presented
            = qobject_cast<platform::NavigationController *>(mine.nav()->presentedViewController());
        QVERIFY(presented);
        auto *picker = qobject_cast<V2SelectViewController *>(presented->topViewController());
        QVERIFY(picker);
        // The cast to SelDelegate brings both sides to one pointer type. With several base classes
        // the address of that part can differ from the address of the screen object.
        QCOMPARE(picker->delegate(), static_cast<SelDelegate *>(mine.screen));
        QCOMPARE(mine.nav()->viewControllers().size(), 1);
        mine.nav()->dismissViewController(false);
        Stage::waitIdle();
    }

    // Only the text "1" makes a featured host.
    void theBadgeFollowsIsV_data()
    {
        QTest::addColumn<QVariant>("isV");
        QTest::addColumn<bool>("host");
        QTest::newRow("text 1") << QVariant("1") << true;
        QTest::newRow("text 0") << QVariant("0") << false;
        // A number 1 would turn into the text "1" if it were converted, so this row fails as soon
        // as the type is no longer checked.
        QTest::newRow("number 1") << QVariant(1) << false;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
        // An invalid QVariant stands for a missing key: the test removes is_v from the profile,
        // whereas the null row sends the key with a null value.
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("text 11") << QVariant("11") << false;
    }
    void theBadgeFollowsIsV()
    {
        QFETCH(QVariant, isV);
        QFETCH(bool, host);
        Stage stage;
        Stage::signIn("42");
        MineServer server;
        QVariantMap info = profile(isV);
        if (!isV.isValid())
            info.remove("is_v");
        server.profileReply = LoopbackServer::envelope(7001, {}, info);
        // Starts the shared flag at the opposite of the expected value. A non-host row begins with
        // true, so it passes just when the screen really writes false and does not merely leave
        // the flag alone.
        PublicData::share().is_v = !host;
        Mine mine = showMine(stage, server);
        const QList<wire::WireRequest> sent = stage.requestsOf(kProfile);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().arg("user_id"), QString("42"));
        QCOMPARE(sent.first().arg("current_id"), QString("42"));
        QCOMPARE(mine.field()->text(), QString("夜猫子"));
        QCOMPARE(PublicData::share().is_v, host);
        // The badge, the shared flag and the title of vBtn come from the same reply and have to
        // change together.
        QCOMPARE(mine.find<platform::ImageView>("bigV")->isHidden(), !host);
        QCOMPARE(mine.button("vBtn")->title(), host ? QString("我是大V") : QString("申请大V"));
        if (host)
            testsupport::saveScreen(stage.window.get(), "minetab_host");
    }

    // A reply that comes after the user changed is not shown: not his profile.
    void aProfileReplyForAnotherUserIsDropped()
    {
        Stage stage;
        Stage::signIn("42");
        MineServer server;
        server.profileReply = LoopbackServer::envelope(7001, {}, profile("1", "旧用户"));
        // A held reply is kept back by the server until release(). showMine cannot be used here,
        // since it waits for the very traffic that is being held.
        server.profileReply.hold = true;
        server.install(stage);
        Mine mine {new V3CenterViewController};
        stage.show(mine.screen);
        // The request has to reach the server while user 42 is still signed in; changing the user
        // earlier would test a guest's request instead.
        QTRY_COMPARE(stage.server->heldCount(), 1);
        // "0" is the id that sign-out stores, so from here on the screen belongs to a guest.
        Stage::signIn("0");
        stage.server->release();
        Stage::waitIdle();
        // The held reply carries a name and is_v "1", so using any part of it would show in one of
        // these checks.
        QCOMPARE(mine.field()->text(), QString());
        QVERIFY(!PublicData::share().is_v);
        QVERIFY(mine.find<platform::ImageView>("bigV")->isHidden());
        QVERIFY(mine.screen->headStr().isEmpty());
    }

    void aProfileFailureChangesNothing()
    {
        Stage stage;
        Stage::signIn("42");
        MineServer server;
        // A page of HTML where an envelope is expected makes the reply unreadable. The screen then
        // keeps its first state and shows no toast, unlike a refused edit.
        server.profileReply = LoopbackServer::html("<div>oops</div>");
        Mine mine = showMine(stage, server);
        QCOMPARE(mine.field()->text(), QString());
        QVERIFY(toastsOn(mine.screen->view()).isEmpty());
        QCOMPARE(mine.button("vBtn")->title(), QString("申请大V"));
    }

    // The name goes out as typed, however long; the field follows its text and the pencil
    // stays 8 units to its right.
    void theNicknameIsSentAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << QString("新名字");
        QTest::newRow("empty") << QString();
        QTest::newRow("100,000 characters") << QString(100000, QChar(0x732B));
    }
    void theNicknameIsSentAsTyped()
    {
        QFETCH(QString, name);
        Stage stage;
        Stage::signIn("42");
        MineServer server;
        server.editReply = LoopbackServer::envelope(2603, "修改成功", QVariantMap {{"is_v", "1"}});
        Mine mine = showMine(stage, server);
        QLineEdit *field = mine.field();
        QVERIFY(!field->isEnabled());
        // Measured with the three-character nickname from the profile, as the width to compare a
        // longer name with.
        const int shortWidth = field->width();
        mine.tap("editBtn");
        QVERIFY(field->isEnabled());
        field->setText(name);
        // Gives pending layout work a chance to run before the positions are read.
        QCoreApplication::processEvents();
        platform::Button *pencil = mine.button("editBtn");
        // x() + width() is the first pixel past the field, while QRect::right() is one less. The
        // sum therefore gives the real gap of 8 scaled units.
        QCOMPARE(pencil->x() - (field->x() + field->width()), qRound(platform::Screen::w(8)));
        QCOMPARE(pencil->geometry().center().y(), field->geometry().center().y());
        // The field has to stop growing at some point, or 100,000 characters would push the pencil
        // off the screen.
        QVERIFY(pencil->geometry().right() < mine.screen->view()->width());
        // Of the three rows just the 100,000-character name is longer than the nickname that gave
        // shortWidth.
        if (name.size() > 3)
            QVERIFY(field->width() > shortWidth);

        QTest::keyClick(field, Qt::Key_Return);
        Stage::waitIdle();
        const QList<wire::WireRequest> edits = stage.requestsOf(kEdit);
        // One Return gives one request, for the empty name too: the screen does not hold it back
        // or replace it.
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().arg("nickname"), name);
        QCOMPARE(edits.first().arg("user_id"), QString("42"));
        QCOMPARE(edits.first().arg("type"), QString("nickname"));
        QVERIFY(edits.first().files.isEmpty());
        // Success asks for the profile again and takes the flag of the reply.
        QCOMPARE(stage.requestsTo(kProfile), 2);
        // Sending ends the typing but not the edit mode: the field loses the focus and stays
        // enabled.
        QVERIFY(field->isEnabled());
        QVERIFY(!field->hasFocus());
        if (name.size() == 3)
            testsupport::saveScreen(stage.window.get(), "minetab_signed_in");
    }

    void aTouchOutsideClosesTheFieldAndAFailureToasts()
    {
        Stage stage;
        Stage::signIn("42");
        MineServer server;
        server.editReply = LoopbackServer::envelope(2601, "昵称不合适");
        Mine mine = showMine(stage, server);
        mine.tap("editBtn");
        mine.field()->setText("新");
        QTest::keyClick(mine.field(), Qt::Key_Return);
        Stage::waitIdle();
        QCOMPARE(toastsOn(mine.screen->view()), QStringList {"昵称不合适"});
        // The single profile request is the one made on showing. A refused edit does not load the
        // profile again, which would overwrite the text the user typed.
        QCOMPARE(stage.requestsTo(kProfile), 1);
        QCOMPARE(mine.field()->text(), QString("新"));

        auto *scroll = mine.find<QWidget>("scrollV");
        // The click lands ten pixels from the left and bottom edges of the scroll view, away from
        // the name field.
        QTest::mouseClick(scroll, Qt::LeftButton, {}, QPoint(10, scroll->height() - 10));
        QVERIFY(!mine.field()->isEnabled());
        // Closing the field by a touch sends nothing: the one edit is still that of the Return
        // key.
        QCOMPARE(stage.requestsTo(kEdit), 1);
    }

    // JPEG bytes under "temp<id>.png" go out as the multipart file `file`; an id cannot move
    // the file out of "TaviAmr".
    void thePictureGoesOutAsJpeg_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "42"
                               << "temp42.png";
        // The two dots and the slash each turn into an underscore, so "../x" gives "temp" + "___x"
        // + ".png". The clean-up is for the file name alone; the request still carries the id as
        // it is.
        QTest::newRow("climbing") << "../x"
                                  << "temp___x.png";
    }
    void thePictureGoesOutAsJpeg()
    {
        QFETCH(QString, uid);
        QFETCH(QString, fileName);
        Stage stage;
        Stage::signIn(uid);
        MineServer server;
        server.editReply = LoopbackServer::envelope(2606, "修改成功", QVariantMap {{"is_v", "0"}});
        Mine mine = showMine(stage, server);
        mine.screen->sendImg(picture());
        // The first wait covers the writing and the upload, the second the profile request that a
        // successful upload sets off.
        waitForWrites(mine.screen);
        Stage::waitIdle();
        const QString expected = platform::Paths::documents() + "/TaviAmr/" + fileName;
        QCOMPARE(mine.screen->imgPath(), expected);
        QVERIFY(QFileInfo(expected).isFile());
        const QList<wire::WireRequest> edits = stage.requestsOf(kEdit);
        QCOMPARE(edits.size(), 1);
        const wire::WireRequest &sent = edits.first();
        QCOMPARE(sent.arg("type"), QString("headportrait"));
        // A picture edit uses the same call as a name edit. The type tells them apart, and the
        // nickname goes out empty.
        QCOMPARE(sent.arg("nickname"), QString());
        QCOMPARE(sent.arg("user_id"), uid);
        const wire::WireRequest::FilePart *file = sent.file("file");
        QVERIFY(file);
        // FF D8 FF are the opening bytes of a JPEG stream, so this checks the encoding and not the
        // ending of the name.
        QVERIFY(file->content.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(QImage::fromData(file->content).size(), QSize(200, 200));
        QFile onDisk(expected);
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        // The file stays on disk after the upload, and its bytes are the ones that were sent.
        QCOMPARE(onDisk.readAll(), file->content);
        QCOMPARE(stage.requestsTo(kProfile), 2);
    }

    // A picture that cannot be written is not sent, nor is the file an earlier pick left.
    void aFailedWriteSendsNothing()
    {
        Stage stage;
        Stage::signIn("42");
        MineServer server;
        Mine mine = showMine(stage, server);
        // The first pick succeeds on purpose: it leaves a file and a stored path that a later
        // failed pick might wrongly send again.
        mine.screen->sendImg(picture());
        waitForWrites(mine.screen);
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kEdit), 1);
        const QString path = platform::Paths::documents() + "/TaviAmr/temp42.png";
        QCOMPARE(mine.screen->imgPath(), path);

        // A folder where the file goes cannot be replaced by it.
        QVERIFY(QFile::remove(path));
        // The folder gets a file inside so that it cannot be removed as an empty directory to make
        // room for the picture.
        writeFile(path + "/inside", 10);
        mine.screen->sendImg(picture());
        // Nor can a null picture be written.
        mine.screen->sendImg(QImage());
        waitForWrites(mine.screen);
        QVERIFY(testsupport::waitForIdleQueue());
        // Still the one upload of the first pick. The count is taken after the queue is idle, so a
        // late request would be seen.
        QCOMPARE(stage.requestsTo(kEdit), 1);
        // Two failed picks give two toasts, one for the folder in the way and one for the null
        // picture.
        QCOMPARE(toastsOn(mine.screen->view()), QStringList({"头像保存失败", "头像保存失败"}));
    }

    void clearingEmptiesTaviAmrOnly_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("folder") << "folder";
        QTest::newRow("file") << "file";
        QTest::newRow("link outside") << "link";
        QTest::newRow("missing") << "missing";
    }
    void clearingEmptiesTaviAmrOnly()
    {
        QFETCH(QString, form);
        Stage stage;
        MineServer server;
        QTemporaryDir outside;
        const QString folder = platform::Paths::documents() + "/TaviAmr";
        // Removes what another row or test left under this path, since the "missing" row needs it
        // absent and the "file" and "link" rows need the name free.
        QDV::delFile(folder);
        writeFile(outside.path() + "/precious.txt", 10);
        if (form == "folder") {
            writeFile(folder + "/clip.amr", 3000);
            writeFile(folder + "/nested/deep/x.wav", 3000);
            // A link within the folder has to be removed as a link. Following it would delete
            // precious.txt in the outside directory.
            QVERIFY(QFile::link(outside.path(), folder + "/nested/out"));
        } else if (form == "file") {
            writeFile(folder, 50);
        } else if (form == "link") {
            // Here the folder's own name is a link to the outside directory, so clearing has to
            // replace it with a real folder instead of emptying its target.
            QVERIFY(QFile::link(outside.path(), folder));
        }
        writeFile(platform::Paths::documents() + "/keep.txt", 10);
        // Clearing also covers the image cache on disk, which lies apart from the folder, so this
        // file has to go as well.
        writeFile(ImageLoader::shared().diskFolder() + "/cached", 500);

        Mine mine = showMine(stage, server);
        QCOMPARE(mine.screen->folderPath(), folder);
        mine.tap("setBtn");
        mine.tap("cleanBtn");
        const QList<platform::AlertView *> alerts
            = platform::AlertView::visibleAlerts(mine.screen->view());
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first()->message(), QString("是否清空缓存"));
        // Cancelling comes first, while the files are still there to be lost.
        answerAlert(mine.screen->view(), 0);
        if (form == "folder")
            QVERIFY(QFile::exists(folder + "/clip.amr"));

        mine.tap("cleanBtn");
        answerAlert(mine.screen->view(), 1);
        // Waits for the worker's deletions. The toast comes through the event loop afterwards,
        // which is why it is polled for below.
        CacheClearing::waitForBackground();
        // This toast hangs on the scroll view, while the edit failures hang on the screen's view,
        // so the two need different lookups.
        auto *scroll = mine.find<QWidget>("scrollV");
        QTRY_COMPARE(toastsOn(scroll), QStringList {"清除成功"});
        const QFileInfo after(folder);
        QVERIFY(after.isDir());
        QVERIFY(!after.isSymLink());
        // Hidden and System are asked for explicitly because QDir would otherwise pass over dot
        // files and broken links, and a folder holding them would count as empty.
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot));
        QVERIFY(QFile::exists(outside.path() + "/precious.txt"));
        QVERIFY(QFile::exists(platform::Paths::documents() + "/keep.txt"));
        QVERIFY(QDir(ImageLoader::shared().diskFolder()).isEmpty(QDir::Files));
        QVERIFY(!mine.settings()->isHidden());
        if (form == "folder")
            testsupport::saveScreen(stage.window.get(), "minetab_cleared");
    }

    // The disk goes first and the pictures kept in memory after it; the toast says whether
    // the folder could be emptied (a store still open inside it keeps it from being reset).
    void clearingReportsWhatHappened_data()
    {
        QTest::addColumn<bool>("storeOpen");
        QTest::addColumn<QString>("toast");
        QTest::newRow("emptied") << false << "清除成功";
        QTest::newRow("store open inside") << true << "清除失败";
    }
    void clearingReportsWhatHappened()
    {
        QFETCH(bool, storeOpen);
        QFETCH(QString, toast);
        Stage stage;
        MineServer server;
        const QString folder = CacheClearing::folderPath();
        // Starts from an absent folder, so clip.amr and perhaps the store are the whole content
        // when clearing begins.
        QDV::delFile(folder);
        writeFile(folder + "/clip.amr", 3000);
        std::unique_ptr<ObjectStore> store;
        if (storeOpen) {
            store = std::make_unique<ObjectStore>(folder + "/held.db");
            // Writing a row proves that the store works and is open before the clearing starts.
            QVERIFY(store->insertRow({"T", "id", {"id"}}, {{"id", "1"}}));
        }
        // A picture on disk and, once read, in memory.
        const QString url = "http://127.0.0.1:9/kept.png";
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QDir().mkpath(ImageLoader::shared().diskFolder());
        // The cache file is named after the MD5 of the URL in hex, so the loader finds this copy
        // on disk and needs no server for it.
        QVERIFY(picture.save(
            ImageLoader::shared().diskFolder() + '/'
                + QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex(),
            "PNG"));
        bool read = false;
        QObject reader;
        ImageLoader::shared().load(url, {}, &reader,
                                   [&](const QImage &image) { read = !image.isNull(); });
        // The load is waited for here because the picture counts as kept in memory after it has
        // been read.
        QTRY_VERIFY(read);
        // Makes sure there is something to clear; without it the later check for zero bytes would
        // prove nothing.
        QVERIFY(ImageLoader::shared().memorySizeInBytes() > 0);

        Mine mine = showMine(stage, server);
        mine.tap("setBtn");
        mine.tap("cleanBtn");
        answerAlert(mine.screen->view(), 1);
        // Memory is still as it was while the files go.
        QVERIFY(ImageLoader::shared().memorySizeInBytes() > 0);
        CacheClearing::waitForBackground();
        auto *scroll = mine.find<QWidget>("scrollV");
        QTRY_COMPARE(toastsOn(scroll), QStringList {toast});
        // The image cache is emptied in both rows: an open store in the folder changes the toast
        // but does not keep the pictures.
        QCOMPARE(ImageLoader::shared().memorySizeInBytes(), 0);
        QVERIFY(!ImageLoader::shared().isOnDisk(url));
        // held.db exists afterwards exactly when the store was open. In that row the next check
        // passes either way, so it makes no promise about clip.amr there.
        QCOMPARE(QFile::exists(folder + "/held.db"), storeOpen);
        QVERIFY(!QFile::exists(folder + "/clip.amr") || storeOpen);
        // The store is closed last, so it stays open through the clearing and the checks above.
        store.reset();
    }

    // Sign-out puts a new bar on its home tab at the window's root; the push token stays.
    void signOutMakesANewBarTheRoot()
    {
        Stage stage;
        Stage::signIn("42");
        PublicData::share().tokenid = "abc123";
        MineServer server;
        Mine mine = showMine(stage, server);
        platform::ViewController *oldRoot = stage.window->rootViewController();
        // QPointer turns null when its object is deleted, which lets the test prove that the old
        // bar and the old screen are really gone.
        QPointer<platform::ViewController> oldGuard(oldRoot);
        QPointer<V3CenterViewController> screen(mine.screen);
        mine.tap("setBtn");
        mine.tap("exitBtn");
        const QList<platform::AlertView *> alerts
            = platform::AlertView::visibleAlerts(mine.screen->view());
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first()->message(), QString("您确定要退出Velmora吗"));
        answerAlert(mine.screen->view(), 0);
        // Cancelling leaves both the root and the stored id untouched, so the sign-out below
        // starts from a signed-in state.
        QCOMPARE(stage.window->rootViewController(), oldRoot);
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid),
                 QString("42"));

        mine.tap("exitBtn");
        // The scroll view is looked up before the answer, because the confirmed sign-out takes the
        // old screen out of the window.
        QPointer<QWidget> scroll = mine.find<QWidget>("scrollV");
        answerAlert(mine.screen->view(), 1);
        // The toast goes on the old content, as the new bar takes the window.
        QVERIFY(scroll);
        QCOMPARE(toastsOn(scroll), QStringList {QStringLiteral("退出成功")});
        auto *bar = qobject_cast<TabbarViewController *>(stage.window->rootViewController());
        QVERIFY(bar);
        // The tap came from the mine tab, but the new bar opens on its first tab and does not
        // carry the selection over.
        QCOMPARE(bar->selectedIndex(), 0);
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid),
                 QString("0"));
        QCOMPARE(PublicData::share().tokenid, QString("abc123"));
        QCOMPARE(stage.window->backgroundColor(), QColor(Qt::white));
        Stage::waitIdle();
        // Objects passed to deleteLater() are freed when their DeferredDelete event is handled.
        // processEvents() alone may leave such events waiting, so they are sent here by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!oldGuard);
        // The old screen goes together with the old bar, so nothing of the signed-in user's page
        // lives on behind the new root.
        QVERIFY(!screen);

        // The new mine tab shows the guest.
        QTest::mouseClick(bar->tabBar(), Qt::LeftButton, {}, bar->tabBar()->itemRect(2).center());
        Stage::waitIdle();
        // Index 2 is the mine tab, in the list of controllers as in the tab bar that was clicked.
        auto *mineAgain
            = qobject_cast<V3CenterViewController *>(bar->controllers().at(2)->topViewController());
        QVERIFY(mineAgain);
        const QList<wire::WireRequest> sent = stage.requestsOf(kProfile);
        // The stored id is "0", yet the request carries an empty one: the guest id is turned into
        // an empty value before it is sent.
        QCOMPARE(sent.last().arg("user_id"), QString());
        testsupport::saveScreen(stage.window.get(), "minetab_after_signout");
        // init() resets just is_v, so the token is cleared here to keep it from the tests of a
        // later run of this object.
        PublicData::share().tokenid.clear();
    }
};

// QTEST_MAIN supplies the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMineTab)
#include "tst_minetab.moc"
