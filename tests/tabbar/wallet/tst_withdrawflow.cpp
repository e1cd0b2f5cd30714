/*
 * Drives the withdrawal screens through real key presses and clicks in a window, with a server
 * whose answers can be held back or made to fail. A test builds its own Stage, fills `wallet` with
 * accounts and a password before the account choice asks for them, walks the navigation stack and
 * then reads the last requests sent. The private helpers each cover one stretch of the flow and
 * expect their first screen to be on top already. PublicData is shared by the screens: alipayInfo
 * carries the pending withdrawal to the password screens, isSecond tells whether a password
 * exists, and isAccount whether the password was reset to add an account. Screens appear and
 * answers arrive through the event loop, so settle() or flush() has to come between an action and
 * the check of its result.
 */
#include "WalletFixture.h"

#include "platform/ui/Keyboard.h"

#include "tabbar/wallet/V2TXPWS2ViewController.h"
#include "tabbar/wallet/V2TXPWSViewController.h"
#include "tabbar/wallet/V2Tixian2ViewController.h"
#include "tabbar/wallet/V2TixianInfo2ViewController.h"
#include "tabbar/wallet/V2TixianInfoViewController.h"
#include "tabbar/wallet/V2TixianSuccessViewController.h"
#include "tabbar/wallet/V2Yan2ViewController.h"
#include "tabbar/wallet/V2YanZhengViewController.h"
#include "tabbar/wallet/V2ZhifubaoInfoViewController.h"

using namespace wallettest;

namespace {
// Names of the three lowest screens, bottom first. Positions matter too: the wallet home is at 1,
// which is where leaveForTheWalletThenAnswer() pops to.
const QStringList kBase {"mineTab", "walletHome", "V2TixianViewController"};

// Expected stack for screens pushed above the account choice, in push order:
// base({"V2Tixian2ViewController"}) is four names with the amount screen last, which is the top.
QStringList base(const QStringList &more)
{
    return kBase + more;
}
} // namespace

// The six orders of screens of the withdrawal flow, each from the stack [mine tab, wallet
// home, account choice], checked on the wire, in PublicData and by the stack after each step.
class WithdrawFlowTest : public QObject
{
    Q_OBJECT

    // The two password screens: six digits twice, then "下一步".
    void setPassword(Stage &stage, const QString &digits)
    {
        // Needs the first password screen on top and leaves whatever the stored password leads to.
        // That differs by caller, the success page or the entry of a further account, so the end
        // is checked there and not here.
        QVERIFY(stage.top<V2TXPWSViewController>());
        // The box is first responder as the screen is built: the number pad is up as it shows.
        auto numberPadFor = [](QWidget *box) {
            return platform::Keyboard::shared().isVisible()
                && platform::Keyboard::shared().page() == platform::Keyboard::Page::NumberPad
                && QApplication::focusWidget() == box;
        };
        // Keys typed below go straight to the box, so this is the check that a user could type
        // without tapping it first: the pad is visible, shows digits, and the box holds the focus.
        QVERIFY(numberPadFor(stage.top<V2TXPWSViewController>()->pwdTextField()));
        // The digits go in as two halves so that the picture shows a partly filled box: "135790"
        // is typed as "135", then "790". A picture after the sixth digit would come too late, as
        // that digit already moves the flow on.
        QTest::keyClicks(stage.top<V2TXPWSViewController>()->pwdTextField(), digits.left(3));
        testsupport::saveScreen(stage.window.get(), "withdraw_password");
        QTest::keyClicks(stage.top<V2TXPWSViewController>()->pwdTextField(), digits.mid(3));
        stage.settle();
        // The sixth digit alone pushes the confirmation screen; no button is pressed on the first
        // one.
        auto *confirm = stage.top<V2TXPWS2ViewController>();
        QVERIFY(confirm);
        // The first entry travels with the new screen, which needs it to compare with the second
        // entry.
        QCOMPARE(confirm->pwd(), digits);
        QVERIFY(numberPadFor(confirm->pwdTextField()));
        QTest::keyClicks(confirm->pwdTextField(), digits);
        testsupport::saveScreen(stage.window.get(), "withdraw_password_confirm");
        // Unlike the first screen, this one waits for its button. The press stores the password
        // and, with a withdrawal pending, sends that after the answer, so the flush has to see
        // more than one exchange through.
        stage.click(confirm->nextBtn());
        Stage::flush();
    }

    // The identity check of a forgotten password, from its list to the first password screen.
    void proveIdentity(Stage &stage)
    {
        // Needs the identity list on top and at least one account in the wallet, because the
        // account typed further down is read from there.
        QVERIFY(stage.top<V2YanZhengViewController>());
        Stage::flush();
        testsupport::saveScreen(stage.window.get(), "withdraw_identity_list");
        stage.tapRow(0);
        auto *check = stage.top<V2Yan2ViewController>();
        QVERIFY(check);
        // The phone number is already filled in with the bound one; the test types none, and the
        // same number must come out in both the code request and the identity request.
        QCOMPARE(check->phoneText()->text(), kBoundPhone);
        stage.click(check->codeBtn());
        Stage::flush();
        QCOMPARE(stage.last(kForgetCode).arg("phone_number"), kBoundPhone);
        // The account comes from the first wallet entry and is not written out here, so the helper
        // fits any caller's account. With an empty list value(0) would give an empty string.
        testsupport::typeInto(check->zhifuStr(),
                              stage.wallet.accounts.value(0).toMap().value("zhifubao").toString());
        testsupport::typeInto(check->nameField(), QStringLiteral("王五"));
        testsupport::typeInto(check->codeText(), kGoodCode);
        // Checked before the click because a disabled button ignores it, and the failure would
        // then show up only later as a missing identity request.
        QVERIFY(check->nextBtn()->isEnabled());
        testsupport::saveScreen(stage.window.get(), "withdraw_identity_check");
        stage.click(check->nextBtn());
        Stage::flush();
        const wire::WireRequest identity = stage.last(kIdentity);
        QCOMPARE(identity.arg("user_id"), QString("42"));
        QCOMPARE(identity.arg("zhifubao_xingming"), QString("王五"));
        QCOMPARE(identity.arg("phone_number"), kBoundPhone);
        QCOMPARE(identity.arg("code"), kGoodCode);
    }

    // The amount screen on top: an amount and "申请提现".
    void askFor(Stage &stage, const QString &amount)
    {
        // Needs the amount screen on top with an empty field, as typeInto() adds to the text
        // already there. What follows depends on the password: with one the sheet comes up,
        // without one the first password screen is pushed. Callers check which.
        auto *amountScreen = stage.top<V2Tixian2ViewController>();
        QVERIFY(amountScreen);
        testsupport::typeInto(amountScreen->amountField(), amount);
        stage.click(amountScreen->nextBtn());
        stage.settle();
    }

    // One account and a password; 2000 asked for and the password confirmed on the sheet,
    // while the server holds its answer to `held`.
    void confirmWhileHolding(Stage &stage, const QString &held)
    {
        // The wallet has to be filled before open(), which asks for the account list.
        stage.wallet.accounts = {account("13912345678")};
        stage.wallet.password = "123456";
        stage.open();
        stage.tapRow(0);
        // Which request is named decides how far the flow gets. With kPasswordCheck it stops
        // before any withdrawal is sent; with kWithdraw the check is answered and the withdrawal
        // itself is left waiting.
        stage.wallet.holding = {held};
        askFor(stage, "2000");
        stage.confirmOnSheet("123456");
        // Polls until the request has reached the server. Going on earlier would let a test leave
        // or edit before anything was out, and the late answer would not be tested at all.
        QTRY_COMPARE(stage.server->heldCount(), 1);
    }

    // The user goes back to the wallet home; then the held answer comes.
    void leaveForTheWalletThenAnswer(Stage &stage)
    {
        // Position 1 is the wallet home, so this takes the account choice and the amount screen
        // off together. It has to be finished before release(), or the answer would still find its
        // screen on the stack.
        stage.nav->popToViewController(stage.nav->viewControllers().at(1), false);
        stage.settle();
        stage.server->release();
        Stage::flush();
        // The answer has been handled by now, so a push made by it would show here as a third
        // name.
        QCOMPARE(stage.stack(), QStringList({"mineTab", "walletHome"}));
    }

    // End state shared by the successful withdrawals. The amount is passed as `wool`, in the text
    // form in which it is sent; the name is fixed, so callers have to use an account held by "王五".
    void checkWithdrawal(Stage &stage, const QString &account, const QString &wool)
    {
        const wire::WireRequest sent = stage.last(kWithdraw);
        QCOMPARE(sent.arg("user_id"), QString("42"));
        QCOMPARE(sent.arg("wool"), wool);
        QCOMPARE(sent.arg("zhifubao"), account);
        QCOMPARE(sent.arg("zhifubao_xingming"), QString("王五"));
        // A withdrawal that was taken must leave nothing pending, or a later password change could
        // find it again. The text is printed only when the check fails.
        QVERIFY2(PublicData::share().alipayInfo.isEmpty(), "the pending withdrawal stays");
        QVERIFY(stage.top<V2TixianSuccessViewController>());
    }

    // Needs the success page on top. However deep the stack is, seven or nine screens in the
    // callers, the button must cut it down to the lowest two.
    void backToTheWallet(Stage &stage)
    {
        testsupport::saveScreen(stage.window.get(), "withdraw_success");
        stage.click(stage.top<V2TixianSuccessViewController>()->nextBtn());
        stage.settle();
        QCOMPARE(stage.stack(), QStringList({"mineTab", "walletHome"}));
    }

private Q_SLOTS:
    void firstBinding()
    {
        Stage stage;
        auto *choice = stage.open();
        // The wallet is left empty here, so isSet() is true. With one account and still no
        // password it is false, as withdrawalWithoutAPassword() checks; isSecond is false in both
        // cases.
        QVERIFY(choice->isSet());
        QVERIFY(!PublicData::share().isSecond);
        QCOMPARE(stage.last(kAccounts).arg("user_id"), QString("42"));
        stage.click(choice->view()->findChild<platform::View *>("addAccount"));
        stage.settle();
        QCOMPARE(stage.stack(), base({"V2TixianInfoViewController"}));
        // Without a password there is nothing to ask for, so the press goes straight to the phone
        // check. aFurtherAccount() makes the same press with a password and gets the sheet.
        QVERIFY(!stage.sheet());

        auto *phone = stage.top<V2TixianInfoViewController>();
        testsupport::typeInto(phone->phone(), "13800000000");
        stage.click(phone->codeBtn());
        testsupport::typeInto(phone->phone1(), kGoodCode);
        testsupport::saveScreen(stage.window.get(), "withdraw_phonecheck");
        stage.click(phone->nextBtn());
        Stage::flush();
        QCOMPARE(stage.last(kPhoneCode).arg("phone_number"), QString("13800000000"));
        const wire::WireRequest check = stage.last(kPhoneCheck);
        QCOMPARE(check.arg("user_id"), QString("42"));
        QCOMPARE(check.arg("code"), kGoodCode);
        QCOMPARE(stage.stack(),
                 base({"V2TixianInfoViewController", "V2TixianInfo2ViewController"}));

        auto *entry = stage.top<V2TixianInfo2ViewController>();
        testsupport::typeInto(entry->phone(), "13912345678");
        // The account is entered twice, in phone() and phone1(), and the holder's name goes into
        // phone2(). The binding request below shows which field ends up in which argument.
        testsupport::typeInto(entry->phone1(), "13912345678");
        testsupport::typeInto(entry->phone2(), QStringLiteral("王五"));
        stage.click(entry->nextBtn());
        Stage::flush();
        QCOMPARE(stage.last(kBind).arg("zhifubao"), QString("13912345678"));
        QCOMPARE(stage.last(kBind).arg("zhifubao_xingming"), QString("王五"));
        QCOMPARE(stage.stack(),
                 base({"V2TixianInfoViewController", "V2TixianInfo2ViewController",
                       "V2Tixian2ViewController"}));
        QCOMPARE(stage.top<V2Tixian2ViewController>()->accountStr(), QString("13912345678"));

        askFor(stage, "2000");
        // No password exists yet, so the amount is only put aside in alipayInfo. The withdrawal
        // goes out after setPassword().
        QVERIFY(!stage.sheet());
        const QVariantMap pending = PublicData::share().alipayInfo;
        QCOMPARE(pending.value("wool").toString(), QString("2000"));
        QCOMPARE(pending.value("zhifubao").toString(), QString("13912345678"));
        // Three base screens, the phone check, the account entry, the amount and the first
        // password screen make seven. The confirmation and the success page bring it to the nine
        // checked below.
        QCOMPARE(stage.stack().size(), 7);
        setPassword(stage, "135790");
        QCOMPARE(stage.last(kSetPassword).arg("zhifu_mima"), QString("135790"));
        checkWithdrawal(stage, "13912345678", "2000");
        QCOMPARE(stage.stack().size(), 9);
        backToTheWallet(stage);
    }

    void withdrawalWithAPassword()
    {
        Stage stage;
        stage.wallet.accounts = {account("payee@example.cn")};
        stage.wallet.password = "123456";
        stage.open();
        QVERIFY(PublicData::share().isSecond);
        stage.tapRow(0);
        QCOMPARE(stage.stack(), base({"V2Tixian2ViewController"}));
        // The field keeps only the digits: " 1500abc" becomes "1500", and the same text must reach
        // the wire as `wool`.
        askFor(stage, " 1500abc");
        QVERIFY(stage.sheet());
        QCOMPARE(stage.sheet()->title(), QStringLiteral("提现"));
        QCOMPARE(stage.top<V2Tixian2ViewController>()->amountField()->text(), QString("1500"));
        stage.confirmOnSheet("123456");
        Stage::flush();
        QCOMPARE(stage.last(kPasswordCheck).arg("password"), QString("123456"));
        // The withdrawal follows the answer to the password check, and both are through after the
        // one flush above.
        checkWithdrawal(stage, "payee@example.cn", "1500");
        QCOMPARE(stage.stack(), base({"V2Tixian2ViewController", "V2TixianSuccessViewController"}));
        // The success page's back button returns to the wallet home too.
        stage.top<V2TixianSuccessViewController>()->goBack();
        stage.settle();
        QCOMPARE(stage.stack(), QStringList({"mineTab", "walletHome"}));
    }

    void withdrawalWithAForgottenPassword()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        stage.wallet.password = "123456";
        stage.open();
        stage.tapRow(0);
        askFor(stage, "3000");
        // Any six digits other than the wallet's "123456" do here. The server refuses them, and
        // the withdrawal must not have been sent along with the check.
        stage.confirmOnSheet("000000");
        Stage::flush();
        QVERIFY(stage.alert());
        QCOMPARE(stage.alert()->message(), QStringLiteral("密码输入错误"));
        QCOMPARE(stage.server->requestsTo(kWithdraw).size(), 0);
        // Answer 0 takes the way for a forgotten password and pushes the identity list.
        stage.answerAlert(0);
        QCOMPARE(stage.stack(), base({"V2Tixian2ViewController", "V2YanZhengViewController"}));
        // The password is being reset for a withdrawal and not for a new account, so the flow must
        // end on the success page. aFurtherAccountWithAForgottenPassword() has the other value and
        // the other end.
        QVERIFY(!PublicData::share().isAccount);
        proveIdentity(stage);
        QCOMPARE(stage.stack(),
                 base({"V2Tixian2ViewController", "V2YanZhengViewController",
                       "V2Yan2ViewController", "V2TXPWSViewController"}));
        setPassword(stage, "246802");
        // The 3000 was entered before the identity check and the new password; it has to survive
        // both unchanged.
        checkWithdrawal(stage, "13912345678", "3000");
        // Three base screens plus the amount, the identity list, the identity check, two password
        // screens and the success page make nine.
        QCOMPARE(stage.stack().size(), 9);
        backToTheWallet(stage);
    }

    void withdrawalWithoutAPassword()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        stage.open();
        QVERIFY(!PublicData::share().isSecond);
        QVERIFY(!stage.top<V2TixianViewController>()->isSet());
        stage.tapRow(0);
        askFor(stage, "5000");
        QCOMPARE(stage.stack(), base({"V2Tixian2ViewController", "V2TXPWSViewController"}));
        // With no password stored there is nothing to compare with, so the flow goes straight to
        // choosing one and no check is sent.
        QCOMPARE(stage.server->requestsTo(kPasswordCheck).size(), 0);
        setPassword(stage, "112233");
        checkWithdrawal(stage, "13912345678", "5000");
        QCOMPARE(stage.stack().size(), 7);
        backToTheWallet(stage);
    }

    void aFurtherAccount()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        stage.wallet.password = "123456";
        auto *choice = stage.open();
        QCOMPARE(choice->accountArray().size(), 1);
        stage.click(choice->view()->findChild<platform::View *>("addAccount"));
        // Once a password exists, adding an account needs it first; the entry screen is pushed
        // only after the server has accepted it.
        QVERIFY(stage.sheet());
        QCOMPARE(stage.sheet()->title(), QStringLiteral("提现密码验证身份"));
        stage.confirmOnSheet("123456");
        Stage::flush();
        QCOMPARE(stage.stack(), base({"V2ZhifubaoInfoViewController"}));
        auto *entry = stage.top<V2ZhifubaoInfoViewController>();
        testsupport::typeInto(entry->phone(), "second@example.cn");
        testsupport::typeInto(entry->phone1(), "second@example.cn");
        testsupport::typeInto(entry->phone2(), QStringLiteral("王五"));
        stage.click(entry->nextBtn());
        Stage::flush();
        QCOMPARE(stage.last(kBind).arg("zhifubao"), QString("second@example.cn"));
        // Binding a further account ends at the account choice, whereas a first binding goes on to
        // the amount screen. `choice` stays usable below because that screen never left the stack.
        QCOMPARE(stage.stack(), kBase);
        // The list is asked again as the screen shows again.
        QCOMPARE(choice->accountArray().size(), 2);
        QCOMPARE(stage.server->requestsTo(kWithdraw).size(), 0);
    }

    void aFurtherAccountWithAForgottenPassword()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        stage.wallet.password = "123456";
        auto *choice = stage.open();
        stage.click(choice->view()->findChild<platform::View *>("addAccount"));
        stage.confirmOnSheet("999999");
        Stage::flush();
        stage.answerAlert(0);
        // Set by the forgotten password of the account sheet. It is what sends the flow to the
        // account entry after the new password, with no withdrawal.
        QVERIFY(PublicData::share().isAccount);
        QCOMPARE(stage.stack(), base({"V2YanZhengViewController"}));
        proveIdentity(stage);
        setPassword(stage, "864200");
        QCOMPARE(stage.stack(),
                 base({"V2YanZhengViewController", "V2Yan2ViewController", "V2TXPWSViewController",
                       "V2TXPWS2ViewController", "V2ZhifubaoInfoViewController"}));
        QCOMPARE(stage.server->requestsTo(kWithdraw).size(), 0);
        auto *entry = stage.top<V2ZhifubaoInfoViewController>();
        testsupport::typeInto(entry->phone(), "third@example.cn");
        testsupport::typeInto(entry->phone1(), "third@example.cn");
        testsupport::typeInto(entry->phone2(), QStringLiteral("王五"));
        stage.click(entry->nextBtn());
        Stage::flush();
        // One step takes off all the screens above the account choice, the two password screens
        // and the identity check included.
        QCOMPARE(stage.stack(), kBase);
        QVERIFY2(!PublicData::share().isAccount, "the account choice starts over");
    }

    // Returns by position pop one screen, and log it, when the stack is shorter than the flow
    // expects.
    void shortStacks()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        // The window is put together by hand because open() would bring the full base stack, and
        // this test needs a single screen below the one it leaves.
        stage.window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        auto *amount = new V2Tixian2ViewController;
        amount->setAccountStr("13912345678");
        amount->setAccountName(QStringLiteral("王五"));
        stage.nav = new platform::NavigationController(new StandIn("mineTab"));
        stage.window->setRootViewController(stage.nav);
        stage.window->show();
        stage.nav->pushViewController(amount, false);
        Stage::flush();
        // Has to be registered before the message can appear. It is also a check: the test fails
        // if no such message is logged. In the full flow position 2 is the account choice; here
        // the stack ends at position 1, the amount screen itself.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position 2 below the top"));
        amount->goBack();
        // The amount screen asks before it lets go of the flow, and answer 1 confirms. The success
        // page below goes back without asking.
        stage.answerAlert(1);
        QCOMPARE(stage.stack(), QStringList({"mineTab"}));

        auto *success = new V2TixianSuccessViewController;
        stage.nav->pushViewController(success, false);
        stage.settle();
        // The wallet home would be at position 1, but in this stack of two that is the success
        // page itself, so no screen to return to lies there below the top.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position 1 below the top"));
        success->goBack();
        stage.settle();
        QCOMPARE(stage.stack(), QStringList({"mineTab"}));
    }

    // A reply that arrives after its screen left the flow moves nothing.
    void lateRepliesAfterLeaving()
    {
        Stage stage;
        confirmWhileHolding(stage, kWithdraw);
        QPointer<V2Tixian2ViewController> amount = stage.top<V2Tixian2ViewController>();
        // The withdrawal is out: "申请提现" takes no second press meanwhile.
        QVERIFY(amount->isBusy());
        stage.click(amount->nextBtn());
        QVERIFY(!stage.sheet());
        leaveForTheWalletThenAnswer(stage);
        // One request in all shows that the second press sent nothing, neither at once nor after
        // the answer was released.
        QCOMPARE(stage.server->requestsTo(kWithdraw).size(), 1);
        QVERIFY2(PublicData::share().alipayInfo.isEmpty(), "the withdrawal was taken");
    }

    // Late answers to screens popped meanwhile: the account list still tells the flow whether
    // a password exists; the stored password pushes nothing and sends no withdrawal.
    void lateListAndPasswordAfterLeaving()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        stage.wallet.password = "123456";
        // Has to be set before the account choice is pushed, as that push already asks for the
        // list. The screens are therefore stacked by hand, with the answer still out.
        stage.wallet.holding = {kAccounts};
        stage.window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        stage.nav = new platform::NavigationController(new StandIn("mineTab"));
        stage.window->setRootViewController(stage.nav);
        stage.window->show();
        stage.nav->pushViewController(new StandIn("walletHome"), false);
        stage.nav->pushViewController(new V2TixianViewController, false);
        QTRY_COMPARE(stage.server->heldCount(), 1);
        stage.nav->popViewController(false);
        stage.settle();
        stage.server->release();
        Stage::flush();
        QVERIFY(PublicData::share().isSecond);
        QCOMPARE(stage.stack(), QStringList({"mineTab", "walletHome"}));

        // This replaces the earlier entry, so the list asked for by the next account choice is
        // answered at once and only the password is held.
        stage.wallet.holding = {kSetPassword};
        stage.nav->pushViewController(new V2TixianViewController, false);
        Stage::flush();
        // Put in place by hand because the amount screen is skipped. With nothing pending, finding
        // no withdrawal at the end would prove nothing.
        PublicData::share().alipayInfo = {{"user_id", "42"}, {"wool", "2000"}};
        stage.nav->pushViewController(new V2TXPWSViewController, false);
        stage.settle();
        QTest::keyClicks(stage.top<V2TXPWSViewController>()->pwdTextField(), "123456");
        stage.settle();
        auto *confirm = stage.top<V2TXPWS2ViewController>();
        QTest::keyClicks(confirm->pwdTextField(), "123456");
        stage.click(confirm->nextBtn());
        QTRY_COMPARE(stage.server->heldCount(), 1);
        // A second press while the first is unanswered; the count of one password request below
        // shows that it was ignored.
        stage.click(confirm->nextBtn());
        leaveForTheWalletThenAnswer(stage);
        QCOMPARE(stage.server->requestsTo(kSetPassword).size(), 1);
        QCOMPARE(stage.server->requestsTo(kWithdraw).size(), 0);
    }

    void aLatePasswordCheckSendsNoWithdrawal()
    {
        Stage stage;
        confirmWhileHolding(stage, kPasswordCheck);
        leaveForTheWalletThenAnswer(stage);
        // The withdrawal is sent from the handling of the check's answer. With the amount screen
        // gone that answer must end there, even though the password was right.
        QCOMPARE(stage.server->requestsTo(kWithdraw).size(), 0);
    }

    // What goes out is what was checked: edits made while a check or a binding is out change
    // nothing that is sent.
    void editsWhileACheckIsOutAreNotSent()
    {
        Stage stage;
        confirmWhileHolding(stage, kPasswordCheck);
        // Over the balance of 5000, then below the minimum: neither was ever accepted.
        auto *amountScreen = stage.top<V2Tixian2ViewController>();
        testsupport::typeInto(amountScreen->amountField(), "9");
        // The field can still be edited while the check is out: "2000" and "9" make "20009". The
        // 2000 sent afterwards therefore cannot have been read from the field again.
        QCOMPARE(amountScreen->amountField()->text(), QString("20009"));
        stage.server->release();
        Stage::flush();
        checkWithdrawal(stage, "13912345678", "2000");
    }

    void editsWhileABindingIsOutAreNotPassedOn()
    {
        Stage stage;
        auto *choice = stage.open();
        stage.click(choice->view()->findChild<platform::View *>("addAccount"));
        stage.settle();
        auto *phone = stage.top<V2TixianInfoViewController>();
        testsupport::typeInto(phone->phone(), "13800000000");
        stage.click(phone->codeBtn());
        testsupport::typeInto(phone->phone1(), kGoodCode);
        stage.click(phone->nextBtn());
        Stage::flush();
        auto *entry = stage.top<V2TixianInfo2ViewController>();
        QVERIFY(entry);
        testsupport::typeInto(entry->phone(), "13912345678");
        testsupport::typeInto(entry->phone1(), "13912345678");
        testsupport::typeInto(entry->phone2(), QStringLiteral("王五"));
        // Set just before the press, so the code and phone check above are answered as usual and
        // only the binding waits.
        stage.wallet.holding = {kBind};
        stage.click(entry->nextBtn());
        QTRY_COMPARE(stage.server->heldCount(), 1);
        // The fields now read "139123456780" and "王五六". The amount screen must still be given the
        // account and name that were bound, or a withdrawal would go to an account the server
        // never saw.
        testsupport::typeInto(entry->phone(), "0");
        testsupport::typeInto(entry->phone2(), QStringLiteral("六"));
        stage.server->release();
        Stage::flush();
        QCOMPARE(stage.last(kBind).arg("zhifubao"), QString("13912345678"));
        auto *amountScreen = stage.top<V2Tixian2ViewController>();
        QVERIFY(amountScreen);
        QCOMPARE(amountScreen->accountStr(), QString("13912345678"));
        QCOMPARE(amountScreen->accountName(), QStringLiteral("王五"));
    }

    // "添加支付宝账户" pressed again while its password check is out starts nothing more.
    void aFurtherAccountOneAtATime()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        stage.wallet.password = "123456";
        auto *choice = stage.open();
        auto *footer = choice->view()->findChild<platform::View *>("addAccount");
        stage.click(footer);
        stage.wallet.holding = {kPasswordCheck};
        stage.confirmOnSheet("123456");
        QTRY_COMPARE(stage.server->heldCount(), 1);
        stage.click(footer);
        // Waits as long as a sheet takes to show; checked sooner, its absence could just mean that
        // it was not up yet.
        stage.settle(DCPaymentView::showMs);
        QVERIFY2(!stage.sheet(), "a second sheet while the check is out");
        stage.server->release();
        Stage::flush();
        QCOMPARE(stage.server->requestsTo(kPasswordCheck).size(), 1);
        // The held check still does its work once answered: one entry screen, not two, for the two
        // presses.
        QCOMPARE(stage.stack(), base({"V2ZhifubaoInfoViewController"}));
        // Once the check has answered, the footer works again.
        stage.top()->navigationController()->popViewController(false);
        stage.settle();
        stage.click(footer);
        QVERIFY(stage.sheet());
    }

    void failuresEnableTheButtonsAgain()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        stage.open();
        stage.tapRow(0);
        askFor(stage, "2000");
        // Three presses of the same button follow. The first fails at the password, the second
        // stores it and fails at the withdrawal, and the third gets through.
        stage.wallet.failing = {kSetPassword};
        QTest::keyClicks(stage.top<V2TXPWSViewController>()->pwdTextField(), "123456");
        stage.settle();
        auto *confirm = stage.top<V2TXPWS2ViewController>();
        QTest::keyClicks(confirm->pwdTextField(), "123456");
        stage.click(confirm->nextBtn());
        Stage::flush();
        // A failed answer has to clear the busy state, since a busy screen ignores its button and
        // the user could not try again.
        QVERIFY(!confirm->isBusy());
        QCOMPARE(stage.server->requestsTo(kWithdraw).size(), 0);
        // Replaces the list, so storing the password works again and only the withdrawal is
        // refused.
        stage.wallet.failing = {kWithdraw};
        stage.click(confirm->nextBtn());
        Stage::flush();
        QCOMPARE(stage.toast(), QStringLiteral("提现失败"));
        // A refused withdrawal stays pending; the next press takes its amount from here.
        QCOMPARE(PublicData::share().alipayInfo.value("wool").toString(), QString("2000"));
        stage.wallet.failing.clear();
        stage.click(confirm->nextBtn());
        Stage::flush();
        // Every press stores the password again, which gives three requests, while the withdrawal
        // was reached only by the last two.
        QCOMPARE(stage.server->requestsTo(kSetPassword).size(), 3);
        QCOMPARE(stage.server->requestsTo(kWithdraw).size(), 2);
        QVERIFY(stage.top<V2TixianSuccessViewController>());
    }

    void aMismatchStartsOver()
    {
        Stage stage;
        stage.wallet.accounts = {account("13912345678")};
        stage.open();
        stage.tapRow(0);
        askFor(stage, "2000");
        auto *first = stage.top<V2TXPWSViewController>();
        QTest::keyClicks(first->pwdTextField(), "123456");
        stage.settle();
        auto *confirm = stage.top<V2TXPWS2ViewController>();
        QTest::keyClicks(confirm->pwdTextField(), "654321");
        stage.click(confirm->nextBtn());
        stage.settle();
        // The same object as before, not a new screen: the flow goes back to it, so its old entry
        // and dots have to be cleared, as checked next.
        QCOMPARE(stage.top<V2TXPWSViewController>(), first);
        QVERIFY(!first->liangci()->isHidden());
        QCOMPARE(first->pwdTextField()->text(), QString());
        QCOMPARE(first->pwdTextField()->visibleDots(), 0);
        // The focus has to return as well, so that the new password can be typed at once.
        QVERIFY(first->pwdTextField()->hasFocus());
        // The two entries are compared on the screen, and a mismatch is never sent.
        QCOMPARE(stage.server->requestsTo(kSetPassword).size(), 0);
        // The back alert's "确认" returns to the account choice, which resets the flag.
        PublicData::share().isAccount = true;
        first->goBack();
        stage.answerAlert(1);
        Stage::flush();
        QCOMPARE(stage.stack(), kBase);
        QVERIFY(!PublicData::share().isAccount);
        testsupport::saveScreen(stage.window.get(), "withdraw_accountchoice");
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The helpers
// stay outside that section, as they take arguments. The moc include below is needed because the
// Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(WithdrawFlowTest)
#include "tst_withdrawflow.moc"
