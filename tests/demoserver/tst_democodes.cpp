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
};

QTEST_GUILESS_MAIN(TestDemoCodes)
#include "tst_democodes.moc"
