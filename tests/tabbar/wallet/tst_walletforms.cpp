/*
 * Puts the withdrawal form screens one at a time on top of the flow's stack and checks their field
 * rules, button states, server calls and hints. A test builds a Stage, pushes a screen, types or
 * pastes into its fields, taps a button, and then reads back the texts, colours and recorded
 * requests. The `_data` slots feed rows to the test of the same name, with the expected outcome
 * beside the input. Replies and animations arrive later than the tap that caused them, so a test
 * has to flush or settle before it checks their effect. The countdown tests move a shared clock by
 * hand instead of waiting.
 */
#include "WalletFixture.h"

#include "common/Extension.h"
#include "platform/core/NotificationCenter.h"
#include "platform/screenkit/VerificationCountdown.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "tabbar/wallet/V2Tixian2ViewController.h"
#include "tabbar/wallet/V2TixianInfo2ViewController.h"
#include "tabbar/wallet/V2TixianInfoViewController.h"
#include "tabbar/wallet/V2Yan2ViewController.h"
#include "tabbar/wallet/V2ZhifubaoInfoViewController.h"

using namespace wallettest;
using platform::ViewHelpers::isUserInteractionEnabled;

namespace {
// Expected background of a next button that can be pressed, and of the phone form's code button
// while it counts.
QColor dark()
{
    return Extension::colorWithHexString("#333333");
}
// Expected background of a next button that is disabled. The identity check also uses it for its
// code button during the countdown, where the phone form uses dark().
QColor grey()
{
    return QColor::fromRgbF(0.88f, 0.88f, 0.88f, 1.0f);
}
// Both characters lie outside the Basic Multilingual Plane, so the string holds four UTF-16 units.
// A filter that removed half of a surrogate pair would leave a remainder, and the comparisons with
// "王五" and with the empty text would fail.
const QString kEmoji = QStringLiteral("😀🎉");
} // namespace

// The field rules, checks and code buttons of the withdrawal forms, each screen on its own
// over the flow's stack.
class WalletFormsTest : public QObject
{
    Q_OBJECT

    template<class Screen> Screen *push(Stage &stage, Screen *screen)
    {
        // The flow's own screens have to be on the stack before the form: the tests that go back
        // expect three screens to be left under it. The settle lets the push finish before a test
        // types or measures anything.
        stage.open();
        stage.nav->pushViewController(screen, false);
        Stage::settle();
        return screen;
    }

private Q_SLOTS:
    // ---- Phone verification ----

    void phoneRules_data()
    {
        // The phone rule is one of length: "abcdefghijk" has eleven characters and is accepted,
        // while ten real digits are not. The clear button follows the phone field alone, so it
        // shows in the row without a code and is hidden in the row with a code but no number. The
        // next button needs both fields.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("clearShown");
        QTest::addColumn<bool>("usable");
        QTest::newRow("eleven digits and a code") << "13800000000"
                                                  << "1"
                                                  << "13800000000" << true << true;
        QTest::newRow("ten digits") << "1380000000"
                                    << "1"
                                    << "1380000000" << true << false;
        QTest::newRow("no code") << "13800000000"
                                 << ""
                                 << "13800000000" << true << false;
        // The twelfth character, 9, is the one that is dropped. The first eleven stay as typed, so
        // the form is as usable as after typing eleven.
        QTest::newRow("twelve typed, eleven kept") << "138000000009"
                                                   << "1"
                                                   << "13800000000" << true << true;
        QTest::newRow("eleven that are not digits") << "abcdefghijk"
                                                    << "1"
                                                    << "abcdefghijk" << true << true;
        QTest::newRow("nothing") << ""
                                 << "1"
                                 << "" << false << false;
    }
    void phoneRules()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, kept);
        QFETCH(bool, clearShown);
        QFETCH(bool, usable);
        Stage stage;
        auto *screen = push(stage, new V2TixianInfoViewController);
        // The code is typed first, which makes the phone number the last edit. The button
        // therefore has to be judged again when the phone changes, not just when the code does.
        testsupport::typeInto(screen->phone1(), code);
        testsupport::typeInto(screen->phone(), phone);
        QCOMPARE(screen->phone()->text(), kept);
        QCOMPARE(screen->clear1()->isHidden(), !clearShown);
        QCOMPARE(screen->nextBtn()->isEnabled(), usable);
        QCOMPARE(screen->nextBtn()->backgroundColor(), usable ? dark() : grey());
    }

    void aPastedNumberKeepsElevenAndClearingDisables()
    {
        Stage stage;
        auto *screen = push(stage, new V2TixianInfoViewController);
        testsupport::typeInto(screen->phone1(), "12");
        Stage::paste(screen->phone(), "138000000001234");
        QCOMPARE(screen->phone()->text(), QString("13800000000"));
        // The field itself would accept more than eleven characters, so the cut from 15 to 11
        // checked above comes from the screen's own rule and not from the field's maximum length.
        QVERIFY(screen->phone()->maxLength() > 11);
        QVERIFY(screen->nextBtn()->isEnabled());
        // One digit less disables it again.
        QTest::keyClick(screen->phone(), Qt::Key_Backspace);
        QVERIFY(!screen->nextBtn()->isEnabled());
        // Backspace left ten digits; this one is the eleventh again, which shows that the rule
        // works in both directions on the same field.
        testsupport::typeInto(screen->phone(), "0");
        QVERIFY(screen->nextBtn()->isEnabled());
        stage.click(screen->clear1());
        QCOMPARE(screen->phone()->text(), QString());
        QVERIFY(screen->clear1()->isHidden());
        QVERIFY(!screen->nextBtn()->isEnabled());
        QCOMPARE(screen->nextBtn()->backgroundColor(), grey());
    }

    void aShortNumberAsksForNoCode()
    {
        Stage stage;
        auto *screen = push(stage, new V2TixianInfoViewController);
        testsupport::typeInto(screen->phone(), "1380000000");
        stage.click(screen->codeBtn());
        QCOMPARE(stage.toast(), QStringLiteral("请输入正确手机号"));
        // A count of zero proves something only once the queue is idle; a request still on its way
        // would otherwise be missed.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.server->requestsTo(kPhoneCode).size(), 0);
        QCOMPARE(screen->codeBtn()->title(), QStringLiteral("获取验证码"));
        QVERIFY(!VerificationCountdown::running(screen->codeBtn()));
    }

    // Follows one countdown from the tap to its end: 59 at the tap, 57 after the flush and one
    // second, 01 after 56 seconds more, and the first title again a second later. The code request
    // is made to fail, which shows that the countdown depends on the tap and not on the server's
    // answer.
    void theCountdown()
    {
        Stage stage;
        stage.wallet.failing = {kPhoneCode};
        auto *screen = push(stage, new V2TixianInfoViewController);
        testsupport::typeInto(screen->phone(), "13800000000");
        platform::Button *code = screen->codeBtn();
        stage.click(code);
        QCOMPARE(code->title(), QStringLiteral("59秒"));
        QCOMPARE(code->backgroundColor(), dark());
        // Taps are blocked by switching off user interaction while the button still reports itself
        // enabled. Code that wants to know whether a countdown runs can't rely on isEnabled().
        QVERIFY(!isUserInteractionEnabled(code));
        QVERIFY(code->isEnabled());
        // A refused code is said, and the countdown runs on.
        Stage::flush();
        QCOMPARE(stage.toast(), QStringLiteral("验证码发送失败"));
        // One second is advanced here, yet the title falls from 59 to 57: the flush before it
        // moves the countdown on as well. A change to how far the flush advances the clock would
        // shift the numbers that follow.
        platform::Clock::instance().advance(1000);
        QCOMPARE(code->title(), QStringLiteral("57秒"));
        // A second tap while counting sends nothing and starts nothing.
        stage.click(code);
        // Called directly because the tap above is blocked at the button. This checks that
        // startTime() itself refuses to start again; a second run would show up as another
        // VerificationCountdown child.
        screen->startTime(code);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.server->requestsTo(kPhoneCode).size(), 1);
        QCOMPARE(code->findChildren<VerificationCountdown *>().size(), 1);
        platform::Clock::instance().advance(56000);
        QCOMPARE(code->title(), QStringLiteral("01秒"));
        QCOMPARE(code->currentTitleColor(), Extension::colorWithHexString("#f25771"));
        platform::Clock::instance().advance(1000);
        QCOMPARE(code->title(), QStringLiteral("获取验证码"));
        QVERIFY(isUserInteractionEnabled(code));
        QCOMPARE(code->backgroundColor(), QColor(Qt::transparent));
        QCOMPARE(code->currentTitleColor(), Extension::colorWithHexString("#f25771"));
    }

    void theCheckKeepsTheFieldsOnFailure()
    {
        Stage stage;
        auto *screen = push(stage, new V2TixianInfoViewController);
        testsupport::typeInto(screen->phone(), "13800000000");
        testsupport::typeInto(screen->phone1(), "0000");
        stage.click(screen->nextBtn());
        Stage::flush();
        QCOMPARE(stage.toast(), QStringLiteral("验证失败"));
        QCOMPARE(stage.top(), screen);
        QCOMPARE(screen->phone1()->text(), QString("0000"));
        // After a refusal the button has to take taps again, or the user could not correct the
        // code and retry.
        QVERIFY(isUserInteractionEnabled(screen->nextBtn()));
    }

    // Closes a screen in the middle of its countdown and lets the clock pass the end. The QPointer
    // turns null when the button is destroyed, which is how the test knows that the screen is
    // really gone and not just off the stack.
    void aScreenClosedWhileCounting()
    {
        Stage stage;
        auto *screen = push(stage, new V2Yan2ViewController);
        QPointer<platform::Button> code = screen->codeBtn();
        testsupport::typeInto(screen->phoneText(), "13800000000");
        stage.click(code);
        // The identity check counts on the grey.
        QCOMPARE(code->backgroundColor(), grey());
        QCOMPARE(code->title(), QStringLiteral("59秒"));
        Stage::flush();
        stage.nav->popViewController(false);
        Stage::settle();
        // Objects released with deleteLater() go when their DeferredDelete event is delivered.
        // Sending it by hand makes sure the button is destroyed before the clock moves on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!code);
        // Sixty seconds exceed what is left of the countdown, so a tick that outlived its button
        // would run here, on a deleted object.
        platform::Clock::instance().advance(60000);
        QCoreApplication::processEvents();
        QCOMPARE(stage.stack().size(), 3);
    }

    // ---- Account entry ----

    void accountRules_data()
    {
        // The two account entries have to match exactly: a different letter case or a trailing
        // blank keeps the button disabled, and nothing is trimmed or folded. The name is judged
        // after emoji are taken out of it, so `nameKept` and not `name` decides whether the form
        // is usable.
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nameKept");
        QTest::addColumn<bool>("usable");
        QTest::newRow("same and a name") << "a@b.cn"
                                         << "a@b.cn"
                                         << "王五"
                                         << "王五" << true;
        QTest::newRow("letter case") << "a@b.cn"
                                     << "A@b.cn"
                                     << "王五"
                                     << "王五" << false;
        QTest::newRow("trailing blank") << "a@b.cn"
                                        << "a@b.cn "
                                        << "王五"
                                        << "王五" << false;
        QTest::newRow("no name") << "a@b.cn"
                                 << "a@b.cn"
                                 << ""
                                 << "" << false;
        QTest::newRow("a name of emoji only") << "a@b.cn"
                                              << "a@b.cn" << kEmoji << "" << false;
        QTest::newRow("emoji dropped from a name") << "a@b.cn"
                                                   << "a@b.cn"
                                                   << "王" + kEmoji + "五"
                                                   << "王五" << true;
        // Two empty entries are equal too, so equality by itself must not be enough to enable the
        // button.
        QTest::newRow("nothing typed twice") << ""
                                             << ""
                                             << "王五"
                                             << "王五" << false;
    }
    void accountRules()
    {
        QFETCH(QString, account);
        QFETCH(QString, again);
        QFETCH(QString, name);
        QFETCH(QString, nameKept);
        QFETCH(bool, usable);
        Stage stage;
        auto *screen = push(stage, new V2ZhifubaoInfoViewController);
        testsupport::typeInto(screen->phone(), account);
        testsupport::typeInto(screen->phone1(), again);
        testsupport::typeInto(screen->phone2(), name);
        QCOMPARE(screen->phone2()->text(), nameKept);
        // The index counts the fields from zero, as in phone(), phone1() and phone2(): 2 is the
        // name's clear button and 1, used below, belongs to the repeated account.
        QCOMPARE(screen->clearButton(2)->isHidden(), nameKept.isEmpty());
        QCOMPARE(screen->nextBtn()->isEnabled(), usable);
        // Clearing is tried just on the usable rows, because only there can the button be seen
        // going from enabled to disabled.
        if (usable) {
            stage.click(screen->clearButton(1));
            QCOMPARE(screen->phone1()->text(), QString());
            QVERIFY(!screen->nextBtn()->isEnabled());
            QCOMPARE(screen->nextBtn()->backgroundColor(), grey());
        }
    }

    void accountChecks_data()
    {
        // These rows satisfy the field rules, with the same account twice and a name, so the next
        // button is enabled and the tap reaches the check of the account's form. `sent` tells
        // whether that check lets the binding request go out.
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("sent");
        QTest::newRow("e-mail with @ early") << "ab@x.cn" << true;
        QTest::newRow("mobile") << "13912345678" << true;
        QTest::newRow("five digits") << "12345" << false;
        // Full-width digits count as digits in Unicode, and QChar::isDigit() accepts them. The row
        // pins that the account check takes them for something other than a mobile number.
        QTest::newRow("full-width digits") << QStringLiteral("１３９１２３４５６７８") << false;
        QTest::newRow("17 prefix") << "17012345678" << false;
        QTest::newRow("long top level") << "a@b.abcde" << false;
    }
    void accountChecks()
    {
        QFETCH(QString, account);
        QFETCH(bool, sent);
        Stage stage;
        auto *screen = push(stage, new V2ZhifubaoInfoViewController);
        testsupport::typeInto(screen->phone(), account);
        testsupport::typeInto(screen->phone1(), account);
        testsupport::typeInto(screen->phone2(), QStringLiteral("王五"));
        stage.click(screen->nextBtn());
        Stage::flush();
        QCOMPARE(stage.server->requestsTo(kBind).size(), sent ? 1 : 0);
        if (!sent) {
            const auto huds = screen->xx()->findChildren<platform::ProgressHUD *>();
            QVERIFY(!huds.isEmpty());
            // Refused accounts share one hint, whatever is wrong with them. The last hint under
            // xx() is read, since an earlier one may still be among its children.
            QCOMPARE(huds.last()->labelText(), QStringLiteral("请输入正确支付宝账号"));
        }
    }

    void anEmptyAccountIsRefusedToo()
    {
        Stage stage;
        auto *screen = push(stage, new V2ZhifubaoInfoViewController);
        // With empty fields the next button is disabled and a tap would not get this far. Calling
        // goQue() directly shows that the check also refuses an empty account by itself.
        screen->goQue();
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.server->requestsTo(kBind).size(), 0);
    }

    void theTwins_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("rowTop");
        QTest::addColumn<int>("buttonTop");
        QTest::newRow("first binding") << true << "填写信息" << 50 << 250;
        QTest::newRow("further account") << false << "填写支付宝信息" << 0 << 200;
    }
    // Runs one scenario over two screens that share AccountEntryViewController: a layout check, a
    // binding that fails, then the way back. What differs is in the row: the title, the step
    // header, and the rows and the button standing 50 units lower when the header is there.
    void theTwins()
    {
        QFETCH(bool, first);
        QFETCH(QString, title);
        QFETCH(int, rowTop);
        QFETCH(int, buttonTop);
        Stage stage;
        stage.wallet.failing = {kBind};
        // The cast gives both arms of the conditional the base class pointer; the second arm then
        // converts to it implicitly.
        AccountEntryViewController *screen = first
            ? static_cast<AccountEntryViewController *>(new V2TixianInfo2ViewController)
            : new V2ZhifubaoInfoViewController;
        push(stage, screen);
        // The title is the navigation item's title view, so the lookup by name has to find nothing
        // and the label is reached through the item instead.
        QCOMPARE(stage.find<platform::Label>("titleLabel"), nullptr);
        auto *titleLabel = qobject_cast<platform::Label *>(screen->navigationItem()->titleView());
        QCOMPARE(titleLabel->text(), title);
        QCOMPARE(screen->phone()->parentWidget()->y(), qRound(platform::Screen::w(rowTop)));
        QCOMPARE(screen->nextBtn()->y(), qRound(platform::Screen::w(buttonTop)));
        QCOMPARE(screen->view()->findChild<QWidget *>("stepHeader") != nullptr, first);
        testsupport::typeInto(screen->phone(), "13912345678");
        testsupport::typeInto(screen->phone1(), "13912345678");
        testsupport::typeInto(screen->phone2(), QStringLiteral("王五"));
        stage.click(screen->nextBtn());
        Stage::flush();
        // Both say when the binding fails, and stay as typed.
        const auto huds = screen->xx()->findChildren<platform::ProgressHUD *>();
        QVERIFY(!huds.isEmpty());
        QCOMPARE(huds.last()->labelText(), QStringLiteral("添加失败"));
        QCOMPARE(stage.top(), screen);
        QCOMPARE(screen->phone2()->text(), QStringLiteral("王五"));
        testsupport::saveScreen(stage.window.get(),
                                first ? "withdraw_info2" : "withdraw_zhifubaoinfo");
        // Back: one screen for the first binding, the account choice for a further account.
        screen->goBack();
        Stage::settle();
        QCOMPARE(stage.stack().size(), 3);
    }

    // ---- Identity check ----

    void maskedHints_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("hint");
        QTest::newRow("mobile") << "13912345678"
                                << "139***5678";
        QTest::newRow("seven characters") << "1234567"
                                          << "";
        QTest::newRow("@ at index 3") << "abc@x.cn"
                                      << "abc***@x.cn";
        QTest::newRow("@ early, long") << "ab@xyz.cn"
                                       << "ab***@xyz.cn";
        QTest::newRow("empty") << ""
                               << "";
    }
    void maskedHints()
    {
        QFETCH(QString, account);
        QFETCH(QString, hint);
        Stage stage;
        auto *screen = new V2Yan2ViewController;
        // The account and the phone number are handed over before the push, so they are in place
        // by the time the screen is shown and fills its fields.
        screen->setCodeStr(account);
        screen->setPhoneNum(kBoundPhone);
        push(stage, screen);
        QCOMPARE(screen->zhifuStr()->placeholderText(), hint);
        QCOMPARE(screen->phoneText()->text(), kBoundPhone);
    }

    void identityRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("phoneKept");
        QTest::addColumn<bool>("usable");
        QTest::newRow("complete") << "王五"
                                  << "13800000000"
                                  << "1"
                                  << "13800000000" << true;
        QTest::newRow("a pasted 15-digit number") << "王五"
                                                  << "138000000001234"
                                                  << "1"
                                                  << "13800000000" << true;
        QTest::newRow("emoji name") << kEmoji << "13800000000"
                                    << "1"
                                    << "13800000000" << false;
        QTest::newRow("no code") << "王五"
                                 << "13800000000"
                                 << ""
                                 << "13800000000" << false;
        QTest::newRow("short number") << "王五"
                                      << "1380000"
                                      << "1"
                                      << "1380000" << false;
    }
    void identityRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, phoneKept);
        QFETCH(bool, usable);
        Stage stage;
        auto *screen = push(stage, new V2Yan2ViewController);
        // Taken before the first edit, since typing moves the view. The lifted and the lowered
        // position are both measured against it.
        const int resting = screen->view()->y();
        testsupport::typeInto(screen->nameField(), name);
        testsupport::typeInto(screen->codeText(), code);
        Stage::paste(screen->phoneText(), phone);
        QCOMPARE(screen->phoneText()->text(), phoneKept);
        // The emoji are removed as they are typed, which leaves this name empty; that is why its
        // row is unusable although the number and the code are complete.
        QCOMPARE(screen->nameField()->text(), name == kEmoji ? QString() : name);
        QCOMPARE(screen->nextBtn()->isEnabled(), usable);
        // Editing the number or the code lifts the view; the keyboard going down lowers it.
        Stage::settle(V2Yan2ViewController::moveMs);
        // Two fields that lift the view have been edited by now, yet the offset is a single step
        // of 144 units: a second edit must not lift it further.
        QCOMPARE(screen->view()->y(), resting + qRound(platform::Screen::w(-144)));
        platform::NotificationCenter::defaultCenter().postNotification(
            platform::Keyboard::didHideNotification);
        Stage::settle(V2Yan2ViewController::moveMs);
        QCOMPARE(screen->view()->y(), resting);
    }

    // ---- Amount ----

    void amounts_data()
    {
        // The rows expect a minimum of 1000 and a balance of 5000. The text is read as a whole
        // number up to the first character that doesn't fit: "12.9" gives 12 and " 1500abc" gives
        // 1500. A value out of range is replaced in the field by the nearest bound and the tap
        // goes no further; both bounds themselves pass.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("passes");
        QTest::newRow("decimal") << "12.9"
                                 << "1000"
                                 << "最小提现1000根噢！" << false;
        QTest::newRow("blank and letters") << " 1500abc"
                                           << "1500"
                                           << "" << true;
        QTest::newRow("negative") << "-5"
                                  << "1000"
                                  << "最小提现1000根噢！" << false;
        QTest::newRow("over the balance") << "7000"
                                          << "5000"
                                          << "超过最大余额数" << false;
        // Twenty-five nines don't fit into 64 bits, whose signed maximum has nineteen digits. The
        // amount has to count as above the balance; a wrapped or zeroed value would bring up the
        // minimum hint instead.
        QTest::newRow("25 digits") << QString(25, '9') << "5000"
                                   << "超过最大余额数" << false;
        QTest::newRow("the minimum") << "1000"
                                     << "1000"
                                     << "" << true;
        QTest::newRow("the balance") << "5000"
                                     << "5000"
                                     << "" << true;
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, toast);
        QFETCH(bool, passes);
        Stage stage;
        auto *screen = new V2Tixian2ViewController;
        screen->setAccountStr("13912345678");
        screen->setAccountName(QStringLiteral("王五"));
        push(stage, screen);
        QVERIFY(!screen->nextBtn()->isEnabled());
        testsupport::typeInto(screen->amountField(), typed);
        QVERIFY(screen->nextBtn()->isEnabled());
        stage.click(screen->nextBtn());
        Stage::settle();
        QCOMPARE(screen->amountField()->text(), after);
        const auto huds
            = screen->view()->findChild<QWidget *>("xx")->findChildren<platform::ProgressHUD *>();
        QCOMPARE(huds.isEmpty() ? QString() : huds.last()->labelText(), toast);
        QCOMPARE(stage.top() != screen, passes);
        // The amount is handed to the next screen through the shared alipayInfo, and only when the
        // check passes. A corrected amount stays in the field and is not stored until the user
        // taps again.
        QCOMPARE(PublicData::share().alipayInfo.value("wool").toString(),
                 passes ? after : QString());
    }

    // Typing enables the button and emptying the field doesn't disable it again, unlike on the
    // other forms. The tap then reads the empty text as an amount below the minimum and fills in
    // 1000.
    void anEmptiedAmountStillAnswers()
    {
        Stage stage;
        auto *screen = new V2Tixian2ViewController;
        screen->setAccountStr("13912345678");
        push(stage, screen);
        QCOMPARE(screen->view()->findChild<QLineEdit *>("phone")->text(), QString("139***5678"));
        QVERIFY(!screen->view()->findChild<QLineEdit *>("phone")->isEnabled());
        testsupport::typeInto(screen->amountField(), "1");
        QTest::keyClick(screen->amountField(), Qt::Key_Backspace);
        QVERIFY(screen->nextBtn()->isEnabled());
        stage.click(screen->nextBtn());
        QCOMPARE(screen->amountField()->text(), QString("1000"));
        testsupport::saveScreen(stage.window.get(), "withdraw_amount");
    }

    void placeholders_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("a balance") << QVariant("5000") << "可提现羊毛为5000根";
        QTest::newRow("none stored") << QVariant() << "可提现羊毛为根";
    }
    void placeholders()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, placeholder);
        Stage stage;
        // An invalid QVariant stands for a balance that was never stored, so the key is removed
        // instead of being set to an empty text. The placeholder then keeps its wording with no
        // number in it.
        if (stored.isValid())
            platform::UserDefaults::standard().setObject(stored, DefaultsKeys::vy_rmb);
        else
            platform::UserDefaults::standard().removeObjectForKey(DefaultsKeys::vy_rmb);
        auto *screen = new V2Tixian2ViewController;
        screen->setAccountStr("1234567");
        push(stage, screen);
        QCOMPARE(screen->amountField()->placeholderText(), placeholder);
        // An account under eight characters is not shown, and the field stays editable.
        QCOMPARE(screen->view()->findChild<QLineEdit *>("phone")->text(), QString());
        QVERIFY(screen->view()->findChild<QLineEdit *>("phone")->isEnabled());
    }
};

QTEST_MAIN(WalletFormsTest)
#include "tst_walletforms.moc"
