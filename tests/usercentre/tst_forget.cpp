/*
 * Drives the password reset screen with typed keys and mouse clicks and checks its limits, its
 * tips, the requests it sends and where it leaves the navigation stack. A test builds a Stage,
 * puts the screen on it through open() and reaches the widgets through Form. Server replies are
 * set per path before the tap that needs them. Time comes from platform::Clock, which the tests
 * advance by hand, so tips and countdowns end without real waiting.
 */
#include "AccountFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "usercentre/AccountForm.h"
#include "usercentre/V3ForgetViewController.h"
#include "usercentre/V3LoginViewController.h"

#include <QLineEdit>

using namespace accounttest;
using platform::ViewHelpers::isUserInteractionEnabled;

namespace {

const QString codePath = QStringLiteral("Code/FindBack");
const QString resetPath = QStringLiteral("ForgetPassword/Forget");

struct Form
{
    V3ForgetViewController *screen = nullptr;

    // Looks the widget up by object name and type on each call, through the whole view tree.
    // findChild gives null when either does not match, so renaming a widget on the screen breaks
    // the accessors below at run time, not at compile time.
    template<class T> T *find(const char *name) const
    {
        return screen->view()->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *phone() const { return find<QLineEdit>("TFphone"); }
    QLineEdit *code() const { return find<QLineEdit>("TFCode"); }
    QLineEdit *password() const { return find<QLineEdit>("TFPW"); }
    QLineEdit *repeat() const { return find<QLineEdit>("TFREPW"); }
    platform::Button *button() const { return find<platform::Button>("BtnLogin"); }
    platform::Button *codeButton() const { return find<platform::Button>("codeButton"); }
    platform::Label *tip() const { return find<platform::Label>("tipMes"); }

    // Phone and code get the same values each time, so the two passwords alone decide what the
    // form makes of the tap.
    void fill(const QString &secret, const QString &again)
    {
        typeKeys(phone(), "13800138000");
        typeKeys(code(), "5678");
        typeKeys(password(), secret);
        typeKeys(repeat(), again);
    }
    // Both halves are needed because look and response can part: in the sign-in tests a button
    // looks inactive during a tip and still responds.
    bool active() const
    {
        return AccountForm::hasActiveLook(button()) && isUserInteractionEnabled(button());
    }
};

// Stacks an Opener, the sign-in screen and the reset screen, in that order, so that a return to
// the opener can be told from a single step back. The optional argument receives the bottom
// controller for that comparison.
Form open(Stage &stage, platform::ViewController **opener = nullptr)
{
    auto *bottom = new Opener;
    Form form {new V3ForgetViewController};
    stage.show(bottom, {new V3LoginViewController, form.screen});
    if (opener)
        *opener = bottom;
    return form;
}

} // namespace

class TestForget : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. Objects handed to deleteLater
    // are deleted here, before the next test builds its own stage.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void limitsAndTheEnablingRule()
    {
        Stage stage;
        Form form = open(stage);
        QVERIFY(!form.active());
        // Twelve digits are typed and eleven stay; the final 1 is dropped.
        typeKeys(form.phone(), "138001380001");
        QCOMPARE(form.phone()->text(), QString("13800138000"));
        // The repeat field already holds a character while the password is cut from eleven letters
        // to ten, which shows that the cut touches only the field being typed in.
        typeKeys(form.repeat(), "1");
        typeKeys(form.password(), "abcdefghijk");
        QCOMPARE(form.password()->text(), QString("abcdefghij"));
        QCOMPARE(form.repeat()->text(), QString("1"));
        // The 1 and ten more digits make eleven, cut to ten. The passwords now differ, yet one
        // character of code is enough to activate the button: equality is not part of the enabling
        // rule.
        typeKeys(form.repeat(), "2345678901");
        QCOMPARE(form.repeat()->text(), QString("1234567890"));
        QVERIFY(!form.active());
        typeKeys(form.code(), "9");
        QVERIFY(form.active());
        testsupport::saveScreen(stage.window.get(), "account_forget_filled");
    }

    void wrongFormsShowTheirTips_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("tip");
        // One character each makes the button active; the tap tests the lengths.
        QTest::newRow("short passwords") << "a"
                                         << "a" << QStringLiteral("请填写正确信息");
        // Length is tested before equality: these two also differ, but the five letters bring the
        // tip for wrong input. The rows below have six letters on both sides and so reach the
        // comparison, which is case-sensitive.
        QTest::newRow("short repeat") << "abcdef"
                                      << "abcde" << QStringLiteral("请填写正确信息");
        QTest::newRow("different") << "abcdef"
                                   << "abcdeg" << QStringLiteral("两次密码不一致");
        QTest::newRow("case differs") << "Abcdef"
                                      << "abcdef" << QStringLiteral("两次密码不一致");
    }

    void wrongFormsShowTheirTips()
    {
        QFETCH(QString, secret);
        QFETCH(QString, again);
        QFETCH(QString, tip);
        Stage stage;
        Form form = open(stage);
        form.fill(secret, again);
        QVERIFY(form.active());
        QTest::mouseClick(form.button(), Qt::LeftButton);
        QCOMPARE(form.tip()->text(), tip);
        QVERIFY(!form.tip()->isHidden());
        QVERIFY(!AccountForm::hasActiveLook(form.button()));
        // The tip and the inactive look end together, once tipMs has passed on the test clock.
        platform::Clock::instance().advance(V3ForgetViewController::tipMs);
        QVERIFY(form.tip()->isHidden());
        QVERIFY(AccountForm::hasActiveLook(form.button()));
        // Looking for requests straight after the tap could pass too early, so the drain comes
        // first.
        Stage::drain();
        QVERIFY(stage.requestsOf(resetPath).isEmpty());
    }

    void aResetSignsInAndReturnsPastSignIn()
    {
        Stage stage;
        // 6004 is the success code of this call. The id arrives as the number 314 and is stored as
        // the text "314".
        stage.server->setReply(
            resetPath, LoopbackServer::envelope(6004, "修改成功", QVariantMap {{"user_id", 314}}));
        platform::ViewController *opener = nullptr;
        Form form = open(stage, &opener);
        form.fill("secret9", "secret9");
        QTest::mouseClick(form.button(), Qt::LeftButton);
        // The id can only come from the reply, so once it is stored the request has been recorded
        // and first() below has an element to return.
        QTRY_COMPARE(Stage::userId(), QString("314"));
        const wire::WireRequest request = stage.requestsOf(resetPath).first();
        QCOMPARE(request.arg("phone_number"), QString("13800138000"));
        QCOMPARE(request.arg("password"), QString("secret9"));
        QCOMPARE(request.arg("code"), QString("5678"));
        QVERIFY(platform::ProgressHUD::allHUDsForView(form.screen->view()).isEmpty());
        Stage::settle();
        QCOMPARE(stage.nav->topViewController(), opener);
        Stage::drain();
        // A reset sends no token upload afterwards, unlike a sign-in with a password.
        QVERIFY(stage.requestsOf("Token/Information").isEmpty());
        QVERIFY(stage.events().isEmpty());
    }

    void aFailedResetKeepsTheUser_data()
    {
        QTest::addColumn<LoopbackServer::Reply>("reply");
        QTest::newRow("refused") << LoopbackServer::envelope(6005, "验证码错误");
        QTest::newRow("error page") << LoopbackServer::html("<div>500</div>");
        // The success code alone is not enough: with an empty user_id the reset counts as failed
        // and shows the same tip as a refusal.
        QTest::newRow("no id") << LoopbackServer::envelope(6004, "ok",
                                                           QVariantMap {{"user_id", ""}});
    }

    void aFailedResetKeepsTheUser()
    {
        QFETCH(LoopbackServer::Reply, reply);
        Stage stage;
        // User 12 must survive the failure. The sign-in screen differs here: its failed attempts
        // set the stored id to 0.
        Stage::signIn("12");
        stage.server->setReply(resetPath, reply);
        Form form = open(stage);
        form.fill("secret9", "secret9");
        QTest::mouseClick(form.button(), Qt::LeftButton);
        QTRY_COMPARE(form.tip()->text(), QStringLiteral("修改密码失败，请重新修改"));
        QCOMPARE(Stage::userId(), QString("12"));
        QCOMPARE(stage.nav->topViewController(), form.screen);
        testsupport::saveScreen(stage.window.get(), "account_forget_tip");
    }

    void theCodeUsesTheResetCall()
    {
        Stage stage;
        stage.server->setReply(codePath, LoopbackServer::envelope(4003, "发送失败"));
        Form form = open(stage);
        typeKeys(form.phone(), "13800138000");
        QTest::mouseClick(form.codeButton(), Qt::LeftButton);
        // The countdown begins with the tap, before the answer is waited for. The refusal does not
        // cut it short: the title is back after the clock moves 59000 ms.
        QCOMPARE(form.codeButton()->title(), QStringLiteral("59秒"));
        QVERIFY(stage.waitFor(codePath));
        QCOMPARE(stage.requestsOf(codePath).first().arg("phone_number"), QString("13800138000"));
        QTRY_COMPARE(platform::ProgressHUD::allHUDsForView(form.screen->view()).size(), 1);
        QCOMPARE(platform::ProgressHUD::allHUDsForView(form.screen->view()).first()->labelText(),
                 QStringLiteral("发送失败"));
        // The reset screen keeps no number in the shared record.
        QCOMPARE(PublicData::share().tel, QString());
        platform::Clock::instance().advance(59000);
        QCOMPARE(form.codeButton()->title(), QStringLiteral("获取验证码"));
    }

    void thePasswordFieldsMoveTheFormUp_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("centre");
        // The centre is given for a layout 320 wide and scaled by 375 / 320 in the test: 211
        // becomes about 247.3 and 273 about 319.9.
        QTest::newRow("new password") << "TFPW" << 211;
        QTest::newRow("repeat") << "TFREPW" << 273;
    }

    void thePasswordFieldsMoveTheFormUp()
    {
        QFETCH(QString, field);
        QFETCH(int, centre);
        Stage stage;
        Form form = open(stage);
        stage.window->activateWindow();
        // Widgets take keyboard focus only in an active window, and the moves below are set off by
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(stage.window.get()));
        QWidget *view = form.screen->view();
        form.code()->setFocus();
        platform::Clock::instance().advance(1000);
        QCOMPARE(view->y(), 0);
        form.screen->view()->findChild<QLineEdit *>(field)->setFocus();
        platform::Clock::instance().advance(1000);
        const qreal k = 375.0 / 320.0;
        // y() is a whole number and the scaled centre is not, hence the tolerance of one pixel.
        QVERIFY(qAbs(view->y() + view->height() / 2.0 - centre * k) <= 1.0);
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 600));
        platform::Clock::instance().advance(1000);
        QCOMPARE(view->y(), 0);
    }
};

QTEST_MAIN(TestForget)
#include "tst_forget.moc"
