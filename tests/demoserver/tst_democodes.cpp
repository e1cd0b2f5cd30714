#include "DemoServerFixture.h"

using namespace demoservertest;

// What each check of a verification code says when it refuses: a wrong code as that check
// words it, and from the wrong code that makes up a phone's share on, that the phone is
// locked for a while.
class TestDemoCodes
    : public QObject
    , public DemoServerFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startFresh(); }
    void cleanup() { stop(); }

    void refusalsSayWhy_data()
    {
        // The check that the earlier wrong codes go to, how many of them, the check asked
        // last and what it says.
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<int>("wrongs");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("message");
        const QString locked = QStringLiteral("验证码错误次数过多，该手机号暂时锁定，请稍后再试");
        const QString wrong = QStringLiteral("验证码错误");
        const QString failed = QStringLiteral("验证失败");
        const int share = demo::DemoStore::maxCodeTries;
        for (const char *check : {"registration", "reset", "phone", "identity"}) {
            const QString told = QString(check) == "identity" ? failed : wrong;
            QTest::addRow("%s, a wrong code", check) << check << 0 << check << told;
            QTest::addRow("%s, the wrong code that makes up the share", check)
                << check << share - 1 << check << locked;
            QTest::addRow("%s, after the share", check) << check << share << check << locked;
        }
        // An account that is not the user's uses no code up, so it counts no wrong one; a
        // locked phone is told so all the same.
        QTest::newRow("another's account") << "identity" << 0 << "another's account" << failed;
        QTest::newRow("another's account, short of the share")
            << "identity" << share - 1 << "another's account" << failed;
        QTest::newRow("another's account, after the share")
            << "identity" << share << "another's account" << locked;
    }

    void refusalsSayWhy()
    {
        QFETCH(QString, earlier);
        QFETCH(int, wrongs);
        QFETCH(QString, last);
        QFETCH(QString, message);
        const QString phone = "13800000081";
        const QString newcomer = "13800000082";
        const QString id = registerUser(phone, "secret81");
        QVERIFY(!id.isEmpty());
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        QVERIFY(
            postCall(&M::yanzhengshouji,
                     {{"user_id", id}, {"phone_number", phone}, {"code", server->lastCode(phone)}})
                .success);
        QVERIFY(
            postCall(&M::bindAlipay,
                     {{"user_id", id}, {"zhifubao", "13912345681"}, {"zhifubao_xingming", "李四"}})
                .success);
        // A live code for every check, so that the wrong ones are wrong rather than missing.
        QStringList codes;
        QVERIFY(postCall(&M::postCode, {{"phone_number", newcomer}}).success);
        codes << server->lastCode(newcomer);
        for (auto send : {&M::getPhoneCode, &M::yanCode, &M::forgetCode}) {
            QVERIFY(postCall(send, {{"phone_number", phone}}).success);
            codes << server->lastCode(phone);
        }
        QString code = "000000";
        while (codes.contains(code))
            code = QString::number(code.toInt() + 1).rightJustified(6, '0');

        const auto check = [&](const QString &which) {
            if (which == "registration")
                return postCall(
                    &M::zhuce,
                    {{"phone_number", newcomer}, {"password", "secret82"}, {"code", code}});
            if (which == "reset")
                return postCall(
                    &M::wangjiMima,
                    {{"phone_number", phone}, {"password", "secret83"}, {"code", code}});
            if (which == "phone")
                return postCall(&M::yanzhengshouji,
                                {{"user_id", id}, {"phone_number", phone}, {"code", code}});
            return postCall(&M::forgetAlipayCode,
                            {{"user_id", id},
                             {"zhifubao", which == "identity" ? "13912345681" : "13912345689"},
                             {"zhifubao_xingming", "李四"},
                             {"phone_number", phone},
                             {"code", code}});
        };
        for (int i = 0; i < wrongs; ++i)
            QVERIFY(!check(earlier).success);
        const Reply refused = check(last);
        QVERIFY(!refused.success);
        QCOMPARE(refused.result.toString(), message);
    }

    // A phone is followed while its codes count: the code it was sent last until it is used
    // or expires, the codes sent and the wrong codes for the window. Then it is let go, and
    // so are the store's expired codes.
    void phonesAreLetGoOnceTheirCodesNoLongerCount()
    {
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        const QString used = "13800000091";
        const QString wrong = "13800000092";
        const QString unused = "13800000093";
        for (const QString &phone : {used, wrong, unused})
            QVERIFY(postCall(&M::postCode, {{"phone_number", phone}}).success);
        QCOMPARE(server->codePhones(), 3);
        QVERIFY(!registerUser(used, "secret91").isEmpty());
        QVERIFY(server->lastCode(used).isEmpty());
        const QString code = server->lastCode(wrong);
        QVERIFY(!postCall(&M::zhuce,
                          {{"phone_number", wrong},
                           {"password", "secret92"},
                           {"code", code == "000000" ? "000001" : "000000"}})
                     .success);
        QCOMPARE(server->store().rowCount("codes"), 2);

        // Within the window every phone counts its codes.
        clock += demo::DemoServer::codeWindowSecs - 1;
        server->letGoOfOldCodes();
        QCOMPARE(server->codePhones(), 3);
        // Past it, the used code's phone has nothing left to follow; the others' codes live.
        clock += 1;
        server->letGoOfOldCodes();
        QCOMPARE(server->codePhones(), 2);
        QCOMPARE(server->lastCode(wrong), code);
        QVERIFY(!server->lastCode(unused).isEmpty());
        // Past their life, the codes go too.
        clock += demo::DemoStore::codeLifeSecs - demo::DemoServer::codeWindowSecs;
        server->letGoOfOldCodes();
        QCOMPARE(server->codePhones(), 0);
        QVERIFY(server->lastCode(wrong).isEmpty());
        QVERIFY(server->lastCode(unused).isEmpty());
    }

    // However many phones ask, no more are followed than the bound: a phone past it is sent
    // no code until one is let go, while the phones followed keep their codes and their
    // count of wrong ones. Phones that no longer count make room as a new one comes.
    void followedPhonesAreBounded()
    {
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        QCOMPARE(server->codePhones(), 0);
        // A small bound keeps the test quick; the mechanism is the same.
        const int bound = 4;
        server->setMaxCodePhones(bound);
        const auto phone = [](int i) {
            return QString("138000001%1").arg(i, 2, 10, QChar('0'));
        };
        for (int i = 0; i < bound; ++i)
            QVERIFY(postCall(&M::postCode, {{"phone_number", phone(i)}}).success);
        const qsizetype sent = printed.size();
        const Reply refused = postCall(&M::postCode, {{"phone_number", phone(bound)}});
        QVERIFY(!refused.success);
        QCOMPARE(refused.result.toString(), QStringLiteral("验证码发送过于频繁，请稍后再试"));
        QCOMPARE(printed.size(), sent);
        QCOMPARE(server->codePhones(), bound);

        // A phone followed is sent its codes, and its wrong codes lock it.
        QVERIFY(postCall(&M::postCode, {{"phone_number", phone(0)}}).success);
        const QString code = server->lastCode(phone(0));
        const QString guess = code == "000000" ? "000001" : "000000";
        const auto registration = [&](const QString &typed) {
            return postCall(
                &M::zhuce, {{"phone_number", phone(0)}, {"password", "secret00"}, {"code", typed}});
        };
        for (int i = 0; i < demo::DemoStore::maxCodeTries; ++i)
            QVERIFY(!registration(guess).success);
        const Reply locked = registration(code);
        QVERIFY(!locked.success);
        QCOMPARE(locked.result.toString(),
                 QStringLiteral("验证码错误次数过多，该手机号暂时锁定，请稍后再试"));

        // Once the codes no longer count, a new phone makes room.
        clock += demo::DemoStore::codeLifeSecs;
        QVERIFY(postCall(&M::postCode, {{"phone_number", phone(bound)}}).success);
        QCOMPARE(server->codePhones(), 1);
        QVERIFY(!server->lastCode(phone(bound)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDemoCodes)
#include "tst_democodes.moc"
