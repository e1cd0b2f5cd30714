#include "DemoServerFixture.h"

using namespace demoservertest;

// The demo server's wallet and payments, answered through the application's own network
// manager.
class TestDemoWallet
    : public QObject
    , public DemoServerFixture
{
    Q_OBJECT

    // Asks for a code for `phone` and proves it for user `id` with the code the server sent.
    bool provesPhone(const QString &id, const QString &phone)
    {
        return postCall(&M::getPhoneCode, {{"phone_number", phone}}).success
            && postCall(
                   &M::yanzhengshouji,
                   {{"user_id", id}, {"phone_number", phone}, {"code", server->lastCode(phone)}})
                   .success;
    }

private Q_SLOTS:
    void init() { startFresh(); }
    void cleanup() { stop(); }

    // The wallet takes a step only when the one before it was made: a code that was sent,
    // a proved phone, a bound account, the right password; a withdrawal must lie between the
    // minimum and the balance, and lowers the balance.
    void walletRefusesWhatWasNotEarned()
    {
        const QString id = registerUser("13800000008", "secret8");
        const QString phone = "13800000008";
        const QVariantMap u {{"user_id", id}};
        const QVariantMap account {
            {"user_id", id}, {"zhifubao", "13912345678"}, {"zhifubao_xingming", "李四"}};

        // No accounts: another code, with the password flag.
        Reply list = postCall(&M::getZhifuList, u);
        QVERIFY(!list.success);
        QCOMPARE(list.result, QVariant("0"));
        // Binding before any phone was proved, and a phone check with a code never sent.
        QVERIFY(!postCall(&M::bindAlipay, account).success);
        QVERIFY(!postCall(&M::yanzhengshouji,
                          {{"user_id", id}, {"phone_number", phone}, {"code", "000000"}})
                     .success);
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        const QString code = server->lastCode(phone);
        QVERIFY(!postCall(&M::yanzhengshouji,
                          {{"user_id", id}, {"phone_number", phone}, {"code", "x" + code}})
                     .success);
        QVERIFY(
            postCall(&M::yanzhengshouji, {{"user_id", id}, {"phone_number", phone}, {"code", code}})
                .success);
        // A code is used once.
        QVERIFY(!postCall(&M::yanzhengshouji,
                          {{"user_id", id}, {"phone_number", phone}, {"code", code}})
                     .success);
        QVERIFY(postCall(&M::bindAlipay, account).success);
        QVERIFY(!postCall(&M::bindAlipay, account).success);

        list = postCall(&M::getZhifuList, u);
        QVERIFY(list.success);
        const QVariantMap reply = list.result.toMap();
        QCOMPARE(reply.value("code").toInt(), 3603);
        QCOMPARE(reply.value("is_zhifumima").toString(), QString("0"));
        const QVariantMap row = reply.value("info").toList().value(0).toMap();
        QCOMPARE(row.value("zhifubao").toString(), QString("13912345678"));
        QCOMPARE(row.value("zhifubao_xingming").toString(), QString("李四"));
        QCOMPARE(row.value("zhifu_telphone").toString(), phone);

        // The password: six digits, checked only when right, changed only after a proved
        // identity.
        QVERIFY(!postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "123456"}}).success);
        QVERIFY(!postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "12345a"}}).success);
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        QVERIFY(!postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "654321"}}).success);
        QVERIFY(postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "123456"}}).success);
        QVERIFY(!postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "654321"}}).success);
        QCOMPARE(postCall(&M::getZhifuList, u).result.toMap().value("is_zhifumima").toString(),
                 QString("1"));
        QVERIFY(postCall(&M::forgetCode, {{"phone_number", phone}}).success);
        QVariantMap identity = account;
        identity.insert("phone_number", phone);
        identity.insert("code", server->lastCode(phone));
        identity.insert("zhifubao_xingming", "别人");
        QVERIFY(!postCall(&M::forgetAlipayCode, identity).success);
        identity.insert("zhifubao_xingming", "李四");
        QVERIFY(postCall(&M::forgetAlipayCode, identity).success);
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "654321"}}).success);
        QVERIFY(postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "654321"}}).success);

        // Withdrawals: the demo grant is the balance.
        const qint64 grant = demo::DemoStore::demoGrant;
        QCOMPARE(server->store().wallet(id.toLongLong()).balance, grant);
        QVariantMap money = account;
        // Each try is made on a fresh password check: the withdrawal alone proves nothing.
        const auto prove = [&] {
            return postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "654321"}}).success;
        };
        for (const QString &wool : {QString("999"), QString::number(grant + 1), QString("12.9"),
                                    QString("-1000"), QString(""), QString(25, '9')}) {
            money.insert("wool", wool);
            QVERIFY(prove());
            QVERIFY2(!postCall(&M::tixianMoney, money).success, qPrintable(wool));
        }
        money.insert("wool", "1000");
        money.insert("zhifubao", "someone@else.cn");
        QVERIFY(prove());
        QVERIFY(!postCall(&M::tixianMoney, money).success);
        money.insert("zhifubao", "13912345678");
        QVERIFY(prove());
        QVERIFY(postCall(&M::tixianMoney, money).success);
        QCOMPARE(server->store().wallet(id.toLongLong()).balance, grant - 1000);
        QCOMPARE(server->store().withdrawalCount(id.toLongLong()), 1);

        // Codes are printed, passwords never.
        QCOMPARE(printed.filter(phone).size(), 3);
        QVERIFY(printed.filter("123456").isEmpty() && printed.filter("654321").isEmpty());
    }

    // The wire names the user and proves nothing, so each step that moves money or binds an
    // account needs the proof made just before it, and uses it up: a password check (or a new
    // password) for one withdrawal or one further binding, a proved phone for a first one.
    void walletAsksForProof()
    {
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        const QString id = registerUser("13800000010", "secret10");
        QVERIFY(!id.isEmpty());
        const qint64 user = id.toLongLong();
        const QString phone = "13800000010";
        const QVariantMap first {
            {"user_id", id}, {"zhifubao", "13912345670"}, {"zhifubao_xingming", "李四"}};
        const QVariantMap second {
            {"user_id", id}, {"zhifubao", "second@example.cn"}, {"zhifubao_xingming", "李四"}};
        const auto accounts = [&] {
            return server->store().accounts(user).size();
        };
        const auto provePhone = [&] {
            return provesPhone(id, phone);
        };
        const auto check = [&](const QString &password) {
            return postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", password}}).success;
        };
        QVariantMap money = first;
        money.insert("wool", "1000");
        const auto withdraw = [&] {
            return postCall(&M::tixianMoney, money).success;
        };
        const qint64 grant = demo::DemoStore::demoGrant;

        // A phone proof binds one account; the second binding on it fails.
        QVERIFY(provePhone());
        QVERIFY(postCall(&M::bindAlipay, first).success);
        QVERIFY(!postCall(&M::bindAlipay, second).success);
        QCOMPARE(accounts(), 1);
        // A proof that has waited too long proves nothing.
        QVERIFY(provePhone());
        clock += demo::DemoServer::proofWindowSecs + 1;
        QVERIFY(!postCall(&M::bindAlipay, second).success);
        QCOMPARE(accounts(), 1);

        // The first password, once an account is bound, needs none; it then allows one
        // withdrawal, and only one.
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        QVERIFY(withdraw());
        QCOMPARE(server->store().wallet(user).balance, grant - 1000);
        QVERIFY(!withdraw());
        QCOMPARE(server->store().wallet(user).balance, grant - 1000);
        QCOMPARE(server->store().withdrawalCount(user), 1);
        // A check allows one withdrawal within the window.
        QVERIFY(check("123456"));
        QVERIFY(withdraw());
        QVERIFY(!withdraw());
        QVERIFY(check("123456"));
        clock += demo::DemoServer::proofWindowSecs + 1;
        QVERIFY(!withdraw());
        QCOMPARE(server->store().wallet(user).balance, grant - 2000);
        QCOMPARE(server->store().withdrawalCount(user), 2);

        // A further account needs the password confirmed, not a phone, and a password set on
        // nothing proved binds nothing however often it is confirmed.
        QVERIFY(provePhone());
        QVERIFY(!postCall(&M::bindAlipay, second).success);
        QVERIFY(check("123456"));
        QVERIFY(!postCall(&M::bindAlipay, second).success);
        QCOMPARE(accounts(), 1);
        // Set anew after the forgotten-password check, it does; the proof is used up by the
        // binding, so no withdrawal follows on it.
        QVERIFY(postCall(&M::forgetCode, {{"phone_number", phone}}).success);
        QVERIFY(postCall(&M::forgetAlipayCode,
                         {{"user_id", id},
                          {"zhifubao", first.value("zhifubao")},
                          {"zhifubao_xingming", first.value("zhifubao_xingming")},
                          {"phone_number", phone},
                          {"code", server->lastCode(phone)}})
                    .success);
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        QVERIFY(check("123456"));
        // An account that cannot be bound (bound already) leaves the proof for another.
        QVERIFY(!postCall(&M::bindAlipay, first).success);
        QVERIFY(postCall(&M::bindAlipay, second).success);
        QCOMPARE(accounts(), 2);
        QVERIFY(!withdraw());
        QCOMPARE(server->store().wallet(user).balance, grant - 2000);
    }

    void walletFlows_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("withdrawn");
        QTest::addColumn<int>("accounts");
        // Where the flows start: an account bound long ago with no password yet, or one
        // bound with the password set right after it. Their proofs have run out.
        const QStringList bound {"phone", "bind A", "later"};
        const QStringList password {"phone", "bind A", "set 135790", "later"};
        QTest::newRow("first binding")
            << QStringList()
            << QStringList {"accounts 0 0", "phone", "bind A", "set 135790", "withdraw A 3000"}
            << 3000 << 1;
        QTest::newRow("withdrawal with password")
            << password << QStringList {"accounts 1 1", "check 135790", "withdraw A 1000"} << 1000
            << 1;
        QTest::newRow("forgotten password")
            << password << QStringList {"accounts 1 1", "!check 000000", "accounts 1 1",
                                        "forget A",     "set 246802",    "withdraw A 1000"}
            << 1000 << 1;
        QTest::newRow("bound account without password")
            << bound << QStringList {"accounts 1 0", "set 135790", "withdraw A 1000"} << 1000 << 1;
        QTest::newRow("further account")
            << password << QStringList {"accounts 1 1", "check 135790", "bind B", "accounts 2 1"}
            << 0 << 2;
        QTest::newRow("forgotten password, further account")
            << password << QStringList {"accounts 1 1", "!check 000000", "accounts 1 1", "forget A",
                                        "set 246802",   "bind B",        "accounts 2 1"}
            << 0 << 2;
        QTest::newRow("no password yet, further account")
            << bound << QStringList {"accounts 1 0", "!check 135790", "accounts 1 0", "forget A",
                                     "set 246802",   "bind B",        "accounts 2 1"}
            << 0 << 2;
    }

    // Each way through the withdrawal screens, as the calls they send, from the state in
    // which the account choice screen starts it.
    void walletFlows()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, steps);
        QFETCH(int, withdrawn);
        QFETCH(int, accounts);
        const QString phone = "13800000030";
        const QString id = registerUser(phone, "secret30");
        QVERIFY(!id.isEmpty());
        const qint64 user = id.toLongLong();
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        for (const QString &step : given + steps)
            QVERIFY2(walk(id, phone, clock, step), qPrintable(step));
        QCOMPARE(server->store().wallet(user).balance, demo::DemoStore::demoGrant - withdrawn);
        QCOMPARE(server->store().withdrawalCount(user), withdrawn ? 1 : 0);
        QCOMPARE(server->store().accounts(user).size(), accounts);
        for (const auto &a : server->store().accounts(user))
            QCOMPARE(a.phone, phone);
    }

    void strangerCannotEmptyAWallet_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("bound");
        QTest::newRow("registered, new") << false << false;
        QTest::newRow("outside sign-in, new") << true << false;
        QTest::newRow("registered, account bound") << false << true;
        QTest::newRow("outside sign-in, account bound") << true << true;
    }

    // Knowing only the user id, a stranger sets a first password, binds his own account on
    // it, confirms the password and withdraws everything: each step is refused, or allows
    // nothing that moves the wool away from the user. Nor does a code sent to the stranger's
    // phone prove the user.
    void strangerCannotEmptyAWallet()
    {
        QFETCH(bool, outside);
        QFETCH(bool, bound);
        const QString phone = "13800000031";
        const QString id = outside ? QString::number(server->store().createPlatformUser(
                               "wechat", "openid-31", QStringLiteral("微信用户"), {}))
                                   : registerUser(phone, "secret31");
        QVERIFY(!id.isEmpty() && id != "0");
        const qint64 user = id.toLongLong();
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        if (bound) {
            for (const QString &step : QStringList {"phone", "bind A", "later"})
                QVERIFY2(walk(id, phone, clock, step), qPrintable(step));
        }

        const QString theirs = "13900000099";
        const QVariantMap account {
            {"user_id", id}, {"zhifubao", theirs}, {"zhifubao_xingming", QStringLiteral("张三")}};
        // A first password set on nothing proved is taken only beside a bound account, and
        // then allows a withdrawal to that account alone.
        QCOMPARE(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "111111"}}).success, bound);
        QVERIFY(!postCall(&M::bindAlipay, account).success);
        QCOMPARE(postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "111111"}}).success,
                 bound);
        QVERIFY(!postCall(&M::bindAlipay, account).success);
        QVariantMap money = account;
        money.insert("wool", QString::number(demo::DemoStore::demoGrant));
        QVERIFY(!postCall(&M::tixianMoney, money).success);
        // The stranger's own phone proves nothing for a user who has a phone of his own.
        if (!outside || bound) {
            QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", theirs}}).success);
            QVERIFY(!postCall(&M::yanzhengshouji,
                              {{"user_id", id},
                               {"phone_number", theirs},
                               {"code", server->lastCode(theirs)}})
                         .success);
            QVERIFY(!postCall(&M::bindAlipay, account).success);
        }

        QCOMPARE(server->store().wallet(user).balance, demo::DemoStore::demoGrant);
        QCOMPARE(server->store().withdrawalCount(user), 0);
        QCOMPARE(server->store().accounts(user).size(), bound ? 1 : 0);
        QCOMPARE(server->store().wallet(user).hasPassword, bound);
    }

    // A first binding needs the user's own phone proved even when he has a password (one
    // stored before the server asked for a bound account first): a password proves nothing
    // about who set it.
    void firstBindingNeedsThePhoneWhateverThePassword()
    {
        const QString phone = "13800000034";
        const QString id = registerUser(phone, "secret34");
        QVERIFY(!id.isEmpty());
        QVERIFY(server->store().setWithdrawPassword(id.toLongLong(), "111111", true));
        const QVariantMap account {{"user_id", id},
                                   {"zhifubao", "13912345674"},
                                   {"zhifubao_xingming", QStringLiteral("李四")}};
        QVERIFY(postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "111111"}}).success);
        QVERIFY(!postCall(&M::bindAlipay, account).success);
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        QVERIFY(walk(id, phone, clock, "phone"));
        QVERIFY(postCall(&M::bindAlipay, account).success);
        QCOMPARE(server->store().accounts(id.toLongLong()).size(), 1);
    }

    // A user from outside sign-in has no phone of his own until he proves one; that one then
    // stays his, and his accounts carry it.
    void outsideUserKeepsTheFirstPhoneHeProves()
    {
        const QString id = QString::number(server->store().createPlatformUser(
            "wechat", "openid-32", QStringLiteral("微信用户"), {}));
        const auto prove = [&](const QString &phone) {
            return provesPhone(id, phone);
        };
        QVERIFY(prove("13800000032"));
        QVERIFY(!prove("13800000033"));
        QVERIFY(prove("13800000032"));
        QVERIFY(postCall(&M::bindAlipay,
                         {{"user_id", id},
                          {"zhifubao", "13912345672"},
                          {"zhifubao_xingming", QStringLiteral("李四")}})
                    .success);
        const QList<demo::DemoStore::PayeeAccount> bound
            = server->store().accounts(id.toLongLong());
        QCOMPARE(bound.size(), 1);
        QCOMPARE(bound.first().phone, QString("13800000032"));
    }

    // Wrong codes void a code after five tries, and five wrong ones of a phone's codes close
    // its checks for ten minutes; wrong withdrawal passwords close the check for fifteen
    // minutes, the right one included, and a re-sent password counts as a try.
    void walletLimitsGuesses()
    {
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        const QString id = registerUser("13800000011", "secret11");
        QVERIFY(!id.isEmpty());
        const QString phone = "13800000011";
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        const QString code = server->lastCode(phone);
        const QString wrong = code == "000000" ? "000001" : "000000";
        const auto phoneCheck = [&](const QString &typed) {
            return postCall(&M::yanzhengshouji,
                            {{"user_id", id}, {"phone_number", phone}, {"code", typed}})
                .success;
        };
        for (int i = 0; i < demo::DemoStore::maxCodeTries - 1; ++i)
            QVERIFY(!phoneCheck(wrong));
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        const QString fresh = server->lastCode(phone);
        // A new code gives no new guesses: the fifth wrong one, of whichever code, closes the
        // phone's checks, the right code included, until the window has passed.
        QVERIFY(!phoneCheck(fresh == "000000" ? "000001" : "000000"));
        QVERIFY2(!phoneCheck(fresh), "the right code after five wrong ones of two codes");
        clock += demo::DemoServer::codeWindowSecs - 1;
        QVERIFY(!phoneCheck(fresh));
        clock += 1;
        QVERIFY(phoneCheck(fresh));
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        const QString last = server->lastCode(phone);
        for (int i = 0; i < demo::DemoStore::maxCodeTries; ++i)
            QVERIFY(!phoneCheck(last == "000000" ? "000001" : "000000"));
        QVERIFY2(!phoneCheck(last), "the right code after five wrong ones");

        // A first password needs a bound account.
        QVERIFY(postCall(&M::bindAlipay,
                         {{"user_id", id},
                          {"zhifubao", "13912345671"},
                          {"zhifubao_xingming", QStringLiteral("李四")}})
                    .success);
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        const auto check = [&](const QString &password) {
            return postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", password}}).success;
        };
        for (int i = 0; i < demo::DemoServer::maxPasswordTries - 1; ++i)
            QVERIFY(!check("000000"));
        // A wrong password re-sent as the new one is a wrong try too: the fifth.
        QVERIFY(!postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "111111"}}).success);
        QVERIFY2(!check("123456"), "the right password while the check is closed");
        QVERIFY(!postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        clock += demo::DemoServer::passwordLockSecs - 1;
        QVERIFY(!check("123456"));
        clock += 2;
        QVERIFY(check("123456"));
        // A right password clears the count.
        for (int i = 0; i < demo::DemoServer::maxPasswordTries - 1; ++i)
            QVERIFY(!check("000000"));
        QVERIFY(check("123456"));
        QVERIFY(!check("000000"));
        QVERIFY(check("123456"));
    }

    void wholeTextDigits_data()
    {
        QTest::addColumn<QString>("call");
        // The call as sent, refused, and as the application sends it, taken; "{id}" is the
        // user's id.
        QTest::addColumn<QVariantMap>("sent");
        QTest::addColumn<QVariantMap>("fixed");
        const QString phone = "13800000050";
        QTest::newRow("wallet code, newline")
            << "getPhoneCode" << QVariantMap {{"phone_number", "1380000005\n"}}
            << QVariantMap {{"phone_number", phone}};
        QTest::newRow("registration code, newline")
            << "postCode" << QVariantMap {{"phone_number", "1380000009\n"}}
            << QVariantMap {{"phone_number", "13800000009"}};
        QTest::newRow("registration code, letters")
            << "postCode" << QVariantMap {{"phone_number", "1380000000x"}}
            << QVariantMap {{"phone_number", "13800000009"}};
        QTest::newRow("forgotten-password code, newline")
            << "forgetCode" << QVariantMap {{"phone_number", "1380000005\n"}}
            << QVariantMap {{"phone_number", phone}};
        QTest::newRow("password, newline")
            << "setPWD" << QVariantMap {{"user_id", "{id}"}, {"zhifu_mima", "12345\n"}}
            << QVariantMap {{"user_id", "{id}"}, {"zhifu_mima", "123456"}};
        QTest::newRow("user id with a NUL")
            << "getZhifuList" << QVariantMap {{"user_id", QString("{id}") + QChar(0) + "{id}"}}
            << QVariantMap {{"user_id", "{id}"}};
        QTest::newRow("user id with a newline")
            << "getZhifuList" << QVariantMap {{"user_id", "{id}\n"}}
            << QVariantMap {{"user_id", "{id}"}};
        QTest::newRow("user id with a sign") << "getZhifuList" << QVariantMap {{"user_id", "+{id}"}}
                                             << QVariantMap {{"user_id", "{id}"}};
        QTest::newRow("user id with a space")
            << "getZhifuList" << QVariantMap {{"user_id", " {id}"}}
            << QVariantMap {{"user_id", "{id}"}};
    }

    // Phones, passwords and user ids are digits from end to end: one with anything before or
    // after them, a final newline included, is refused and sends, sets and reads nothing; as
    // the application sends it, the same call is taken.
    void wholeTextDigits()
    {
        QFETCH(QString, call);
        QFETCH(QVariantMap, sent);
        QFETCH(QVariantMap, fixed);
        const QString phone = "13800000050";
        const QString id = registerUser(phone, "secret50");
        QVERIFY(!id.isEmpty());
        const qint64 user = id.toLongLong();
        // An account bound just now: a first password would be taken, and the list has a row.
        QVERIFY(provesPhone(id, phone));
        QVERIFY(
            postCall(&M::bindAlipay,
                     {{"user_id", id}, {"zhifubao", "13912345650"}, {"zhifubao_xingming", "李四"}})
                .success);
        const auto withId = [&](QVariantMap params) {
            for (auto it = params.begin(); it != params.end(); ++it)
                it.value() = it.value().toString().replace("{id}", id);
            return params;
        };
        const QHash<QString, void (M::*)(const QVariantMap &, QDVCallBack, QObject *)> calls {
            {"getPhoneCode", &M::getPhoneCode},
            {"postCode", &M::postCode},
            {"forgetCode", &M::forgetCode},
            {"setPWD", &M::setPWD},
            {"getZhifuList", &M::getZhifuList}};
        const qsizetype codes = printed.size();
        QVERIFY(!postCall(calls.value(call), withId(sent)).success);
        QCOMPARE(printed.size(), codes);
        QVERIFY(!server->store().wallet(user).hasPassword);
        QVERIFY(postCall(calls.value(call), withId(fixed)).success);
    }

    // A withdrawal is booked to the bound account under the name bound with it, whatever
    // name the request carries.
    void withdrawalBooksTheBoundName()
    {
        const QString phone = "13800000051";
        const QString id = registerUser(phone, "secret51");
        QVERIFY(!id.isEmpty());
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        for (const QString &step : {"phone", "bind A", "set 135790"})
            QVERIFY2(walk(id, phone, clock, step), qPrintable(step));
        QVERIFY(postCall(&M::tixianMoney,
                         {{"user_id", id},
                          {"zhifubao", "13912345670"},
                          {"zhifubao_xingming", QString("别人") + QChar(0) + "x"},
                          {"wool", "1000"}})
                    .success);
        const QList<demo::DemoStore::Withdrawal> booked
            = server->store().withdrawals(id.toLongLong());
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.first().zhifubao, QString("13912345670"));
        QCOMPARE(booked.first().name, QStringLiteral("李四"));
    }

    void bindingBoundsNamesAndAccounts_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        const int nameCap = demo::DemoServer::maxPayeeNameLength;
        const int accountCap = demo::DemoServer::maxAccountLength;
        const QString domain = "@example.cn";
        QTest::newRow("name at the cap")
            << "13912345652" << QString(nameCap, QChar(0x674E)) << true;
        QTest::newRow("name past the cap")
            << "13912345652" << QString(nameCap + 1, QChar(0x674E)) << false;
        QTest::newRow("name of a million characters")
            << "13912345652" << QString(1000000, 'a') << false;
        QTest::newRow("name with a NUL")
            << "13912345652" << QString("李") + QChar(0) + "四" << false;
        QTest::newRow("account at the cap")
            << QString(accountCap - domain.size(), 'a') + domain << "李四" << true;
        QTest::newRow("account past the cap")
            << QString(accountCap + 1 - domain.size(), 'a') + domain << "李四" << false;
    }

    // Payee names and accounts are bounded, with an error that says which is too long; a
    // refused binding leaves the proved phone for the next try.
    void bindingBoundsNamesAndAccounts()
    {
        QFETCH(QString, account);
        QFETCH(QString, name);
        QFETCH(bool, taken);
        const QString phone = "13800000052";
        const QString id = registerUser(phone, "secret52");
        QVERIFY(!id.isEmpty());
        QVERIFY(provesPhone(id, phone));
        const Reply bind = postCall(
            &M::bindAlipay, {{"user_id", id}, {"zhifubao", account}, {"zhifubao_xingming", name}});
        QCOMPARE(bind.success, taken);
        const QList<demo::DemoStore::PayeeAccount> bound
            = server->store().accounts(id.toLongLong());
        if (taken) {
            QCOMPARE(bound.size(), 1);
            QCOMPARE(bound.first().name, name);
            QCOMPARE(bound.first().zhifubao, account);
            return;
        }
        QVERIFY(bound.isEmpty());
        const QString message = bind.result.toString();
        if (name.size() > demo::DemoServer::maxPayeeNameLength)
            QCOMPARE(message, QStringLiteral("姓名过长"));
        else if (account.size() > demo::DemoServer::maxAccountLength)
            QCOMPARE(message, QStringLiteral("账号过长"));
        QVERIFY(
            postCall(&M::bindAlipay,
                     {{"user_id", id}, {"zhifubao", "13912345652"}, {"zhifubao_xingming", "李四"}})
                .success);
        QVERIFY(postCall(&M::getZhifuList, {{"user_id", id}}).success);
    }

    void payeeNamesArePersonNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("line separator") << QString("李") + QChar(0x2028) + "四" << false;
        QTest::newRow("paragraph separator") << QString("李四") + QChar(0x2029) << false;
        QTest::newRow("spaces only") << QString("   ") << false;
        QTest::newRow("ideographic spaces only") << QString(2, QChar(0x3000)) << false;
        QTest::newRow("private use") << QString(2, QChar(0xE000)) << false;
        QTest::newRow("private use beside a name") << QString("李") + QChar(0xF8FF) << false;
        QTest::newRow("lone high surrogate") << QString("李") + QChar(0xD840) << false;
        QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) + "四" << false;
        QTest::newRow("character beyond the first plane")
            << QString("李") + QChar(0xD840) + QChar(0xDC00) << true;
        QTest::newRow("ideographic space inside") << QString("李") + QChar(0x3000) + "四" << true;
    }

    // A payee name must be one the forgotten-password check can match later, as the user
    // types it: no separator, no blank name, no private or broken character. A refused name
    // binds nothing and leaves the proved phone for the next try.
    void payeeNamesArePersonNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        const QString phone = "13800000056";
        const QString id = registerUser(phone, "secret56");
        QVERIFY(!id.isEmpty());
        QVERIFY(provesPhone(id, phone));
        // Every character escaped, so a lone surrogate arrives as it is.
        const QVariantMap params {
            {"user_id", id}, {"zhifubao", "13912345656"}, {"zhifubao_xingming", name}};
        QString json = "{";
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            json += (json.size() > 1 ? ",\"" : "\"") + it.key() + "\":\"";
            for (const QChar c : it.value().toString())
                json += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            json += '"';
        }
        json += '}';
        const Reply bind = sendCall(&M::bindAlipay, QVariantMap {{"data", QDV::jiami(json)}});
        QCOMPARE(bind.success, taken);
        const QList<demo::DemoStore::PayeeAccount> bound
            = server->store().accounts(id.toLongLong());
        if (taken) {
            QCOMPARE(bound.size(), 1);
            QCOMPARE(bound.first().name, name);
            return;
        }
        QCOMPARE(bind.result.toString(), QStringLiteral("姓名不正确"));
        QVERIFY(bound.isEmpty());
        QVERIFY(
            postCall(&M::bindAlipay,
                     {{"user_id", id}, {"zhifubao", "13912345656"}, {"zhifubao_xingming", "李四"}})
                .success);
    }

    void aLockedPhoneIsToldSo_data()
    {
        // The checks that the five wrong codes go to, in turn.
        QTest::addColumn<QStringList>("wrongs");
        QTest::newRow("wallet phone check")
            << QStringList {"phone", "phone", "phone", "phone", "phone"};
        // Counted per purpose, no check would have its five.
        QTest::newRow("checks of every purpose")
            << QStringList {"phone", "reset", "identity", "phone", "reset"};
    }

    // A wrong code is told as such; after five wrong codes of one phone, whichever codes
    // they were meant for, every check of that phone says that the phone is locked for a
    // while, the right code included, with the failure codes the application reads.
    void aLockedPhoneIsToldSo()
    {
        QFETCH(QStringList, wrongs);
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        const QString phone = "13800000057";
        const QString id = registerUser(phone, "secret57");
        QVERIFY(!id.isEmpty());
        QVERIFY(provesPhone(id, phone));
        QVERIFY(
            postCall(&M::bindAlipay,
                     {{"user_id", id}, {"zhifubao", "13912345657"}, {"zhifubao_xingming", "李四"}})
                .success);
        // A code of each purpose, the latest of each kept.
        QHash<QString, QString> codes;
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        codes.insert("phone", server->lastCode(phone));
        QVERIFY(postCall(&M::yanCode, {{"phone_number", phone}}).success);
        codes.insert("reset", server->lastCode(phone));
        QVERIFY(postCall(&M::forgetCode, {{"phone_number", phone}}).success);
        codes.insert("identity", server->lastCode(phone));
        QString wrong = "000000";
        while (codes.values().contains(wrong))
            wrong = QString::number(wrong.toInt() + 1).rightJustified(6, '0');
        // A check with `code`: its reply's message, and whether it was taken.
        const auto check = [&](const QString &which, const QString &code) {
            if (which == "phone")
                return postCall(&M::yanzhengshouji,
                                {{"user_id", id}, {"phone_number", phone}, {"code", code}});
            if (which == "reset")
                return postCall(
                    &M::wangjiMima,
                    {{"phone_number", phone}, {"password", "secret58"}, {"code", code}});
            return postCall(&M::forgetAlipayCode,
                            {{"user_id", id},
                             {"zhifubao", "13912345657"},
                             {"zhifubao_xingming", "李四"},
                             {"phone_number", phone},
                             {"code", code}});
        };
        const QString locked = QStringLiteral("验证码错误次数过多，该手机号暂时锁定，请稍后再试");
        for (int i = 0; i < wrongs.size(); ++i) {
            const Reply refused = check(wrongs.at(i), wrong);
            QVERIFY(!refused.success);
            if (i + 1 < wrongs.size())
                QVERIFY2(refused.result.toString() != locked, qPrintable(wrongs.at(i)));
        }
        QCOMPARE(check(wrongs.first(), wrong).result.toString(), locked);
        for (const QString &which : {"phone", "reset", "identity"}) {
            const Reply refused = check(which, codes.value(which));
            QVERIFY2(!refused.success, qPrintable(which));
            QCOMPARE(refused.result.toString(), locked);
        }
        // The first wrong code of the window was typed at the clock's start.
        clock += demo::DemoServer::codeWindowSecs;
        QCOMPARE(check("phone", wrong).result.toString(), QStringLiteral("验证码错误"));
        // Five wrong tries void a code as well: a new one is taken.
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        QVERIFY(check("phone", server->lastCode(phone)).success);
    }

    void unreadableWalletReadsAreRefused_data()
    {
        QTest::addColumn<QString>("call");
        // The `data` field as sent; none when null.
        QTest::addColumn<QString>("data");
        const QString badUtf8 = QString::fromLatin1(QByteArray("\xff\xfe\xfd\xfc").toBase64());
        for (const QString call : {"getMoney", "V3postYang", "getTixian", "getShouru"}) {
            const QByteArray name = call.toLatin1();
            QTest::newRow(name + ", bad Base64") << call << "!!!!";
            QTest::newRow(name + ", bad JSON") << call << QDV::jiami("{\"user_id\":");
            QTest::newRow(name + ", no object") << call << QDV::jiami("[\"0\"]");
            QTest::newRow(name + ", bad UTF-8") << call << badUtf8;
            QTest::newRow(name + ", no body") << call << QString();
        }
    }

    // A wallet read that carries nothing the server can read is refused with a clear error,
    // never answered as a guest's empty wallet; a guest's own read still is.
    void unreadableWalletReadsAreRefused()
    {
        QFETCH(QString, call);
        QFETCH(QString, data);
        const QHash<QString, void (M::*)(const QVariantMap &, QDVCallBack, QObject *)> calls {
            {"getMoney", &M::getMoney},
            {"V3postYang", &M::V3postYang},
            {"getTixian", &M::getTixian},
            {"getShouru", &M::getShouru}};
        QVariantMap form;
        if (!data.isNull())
            form.insert("data", data);
        const Reply refused = sendCall(calls.value(call), form);
        QVERIFY(!refused.success);
        QCOMPARE(refused.result.toString(), QStringLiteral("请求无法读取"));
        QVERIFY(postCall(calls.value(call), {{"user_id", "0"}, {"page", "1"}}).success);
    }

    void codesArePacedByPhone_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("phone");
        QTest::newRow("wallet code") << "getPhoneCode"
                                     << "13800000053";
        QTest::newRow("forgotten-password code") << "forgetCode"
                                                 << "13800000053";
        QTest::newRow("registration code") << "postCode"
                                           << "13800000054";
        QTest::newRow("password reset code") << "yanCode"
                                             << "13800000053";
        // Sent in turn: a count per purpose would allow each of them five.
        QTest::newRow("codes of every purpose") << "getPhoneCode,forgetCode,yanCode"
                                                << "13800000053";
    }

    // A phone is sent a few codes within the window, whichever call asks, and then none
    // until the window has passed; other phones are served meanwhile.
    void codesArePacedByPhone()
    {
        QFETCH(QString, call);
        QFETCH(QString, phone);
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        QVERIFY(!registerUser("13800000053", "secret53").isEmpty());
        clock += demo::DemoServer::codeWindowSecs;
        const QHash<QString, void (M::*)(const QVariantMap &, QDVCallBack, QObject *)> calls {
            {"getPhoneCode", &M::getPhoneCode},
            {"forgetCode", &M::forgetCode},
            {"postCode", &M::postCode},
            {"yanCode", &M::yanCode}};
        const QStringList turns = call.split(',');
        int sent = 0;
        const auto send = [&] {
            return postCall(calls.value(turns.at(sent++ % turns.size())),
                            {{"phone_number", phone}});
        };
        for (int i = 0; i < demo::DemoServer::maxCodesSent; ++i) {
            QVERIFY(send().success);
            clock += 60;
        }
        const qsizetype codes = printed.size();
        const Reply refused = send();
        QVERIFY(!refused.success);
        QCOMPARE(refused.result.toString(), QStringLiteral("验证码发送过于频繁，请稍后再试"));
        QCOMPARE(printed.size(), codes);
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", "13800000055"}}).success);
        // The first code of the five leaves the window.
        clock += demo::DemoServer::codeWindowSecs - 5 * 60;
        QVERIFY(send().success);
        QVERIFY(!send().success);
    }

    void walletBalanceAndHistories()
    {
        const QString id = registerUser("13800000009", "secret9");
        QVERIFY(!id.isEmpty());
        const qint64 user = id.toLongLong();
        const QVariantMap u {{"user_id", id}};

        // The balance: wool in `info`, the yuan beside it, 100 wool to the yuan.
        Reply balance = postCall(&M::V3postYang, u);
        QVERIFY(balance.success);
        QVariantMap whole = balance.result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3302);
        QCOMPARE(whole.value("info").toMap().value("wool"), QVariant("8000"));
        QCOMPARE(whole.value("info").toMap().value("is_v"), QVariant("0"));
        QCOMPARE(whole.value("is_wool"), QVariant("80"));
        QVERIFY(!whole.value("info").toMap().contains("is_wool"));
        for (int i = 0; i < 11; ++i)
            QVERIFY(server->store().withdraw(user, 650, "13912345678", "李四"));
        whole = postCall(&M::V3postYang, u).result.toMap();
        QCOMPARE(whole.value("info").toMap().value("wool"), QVariant("850"));
        QCOMPARE(whole.value("is_wool"), QVariant("8.5"));
        // The host flag is the profile's: set once the user's host application is stored.
        QVERIFY(postCall(&M::V3postGuest, {{"user_id", id}, {"telphone", "13800000009"}}).success);
        whole = postCall(&M::V3postYang, u).result.toMap();
        QCOMPARE(whole.value("info").toMap().value("is_v"), QVariant("1"));
        QCOMPARE(postCall(&M::V3postCenter, {{"user_id", id}, {"current_id", id}})
                     .result.toMap()
                     .value("is_v"),
                 QVariant("1"));

        // Withdrawals, ten a page, with the total in yuan on every page.
        Reply first = postCall(&M::getTixian, {{"user_id", id}, {"page", 1}});
        QVERIFY(first.success);
        whole = first.result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3503);
        QCOMPARE(whole.value("info").toList().size(), 10);
        QCOMPARE(whole.value("his_rmb"), QVariant("71.5"));
        const QVariantMap row = whole.value("info").toList().first().toMap();
        QCOMPARE(row.value("rmb"), QVariant("6.5"));
        QVERIFY(!row.value("title").toString().isEmpty());
        QVERIFY(!row.value("time").toString().isEmpty());
        whole = postCall(&M::getTixian, {{"user_id", id}, {"page", 2}}).result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3504);
        QCOMPARE(whole.value("info").toList().size(), 1);

        // The ledger: eleven withdrawals out and the grant in, newest first.
        whole = postCall(&M::getShouru, {{"user_id", id}, {"page", 1}}).result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3403);
        QCOMPARE(whole.value("info").toList().size(), 10);
        QCOMPARE(whole.value("info").toList().first().toMap().value("type"), QVariant("1"));
        Reply second = postCall(&M::getShouru, {{"user_id", id}, {"page", 2}});
        QVERIFY(second.success);
        whole = second.result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3404);
        const QVariantList rest = whole.value("info").toList();
        QCOMPARE(rest.size(), 2);
        const QVariantMap grant = rest.last().toMap();
        QCOMPARE(grant.value("type"), QVariant("0"));
        QCOMPARE(grant.value("rmb"), QVariant("80"));
        QVERIFY(!grant.value("time_start").toString().isEmpty());

        // Pages outside the list, a page past 32 bits, and a guest: empty pages.
        for (const QVariant &page :
             {QVariant(0), QVariant(-1), QVariant(qint64(1) << 40), QVariant(3), QVariant("x")}) {
            const Reply past = postCall(&M::getShouru, {{"user_id", id}, {"page", page}});
            QVERIFY2(past.success, qPrintable(page.toString()));
            QVERIFY(past.result.toMap().value("info").toList().isEmpty());
        }
        whole = postCall(&M::getTixian, {{"user_id", "0"}, {"page", 1}}).result.toMap();
        QVERIFY(whole.value("info").toList().isEmpty());
        QCOMPARE(whole.value("his_rmb"), QVariant("0"));

        // A wallet survives a restart with its ledger.
        server.reset();
        start();
        whole = postCall(&M::getShouru, {{"user_id", id}, {"page", 2}}).result.toMap();
        QCOMPARE(whole.value("info").toList().size(), 2);
    }

    void paymentOrders_data()
    {
        QTest::addColumn<QString>("rmb");
        QTest::addColumn<bool>("taken");
        QTest::newRow("whole") << "30" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("fraction") << "29.9" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("missing") << QString() << false;
    }

    // Both order calls store the order for the activity's own price; nothing is booked
    // until the platform's payment notification settles the order.
    void paymentOrders()
    {
        QFETCH(QString, rmb);
        QFETCH(bool, taken);
        const QString id = registerUser("13800000008", "secret8");
        QVERIFY(!id.isEmpty());
        QVariantMap order {{"user_id", id},      {"describe", "支付宝支付30元"},
                           {"type", "1"},        {"type_style", "activity"},
                           {"activity_id", "2"}, {"telphone", "13800000008"},
                           {"guest_id", ""},     {"demand_id", ""}};
        if (!rmb.isNull())
            order.insert("rmb", rmb);
        const Reply platform = postCall(&M::V3Alipay, order);
        QCOMPARE(platform.success, taken);
        order.insert("describe", "微信支付30元");
        if (!rmb.isNull())
            order.insert("rmb", rmb + "00");
        const Reply chat = postCall(&M::V3Weixin, order);
        QCOMPARE(chat.success, taken);
        QCOMPARE(server->store().rowCount("orders"), taken ? 2 : 0);
        const auto mine = [&] {
            return getCall(&M::V3ActiveX, QString("user_id=%1&page=1").arg(id)).result.toList();
        };
        QVERIFY(mine().isEmpty());
        if (!taken)
            return;
        const QVariantMap info = platform.result.toMap();
        const QString platformOrder = info.value("order_id").toString();
        QVERIFY(platformOrder.startsWith("VM"));
        QCOMPARE(info.value("describe").toString(), QStringLiteral("支付宝支付30元"));
        // Activity 2 costs 20 yuan, whatever the client named.
        QCOMPARE(info.value("rmb").toString(), QStringLiteral("20"));
        const QVariantMap whole = chat.result.toMap();
        QVERIFY(!whole.value("order_id").toString().isEmpty());
        const QVariantMap pay = whole.value("info").toMap();
        QCOMPARE(pay.value("appid").toString(), QString(AppKeys::wxAppId));
        for (const char *key : {"partnerid", "prepayid", "noncestr", "timestamp", "sign"})
            QVERIFY2(!pay.value(key).toString().isEmpty(), key);

        // The payment platform's notification: only a paid one, for the order's amount, once.
        const QString notify = server->baseUrl() + "ZhiFuBao/notify_url";
        const auto note = [&](const QString &fee, const QString &status) {
            return postRaw(notify,
                           QString("out_trade_no=%1&total_fee=%2&trade_status=%3")
                               .arg(platformOrder, fee, status)
                               .toUtf8(),
                           "application/x-www-form-urlencoded");
        };
        QCOMPARE(note("30", "TRADE_SUCCESS"), QByteArray("fail"));
        QCOMPARE(note("20", "WAIT_BUYER_PAY"), QByteArray("fail"));
        QVERIFY(mine().isEmpty());
        QCOMPARE(note("20", "TRADE_SUCCESS"), QByteArray("success"));
        QCOMPARE(note("20", "TRADE_SUCCESS"), QByteArray("fail"));
        const QVariantList booked = mine();
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.first().toMap().value("id").toString(), QStringLiteral("2"));
        QCOMPARE(booked.first().toMap().value("title").toString(), QStringLiteral("城市夜跑"));
        QCOMPARE(booked.first().toMap().value("activity_id").toString(), QStringLiteral("2"));

        // The chat platform: the payer's confirmation of the prepay order makes its host
        // notify this server at the order's own address, which settles the order once.
        const std::optional<qint64> chatOrder
            = demo::DemoServer::orderOf(whole.value("order_id").toString());
        QVERIFY(chatOrder);
        QVERIFY(!server->store().order(*chatOrder)->paid);
        const QByteArray confirm
            = "<xml><prepay_id>" + pay.value("prepayid").toByteArray() + "</prepay_id></xml>";
        const QString confirmUrl = server->baseUrl() + "pay/confirm";
        QVERIFY(postRaw(confirmUrl, confirm, "text/xml").contains("SUCCESS"));
        QTRY_VERIFY(server->store().order(*chatOrder)->paid);
        QCOMPARE(server->store().order(*chatOrder)->rmb, 2000);
        QVERIFY(postRaw(confirmUrl, confirm, "text/xml").contains("FAIL"));
        // A notification not signed with the merchant key settles nothing.
        QVERIFY(postRaw(server->baseUrl() + "WeiXin/notify_url",
                        "<xml><return_code>SUCCESS</return_code><result_code>SUCCESS</result_code>"
                        "<out_trade_no>"
                            + whole.value("order_id").toByteArray()
                            + "</out_trade_no><total_fee>2000</total_fee><sign>X</sign></xml>",
                        "text/xml")
                    .contains("FAIL"));
    }

    // Orders of a guest, or of an activity the server does not know, are refused.
    void paymentOrdersNeedAUserAndAnActivity()
    {
        const QString id = registerUser("13800000012", "secret12");
        QVERIFY(!id.isEmpty());
        QVariantMap order {{"user_id", "0"}, {"describe", "支付宝支付20元"}, {"rmb", "20"},
                           {"type", "1"},    {"type_style", "activity"},     {"activity_id", "2"}};
        QVERIFY(!postCall(&M::V3Alipay, order).success);
        order.insert("user_id", id);
        order.insert("activity_id", "999");
        QVERIFY(!postCall(&M::V3Alipay, order).success);
        order.insert("activity_id", "");
        QVERIFY(!postCall(&M::V3Weixin, order).success);
        QCOMPARE(server->store().rowCount("orders"), 0);
    }

private:
    // One step of the wallet, sent as the client's screens send it; true when the server
    // answers as the step expects. "!" before a step expects a refusal; "accounts N P"
    // expects N bound accounts and the password flag P; "later" lets every proof run out.
    bool walk(const QString &id, const QString &phone, qint64 &clock, QString step)
    {
        const bool refused = step.startsWith('!');
        if (refused)
            step.remove(0, 1);
        const QStringList w = step.split(' ');
        const auto account = [](const QString &name) {
            return name == "A" ? QString("13912345670") : QString("second@example.cn");
        };
        bool done = false;
        if (w[0] == "later") {
            clock += demo::DemoServer::proofWindowSecs + 1;
            done = true;
        } else if (w[0] == "accounts") {
            const Reply list = postCall(&M::getZhifuList, {{"user_id", id}});
            const int count = w[1].toInt();
            done = count ? list.success && list.result.toMap().value("code").toInt() == 3603
                    && list.result.toMap().value("info").toList().size() == count
                    && list.result.toMap().value("is_zhifumima").toString() == w[2]
                         : !list.success && list.result.toString() == w[2];
        } else if (w[0] == "phone") {
            done = provesPhone(id, phone);
        } else if (w[0] == "bind") {
            done = postCall(&M::bindAlipay,
                            {{"user_id", id},
                             {"zhifubao", account(w[1])},
                             {"zhifubao_xingming", QStringLiteral("李四")}})
                       .success;
        } else if (w[0] == "set") {
            done = postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", w[1]}}).success;
        } else if (w[0] == "check") {
            done = postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", w[1]}}).success;
        } else if (w[0] == "forget") {
            done = postCall(&M::forgetCode, {{"phone_number", phone}}).success
                && postCall(&M::forgetAlipayCode,
                            {{"user_id", id},
                             {"zhifubao", account(w[1])},
                             {"zhifubao_xingming", QStringLiteral("李四")},
                             {"phone_number", phone},
                             {"code", server->lastCode(phone)}})
                       .success;
        } else if (w[0] == "withdraw") {
            done = postCall(&M::tixianMoney,
                            {{"user_id", id},
                             {"wool", w[2]},
                             {"zhifubao_xingming", QStringLiteral("李四")},
                             {"zhifubao", account(w[1])}})
                       .success;
        } else {
            qWarning("no such step: %s", qPrintable(step));
            return false;
        }
        return done != refused;
    }
};

QTEST_GUILESS_MAIN(TestDemoWallet)
#include "tst_demowallet.moc"
