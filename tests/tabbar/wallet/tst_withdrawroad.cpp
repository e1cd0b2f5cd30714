#include "WalletFixture.h"

#include "DemoHome.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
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
QStringList logged;
void keep(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged << message;
}

// Fills the further-account form that is in front and sends it; true when the choice list is
// back in front.
bool bindSecondAccount(Stage &stage)
{
    auto *further = stage.top<V2ZhifubaoInfoViewController>();
    if (!further)
        return false;
    testsupport::typeInto(further->phone(), "second@example.cn");
    testsupport::typeInto(further->phone1(), "second@example.cn");
    testsupport::typeInto(further->phone2(), QStringLiteral("王五"));
    stage.click(further->nextBtn());
    Stage::flush();
    return stage.stack() == QStringList({"mineTab", "walletHome", "V2TixianViewController"});
}

// Types `amount` on the amount screen in front and sets `password` on the two password screens
// that follow it (pages, not the sheet of a user who has one); the success page it reaches, or
// null.
V2TixianSuccessViewController *withdrawSettingPassword(Stage &stage, const QString &amount,
                                                       const QString &password)
{
    auto *amountScreen = stage.top<V2Tixian2ViewController>();
    if (!amountScreen)
        return nullptr;
    testsupport::typeInto(amountScreen->amountField(), amount);
    stage.click(amountScreen->nextBtn());
    stage.settle();
    auto *entry = stage.top<V2TXPWSViewController>();
    if (stage.sheet() || !entry)
        return nullptr;
    QTest::keyClicks(entry->pwdTextField(), password);
    stage.settle();
    auto *confirm = stage.top<V2TXPWS2ViewController>();
    if (!confirm)
        return nullptr;
    QTest::keyClicks(confirm->pwdTextField(), password);
    stage.click(confirm->nextBtn());
    Stage::flush();
    return stage.top<V2TixianSuccessViewController>();
}
} // namespace

// The withdrawal road against the demo server: a first binding with the code it prints, a new
// password, a withdrawal and its success page, the balance lowered in the server's store; then
// a second withdrawal confirmed on the password sheet, and a further account bound on it.
class WithdrawRoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstBindingPasswordAndWithdrawals()
    {
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keep);
        Stage stage;
        QStringList printed;
        testsupport::DemoHome demo([&printed](const QString &line) { printed << line; });
        QVERIFY(demo.isListening());
        demo::DemoStore &store = demo.server().store();
        const qint64 user = store.createUser("13600000001", "secret", QStringLiteral("主播"), {});
        QVERIFY(user > 0);
        Stage::signIn(QString::number(user));
        const qint64 grant = store.wallet(user).balance;
        QCOMPARE(grant, demo::DemoStore::demoGrant);
        // The wallet home stores the balance the amount screen checks.
        platform::UserDefaults::standard().setObject(QString::number(grant), DefaultsKeys::vy_rmb);

        auto *choice = stage.open();
        QVERIFY(choice->isSet());
        stage.click(choice->view()->findChild<platform::View *>("addAccount"));
        stage.settle();
        auto *phone = stage.top<V2TixianInfoViewController>();
        QVERIFY(phone);
        testsupport::typeInto(phone->phone(), "13600000001");
        stage.click(phone->codeBtn());
        Stage::flush();
        const QString code = demo.server().lastCode("13600000001");
        QVERIFY(!code.isEmpty());
        QCOMPARE(printed.filter(code).size(), 1);
        testsupport::typeInto(phone->phone1(), code);
        stage.click(phone->nextBtn());
        Stage::flush();

        auto *entry = stage.top<V2TixianInfo2ViewController>();
        QVERIFY(entry);
        testsupport::typeInto(entry->phone(), "host@example.cn");
        testsupport::typeInto(entry->phone1(), "host@example.cn");
        testsupport::typeInto(entry->phone2(), QStringLiteral("王五"));
        stage.click(entry->nextBtn());
        Stage::flush();
        QCOMPARE(store.accounts(user).size(), 1);
        QCOMPARE(store.accounts(user).first().phone, QString("13600000001"));

        auto *success = withdrawSettingPassword(stage, "3000", "135790");
        QVERIFY(success);
        QCOMPARE(store.wallet(user).balance, grant - 3000);
        QCOMPARE(store.withdrawalCount(user), 1);
        QVERIFY(store.wallet(user).hasPassword);
        stage.click(success->nextBtn());
        stage.settle();
        QCOMPARE(stage.stack(), QStringList({"mineTab", "walletHome"}));

        // Again, now with a password: the sheet confirms it.
        platform::UserDefaults::standard().setObject(QString::number(grant - 3000),
                                                     DefaultsKeys::vy_rmb);
        stage.nav->pushViewController(new V2TixianViewController, false);
        Stage::flush();
        QVERIFY(PublicData::share().isSecond);
        stage.tapRow(0);
        auto *amount = stage.top<V2Tixian2ViewController>();
        QVERIFY(amount);
        testsupport::typeInto(amount->amountField(), "1000");
        stage.click(amount->nextBtn());
        stage.settle();
        stage.confirmOnSheet("135790");
        Stage::flush();
        QVERIFY(stage.top<V2TixianSuccessViewController>());
        QCOMPARE(store.wallet(user).balance, grant - 4000);
        QCOMPARE(store.withdrawalCount(user), 2);
        stage.click(stage.top<V2TixianSuccessViewController>()->nextBtn());
        stage.settle();

        // A further account: the password confirmed on the sheet is the proof the binding
        // needs; a wrong one binds nothing.
        choice = new V2TixianViewController;
        stage.nav->pushViewController(choice, false);
        Stage::flush();
        QVERIFY(!choice->isSet());
        auto *footer = choice->view()->findChild<platform::View *>("addAccount");
        stage.click(footer);
        stage.confirmOnSheet("000000");
        Stage::flush();
        stage.answerAlert(1);
        QCOMPARE(stage.stack(), QStringList({"mineTab", "walletHome", "V2TixianViewController"}));
        stage.click(footer);
        stage.confirmOnSheet("135790");
        Stage::flush();
        QVERIFY(bindSecondAccount(stage));
        QCOMPARE(store.accounts(user).size(), 2);
        QCOMPARE(choice->accountArray().size(), 2);
        // That proof is used up: a withdrawal sent on its own now is refused.
        bool refused = false;
        QDVNetworkManager::share()->tixianMoney(
            QDV::dataForm({{"user_id", QString::number(user)},
                           {"wool", "1000"},
                           {"zhifubao_xingming", QStringLiteral("王五")},
                           {"zhifubao", "host@example.cn"}}),
            [&refused](const QVariant &, bool ok) { refused = !ok; }, nullptr);
        QTRY_VERIFY(refused);
        QCOMPARE(store.wallet(user).balance, grant - 4000);
        // The server printed the codes it sent, never a password; the client logged neither.
        QVERIFY(printed.filter("135790").isEmpty());
        qInstallMessageHandler(previous);
        QVERIFY(!logged.isEmpty());
        QVERIFY(logged.filter("135790").isEmpty());
        QVERIFY(logged.filter(code).isEmpty());
    }

    // An account bound earlier with no password yet: the first password, set on the way,
    // sends the pending withdrawal. A further account then goes through the forgotten
    // password: the identity check with the code sent to the account's phone, a new password,
    // the binding, and back on the account choice.
    void passwordLaterThenAFurtherAccountOnAForgottenOne()
    {
        Stage stage;
        testsupport::DemoHome demo;
        QVERIFY(demo.isListening());
        demo::DemoStore &store = demo.server().store();
        const QString phone = "13600000002";
        const qint64 user = store.createUser(phone, "secret", QStringLiteral("主播"), {});
        QVERIFY(user > 0);
        QVERIFY(store.bindAccount(user, {"host@example.cn", QStringLiteral("王五"), phone}));
        Stage::signIn(QString::number(user));
        const qint64 grant = store.wallet(user).balance;
        platform::UserDefaults::standard().setObject(QString::number(grant), DefaultsKeys::vy_rmb);

        auto *choice = stage.open();
        QVERIFY(!choice->isSet());
        QVERIFY(!PublicData::share().isSecond);
        stage.tapRow(0);
        auto *success = withdrawSettingPassword(stage, "2000", "135790");
        QVERIFY(success);
        QCOMPARE(store.wallet(user).balance, grant - 2000);
        stage.click(success->nextBtn());
        stage.settle();
        QCOMPARE(stage.stack(), QStringList({"mineTab", "walletHome"}));

        choice = new V2TixianViewController;
        stage.nav->pushViewController(choice, false);
        Stage::flush();
        QVERIFY(PublicData::share().isSecond);
        stage.click(choice->view()->findChild<platform::View *>("addAccount"));
        stage.confirmOnSheet("000000");
        Stage::flush();
        stage.answerAlert(0);
        Stage::flush();
        QVERIFY(PublicData::share().isAccount);
        QVERIFY(stage.top<V2YanZhengViewController>());
        stage.tapRow(0);
        auto *check = stage.top<V2Yan2ViewController>();
        QVERIFY(check);
        QCOMPARE(check->phoneText()->text(), phone);
        stage.click(check->codeBtn());
        Stage::flush();
        const QString code = demo.server().lastCode(phone);
        QVERIFY(!code.isEmpty());
        testsupport::typeInto(check->zhifuStr(), "host@example.cn");
        testsupport::typeInto(check->nameField(), QStringLiteral("王五"));
        testsupport::typeInto(check->codeText(), code);
        stage.click(check->nextBtn());
        Stage::flush();
        QTest::keyClicks(stage.top<V2TXPWSViewController>()->pwdTextField(), "246802");
        stage.settle();
        auto *confirm = stage.top<V2TXPWS2ViewController>();
        QVERIFY(confirm);
        QTest::keyClicks(confirm->pwdTextField(), "246802");
        stage.click(confirm->nextBtn());
        Stage::flush();
        QVERIFY(bindSecondAccount(stage));
        QCOMPARE(store.accounts(user).size(), 2);
        QCOMPARE(choice->accountArray().size(), 2);
        QCOMPARE(store.wallet(user).balance, grant - 2000);
        testsupport::saveScreen(stage.window.get(), "withdraw_further_demo");
    }
};

QTEST_MAIN(WithdrawRoadTest)
#include "tst_withdrawroad.moc"
