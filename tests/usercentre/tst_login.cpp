/*
 * Drives the sign-in screen against a loopback server and checks the form's limits, the tips, the
 * stored user id and the token upload that follows a successful sign-in. Login bundles the stage
 * with the screen: a test sets replies and share services, calls open(), fills the fields and
 * taps. A good answer stores the id and sends the token, and the screen closes only when that
 * upload succeeds too. The last tests call the static helpers for cutting text and reading ids
 * directly. Tips run on platform::Clock, so the tests move time by hand.
 */
#include "../feed/FeedFixture.h"
#include "QueueIdle.h"

#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"

#include <QLineEdit>

using namespace feedtest;
using platform::Screen;

namespace {

const QString kLogin = QStringLiteral("MobileLogin/Login");
const QString kToken = QStringLiteral("Token/Information");

struct Login
{
    Stage stage;
    // Set by open() and null before it. The screen is deleted after it leaves the navigation
    // stack, so this pointer must not be used once the screen has closed.
    V3LoginViewController *login = nullptr;

    // Kept apart from construction so that a test can set replies and installed platforms before
    // the screen exists. The plain controller below gives the screen something to return to: a
    // stack of size 1 means it has closed.
    void open()
    {
        stage.show(new platform::ViewController);
        login = new V3LoginViewController;
        stage.nav->pushViewController(login, false);
        QCoreApplication::processEvents();
    }
    // Sends real key events at the cursor, so the field's limits apply and a second call adds to
    // what the first one typed.
    void type(QLineEdit *field, const QString &text) { QTest::keyClicks(field, text); }
    void fill(const QString &phone, const QString &password)
    {
        type(login->TFphone, phone);
        type(login->TFPW, password);
    }
    bool looksActive() const
    {
        return login->BtnLogin->backgroundColor() == QColor(0xf2, 0x57, 0x71)
            && login->BtnLogin->titleColor() == QColor(Qt::white);
    }
    // Not simply the opposite of looksActive(): a button with any other pair of colours fails
    // both, so a half-changed look is caught.
    bool looksInactive() const
    {
        return login->BtnLogin->backgroundColor() == QColor(Qt::white)
            && login->BtnLogin->titleColor() == QColor(0x66, 0x66, 0x66);
    }
    // Tested apart from the look because the two follow different rules: during a tip the button
    // looks inactive but responds, and after a tip on an incomplete form it is the other way
    // round.
    bool responds() const
    {
        return platform::ViewHelpers::isUserInteractionEnabled(login->BtnLogin);
    }
    // Reads the id from the stored defaults, not from the screen, so it shows what outlasts the
    // screen.
    QString userId() const
    {
        return platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid);
    }
};

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theFormAsItOpens_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<bool>("messenger");
        QTest::newRow("both") << true << true;
        QTest::newRow("neither") << false << false;
        QTest::newRow("messenger only") << false << true;
    }

    void theFormAsItOpens()
    {
        QFETCH(bool, chat);
        QFETCH(bool, messenger);
        Login l;
        // The services are set before open(), because the screen is checked as it first appears,
        // with no later refresh.
        l.stage.services.share->setPlatformList(chat ? QStringList {"wxsession", "sina"}
                                                     : QStringList {"sina"});
        l.stage.services.share->setQQInstalled(messenger);
        l.open();
        QVERIFY(l.stage.nav->isNavigationBarHidden());
        QVERIFY(l.login->TFphone->text().isEmpty());
        QCOMPARE(l.login->TFphone->placeholderText(), QString("请输入手机号"));
        QCOMPARE(l.login->TFPW->placeholderText(), QString("请输入密码"));
        QCOMPARE(l.login->TFPW->echoMode(), QLineEdit::Password);
        QVERIFY(!l.login->tipMes->isVisible());
        QVERIFY(l.looksInactive());
        QVERIFY(!l.responds());
        QCOMPARE(l.login->BtnLogin->geometry(), Screen::rect(48, 270, 224, 38));
        QCOMPARE(l.login->wechatBtn->isVisible(), chat);
        QVERIFY(l.login->sinaBtn->isVisible());
        QCOMPARE(l.login->qqBtn->isVisible(), messenger);
        // The buttons keep their places whatever is hidden.
        QCOMPARE(l.login->wechatBtn->geometry(), Screen::rect(67, 376, 35, 35));
        QCOMPARE(l.login->sinaBtn->geometry(), Screen::rect(143, 376, 35, 35));
        QCOMPARE(l.login->qqBtn->geometry(), Screen::rect(219, 376, 35, 35));
        if (chat && messenger)
            testsupport::saveScreen(l.stage.window.get(), "login_form");

        // Leaving shows the bar again.
        QTest::mouseClick(l.login->view()->findChild<platform::Button *>("backBtn"),
                          Qt::LeftButton);
        Stage::settle();
        QCOMPARE(l.stage.nav->viewControllers().size(), 1);
        QVERIFY(!l.stage.nav->isNavigationBarHidden());
    }

    void typingLimitsAndTheEnablingRule()
    {
        Login l;
        l.open();
        // Fifteen digits go in and the first eleven stay.
        l.type(l.login->TFphone, "123456789012345");
        QCOMPARE(l.login->TFphone->text(), QString("12345678901"));
        l.type(l.login->TFPW, "abcde");
        QVERIFY(l.looksInactive());
        QVERIFY(!l.responds());
        // The sixth character completes the shortest password accepted; with five the button was
        // still inactive.
        l.type(l.login->TFPW, "f");
        QVERIFY(l.looksActive());
        QVERIFY(l.responds());
        // Six letters and eight more make fourteen, cut to the first ten.
        l.type(l.login->TFPW, "ghijklmn");
        QCOMPARE(l.login->TFPW->text(), QString("abcdefghij"));
        // Ten digits are one too few, so the button goes back to inactive: the number needs its
        // full eleven characters.
        QTest::keyClick(l.login->TFphone, Qt::Key_Backspace);
        QVERIFY(l.looksInactive());
        QVERIFY(!l.responds());
        // Only lengths count: a letter in the number still enables the button.
        l.type(l.login->TFphone, "x");
        QVERIFY(l.looksActive());
        // A paste goes through the same limits.
        l.login->TFphone->selectAll();
        // insert() replaces the selection, so the fourteen new digits are cut on their own and
        // nothing of the old number stays.
        l.login->TFphone->insert("98765432109876");
        QCOMPARE(l.login->TFphone->text(), QString("98765432109"));
        testsupport::saveScreen(l.stage.window.get(), "login_filled");
    }

    void cuttingKeepsCharactersWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cut");
        QTest::newRow("short") << "123" << 11 << "123";
        QTest::newRow("plain") << "123456789012" << 11 << "12345678901";
        // The limit counts UTF-16 units, and the emoji takes two. Ten digits and the pair make
        // twelve units; a cut at eleven would leave half a pair, so the whole character goes and
        // ten digits remain.
        QTest::newRow("pair across the limit")
            << QString("1234567890") + QString::fromUtf8("😀") << 11 << "1234567890";
        // Here the pair lies within the limit and is kept: two units and eight digits fill the
        // ten, and only the 9 is dropped.
        QTest::newRow("pair inside")
            << QString::fromUtf8("😀") + "123456789" << 10 << QString::fromUtf8("😀") + "12345678";
    }

    void cuttingKeepsCharactersWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, cut);
        QCOMPARE(V3LoginViewController::cutTo(text, limit), cut);
    }

    void signingIn_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("tokenBefore");
        QTest::addColumn<QString>("tokenSent");
        // With no token known, the text "1" is sent in its place and also stays in the shared
        // record.
        QTest::newRow("text id, no token yet") << QVariant("42") << "42"
                                               << ""
                                               << "1";
        QTest::newRow("numeric id, known token") << QVariant(77) << "77"
                                                 << "ab12"
                                                 << "ab12";
        // A whole number that arrives as a double must be stored as "5", with no decimal part.
        QTest::newRow("numeric id as double") << QVariant(5.0) << "5"
                                              << ""
                                              << "1";
    }

    void signingIn()
    {
        QFETCH(QVariant, id);
        QFETCH(QString, stored);
        QFETCH(QString, tokenBefore);
        QFETCH(QString, tokenSent);
        Login l;
        l.stage.server->setReply(
            kLogin, LoopbackServer::envelope(5002, "ok", QVariantMap {{"user_id", id}}));
        l.stage.server->setReply(kToken, LoopbackServer::envelope(2202, "ok"));
        l.open();
        // Set in every row, even when empty, because the record is shared and could still hold the
        // token of an earlier row.
        PublicData::share().tokenid = tokenBefore;
        l.fill("13800138000", "secret1");
        QTest::mouseClick(l.login->BtnLogin, Qt::LeftButton);
        QVERIFY(l.stage.services.analytics->events().contains("LogPhone"));
        // The token request carries the new user id, so it can only follow the sign-in answer.
        // Once it has arrived, the id is stored and the sign-in request is on record for first().
        QTRY_COMPARE(l.stage.requestsTo(kToken), 1);
        QCOMPARE(l.userId(), stored);
        QCOMPARE(PublicData::share().tokenid, tokenSent);

        const wire::WireRequest login = l.stage.requestsOf(kLogin).first();
        QCOMPARE(login.params.value("phone_number").toString(), QString("13800138000"));
        QCOMPARE(login.params.value("password").toString(), QString("secret1"));
        QCOMPARE(login.params.value("is_ios").toString(), QString("1"));
        const wire::WireRequest token = l.stage.requestsOf(kToken).first();
        QCOMPARE(token.params.value("user_id").toString(), stored);
        QCOMPARE(token.params.value("token").toString(), tokenSent);
        QCOMPARE(token.params.value("is_ios").toString(), QString("1"));
        QVERIFY(!token.hasField("imei"));

        // The upload went through: the screen closes.
        QTRY_COMPARE(l.stage.nav->viewControllers().size(), 1);
    }

    void aFailedTokenUploadKeepsTheScreen()
    {
        Login l;
        l.stage.server->setReply(
            kLogin, LoopbackServer::envelope(5002, "ok", QVariantMap {{"user_id", "8"}}));
        // 2203 refuses the upload where 2202 accepts it. The sign-in itself still counts: id 8
        // stays stored and no tip appears, but the screen remains open.
        l.stage.server->setReply(kToken, LoopbackServer::envelope(2203, "no"));
        l.open();
        l.fill("13800138000", "secret1");
        QTest::mouseClick(l.login->BtnLogin, Qt::LeftButton);
        QTRY_COMPARE(l.stage.requestsTo(kToken), 1);
        // Without this wait the checks below could pass before the refusal has been handled.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(l.userId(), QString("8"));
        QCOMPARE(l.stage.nav->topViewController(), l.login);
        QVERIFY(!l.login->tipMes->isVisible());
    }

    void failedSignIns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("failing code") << "failing code";
        QTest::newRow("html page") << "html page";
        QTest::newRow("offline") << "offline";
        QTest::newRow("no user id") << "no user id";
        QTest::newRow("empty user id") << "empty user id";
        QTest::newRow("guest id") << "guest id";
        QTest::newRow("odd user id") << "odd user id";
    }

    void failedSignIns()
    {
        QFETCH(QString, kind);
        Login l;
        // The last four kinds answer with the success code 5002, so it is the user_id that makes
        // them fail: missing, blank, 0, or the fraction 2.5.
        LoopbackServer::Reply reply;
        if (kind == "failing code")
            reply = LoopbackServer::envelope(5003, "密码错误");
        else if (kind == "html page")
            reply = LoopbackServer::html("<div>Bad Gateway</div>", 502);
        else if (kind == "offline")
            reply.close = true;
        else if (kind == "no user id")
            reply = LoopbackServer::envelope(5002, "ok", QVariantMap {{"name", "x"}});
        else if (kind == "empty user id")
            reply = LoopbackServer::envelope(5002, "ok", QVariantMap {{"user_id", " "}});
        else if (kind == "guest id")
            reply = LoopbackServer::envelope(5002, "ok", QVariantMap {{"user_id", 0}});
        else
            reply = LoopbackServer::envelope(5002, "ok", QVariantMap {{"user_id", 2.5}});
        l.stage.server->setReply(kLogin, reply);
        // Someone is signed in beforehand, so the 0 expected below proves that the failure
        // replaced the stored id and did not merely leave it unset.
        l.stage.signIn("9");
        l.open();
        l.fill("13800138000", "secret1");
        QTest::mouseClick(l.login->BtnLogin, Qt::LeftButton);
        QTRY_VERIFY(l.login->tipMes->isVisible());
        // A connection that failed says so; every answer of the server blames the account.
        QCOMPARE(l.login->tipMes->text(),
                 kind == "offline" ? QString("连接超时")
                                   : QString("输入账号或密码不正确，请重新尝试"));
        // The button only looks inactive while the tip shows; it still responds, as both fields
        // remain complete.
        QVERIFY(l.looksInactive());
        QVERIFY(l.responds());
        QCOMPARE(l.userId(), QString("0"));
        QCOMPARE(l.stage.requestsTo(kToken), 0);
        QCOMPARE(l.stage.nav->topViewController(), l.login);
        if (kind == "failing code")
            testsupport::saveScreen(l.stage.window.get(), "login_failed_tip");
        if (kind == "offline")
            testsupport::saveScreen(l.stage.window.get(), "login_offline_tip");

        // Two seconds later the tip goes and the button looks active again.
        platform::Clock::instance().advance(V3LoginViewController::kTipMs - 1);
        QVERIFY(l.login->tipMes->isVisible());
        platform::Clock::instance().advance(1);
        QVERIFY(!l.login->tipMes->isVisible());
        QVERIFY(l.looksActive());
    }

    // A second tap while the first sign-in waits for its answer sends nothing; an answer
    // that fails after someone else signed in leaves that user signed in.
    void oneSignInAtATime_data()
    {
        QTest::addColumn<QString>("userMeanwhile"); // "" for no change while it waits
        QTest::addColumn<QString>("userAfter");
        QTest::newRow("nobody else signs in") << ""
                                              << "0";
        QTest::newRow("another sign-in succeeded") << "77"
                                                   << "77";
    }
    void oneSignInAtATime()
    {
        QFETCH(QString, userMeanwhile);
        QFETCH(QString, userAfter);
        Login l;
        LoopbackServer::Reply refused = LoopbackServer::envelope(5003, "密码错误");
        // The server keeps this answer back until release(), which holds the first sign-in open
        // for as long as the test needs.
        refused.hold = true;
        l.stage.server->setReply(kLogin, refused);
        l.stage.signIn("9");
        l.open();
        l.fill("13800138000", "secret1");
        QTest::mouseClick(l.login->BtnLogin, Qt::LeftButton);
        QVERIFY(l.stage.server->waitForCount(1));
        QTest::mouseClick(l.login->BtnLogin, Qt::LeftButton);
        // Called directly as well, so that the method itself is shown to refuse a second sign-in,
        // whatever the button does with a tap.
        l.login->goLogin();
        // The outside platforms wait too.
        l.stage.services.share->setAccount("sina", {"open-7", "n", "t", QString()});
        QTest::mouseClick(l.login->sinaBtn, Qt::LeftButton);
        // A tap queues its request at once: the queue holds the first one only.
        QCOMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 1);
        QVERIFY(l.stage.services.share->logins().isEmpty());

        // The stored id changes from 9 to 77 while the answer is held. The refusal then finds a
        // different user and leaves it alone; without the change it sets the id to 0.
        if (!userMeanwhile.isEmpty())
            l.stage.signIn(userMeanwhile);
        l.stage.server->release();
        QTRY_VERIFY(l.login->tipMes->isVisible());
        QCOMPARE(l.userId(), userAfter);

        // Answered: the next tap sends again.
        platform::Clock::instance().advance(V3LoginViewController::kTipMs);
        QTest::mouseClick(l.login->BtnLogin, Qt::LeftButton);
        QVERIFY(l.stage.server->waitForCount(2));
        // The second request is released and finished too, so that none is still running when the
        // stage is torn down.
        l.stage.server->release();
        QVERIFY(testsupport::waitForIdleQueue());
    }

    void anIncompleteFormSendsNothing()
    {
        Login l;
        l.open();
        // Ten digits, one short of a full number. The button does not respond in this state, so
        // goLogin() is called directly to reach its own check.
        l.login->TFphone->setText("1380013800");
        l.login->TFPW->setText("secret1");
        l.login->goLogin();
        QCOMPARE(l.login->tipMes->text(), QString("请填写正确信息"));
        QVERIFY(l.login->tipMes->isVisible());
        QVERIFY(l.looksInactive());
        // The event is recorded even though the form is refused and no request leaves.
        QVERIFY(l.stage.services.analytics->events().contains("LogPhone"));
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(l.stage.server->count(), 0);
        // The tip's end finds the button active, whatever the fields hold.
        platform::Clock::instance().advance(V3LoginViewController::kTipMs);
        QVERIFY(l.looksActive());
        // The end of the tip restores only the look. The button still does not respond, as the
        // number is incomplete.
        QVERIFY(!l.responds());
    }

    void aTipOfAClosedScreenTouchesNothing()
    {
        Login l;
        l.open();
        // The QPointer turns null when the screen is deleted, which is how the test knows that the
        // deletion has happened before it moves the clock.
        QPointer<V3LoginViewController> login = l.login;
        login->showTip("x");
        l.stage.nav->popViewController(false);
        QTRY_VERIFY(!login);
        // The tip's time runs out after its screen is gone. Nothing is compared here: the test
        // passes if this step does not touch the deleted screen.
        platform::Clock::instance().advance(V3LoginViewController::kTipMs);
    }

    void aTouchOnTheBackgroundEndsEditing()
    {
        Login l;
        l.open();
        l.stage.window->activateWindow();
        // hasFocus() is true only in an active window, so the check before the click depends on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(l.stage.window.get()));
        l.login->TFphone->setFocus();
        QVERIFY(l.login->TFphone->hasFocus());
        QTest::mouseClick(l.login->view(), Qt::LeftButton, {}, QPoint(20, 600));
        QVERIFY(!l.login->TFphone->hasFocus());
    }

    void userIdsOfReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("id");
        // Wraps an id the way the server nests it, under info.user_id beside the code. The last
        // two rows do without it to test a reply with no info and no reply at all.
        auto info = [](const QVariant &id) {
            return QVariant(QVariantMap {{"code", 5002}, {"info", QVariantMap {{"user_id", id}}}});
        };
        QTest::newRow("text") << info("12") << "12";
        QTest::newRow("text with spaces") << info(" 12 ") << "12";
        QTest::newRow("integer") << info(12) << "12";
        // The value does not fit in 32 bits, so an id must not pass through an int on its way to
        // text.
        QTest::newRow("large integer") << info(qlonglong(123456789012)) << "123456789012";
        QTest::newRow("whole double") << info(12.0) << "12";
        // An id has to be a whole number above zero. A fraction is refused, not rounded, and 0,
        // the guest, is refused both as text and as a number.
        QTest::newRow("fraction") << info(12.5) << "";
        QTest::newRow("guest text") << info("0") << "";
        QTest::newRow("guest number") << info(0) << "";
        QTest::newRow("negative") << info(-3) << "";
        QTest::newRow("empty") << info("") << "";
        // QVariant could turn true into a number or a text, so the type itself has to be tested
        // before any conversion.
        QTest::newRow("bool") << info(true) << "";
        QTest::newRow("list") << info(QVariantList {1}) << "";
        QTest::newRow("null") << info(QVariant()) << "";
        QTest::newRow("no info") << QVariant(QVariantMap {{"code", 5002}}) << "";
        QTest::newRow("no reply") << QVariant() << "";
    }

    void userIdsOfReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(QString, id);
        QCOMPARE(V3LoginViewController::userIdFromReply(reply), id);
    }
};

// Supplies main() and runs the private slots as tests, each once per row of its _data function.
// The moc include after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
