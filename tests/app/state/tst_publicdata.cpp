/*
 * Checks the shared PublicData record: the values it starts with and which of them reset() clears.
 * The record is one object per process, so a fresh home does not bring its start values back. The
 * first test therefore runs the same program again as a child that executes just that function,
 * while the second fills the record itself before it calls reset().
 */
#include "TestHome.h"

#include "app/state/PublicData.h"

#include <QtTest>

class TestPublicData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { testsupport::useFreshHome(); }

    // The record as every start finds it: checked in a process of its own, where this is
    // the only test that runs, so nothing that ran before in this one can have touched it.
    void startsWithEmptyTextsAndFlagsOff()
    {
        // The variable tells parent from child: the parent finds it unset and starts the child,
        // the child finds it set and goes on to the checks. Without it each child would start
        // another.
        if (!qEnvironmentVariableIsSet("VELMORA_FRESH_RECORD")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VELMORA_FRESH_RECORD", "1");
            child.setProcessEnvironment(env);
            // Merged, so that readAll() below returns the child's error output along with its test
            // report.
            child.setProcessChannelMode(QProcess::MergedChannels);
            // Qt Test takes a function name as an argument and runs just that function.
            child.start(QCoreApplication::applicationFilePath(),
                        {"startsWithEmptyTextsAndFlagsOff"});
            QVERIFY(child.waitForFinished(120000));
            // A Qt Test program exits with its number of failures, so 0 means the child's checks
            // passed. A crash shows in exitStatus() instead.
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAll().constData());
            return;
        }
        PublicData &data = PublicData::share();
        QCOMPARE(&PublicData::share(), &data);
        for (const QString *text :
             {&data.host, &data.userid, &data.deviceid, &data.tokenid, &data.gagTime, &data.qqId,
              &data.qqName, &data.sinaId, &data.sinaName, &data.wxId, &data.wxName, &data.tel,
              &data.lon, &data.lat, &data.iosStatus, &data.networkStatus, &data.city, &data.rmb}) {
            // A null QString compares equal to an empty one, so the two states need separate
            // checks.
            QVERIFY(!text->isNull());
            QVERIFY(text->isEmpty());
        }
        for (const bool flag :
             {data.isListCommd, data.isJump, data.isJumpTavi, data.isHoutai, data.isReflash,
              data.isSecond, data.isAccount, data.isGag, data.is_v})
            QVERIFY(!flag);
        QVERIFY(data.isdidCell);
        QCOMPARE(data.jmSlect, 0);
        QVERIFY(!data.indexPath.isValid());
        QVERIFY(data.alipayInfo.isEmpty());
    }

    void resetKeepsTheDeviceFields()
    {
        PublicData &data = PublicData::share();
        data.tokenid = "abc123";
        data.deviceid = "dev";
        data.lon = "116.4";
        data.lat = "39.9";
        data.isJump = true;
        data.isJumpTavi = true;
        data.jmSlect = 3;
        data.indexPath = QVariant::fromValue(QPoint(0, 2));
        data.isHoutai = true;
        data.host = "h";
        data.userid = "u";
        data.tel = "13800138000";
        data.city = "北京";
        data.rmb = "12";
        data.isSecond = true;
        data.isAccount = true;
        data.isGag = true;
        data.is_v = true;
        data.isReflash = true;
        data.isListCommd = true;
        data.alipayInfo = {{"money", "10"}};

        data.reset();

        // The values from here down to isHoutai must come through reset() as they were set above.
        QCOMPARE(data.tokenid, QString("abc123"));
        QCOMPARE(data.deviceid, QString("dev"));
        QCOMPARE(data.lon, QString("116.4"));
        QCOMPARE(data.lat, QString("39.9"));
        QVERIFY(data.isJump);
        QVERIFY(data.isJumpTavi);
        QCOMPARE(data.jmSlect, 3);
        QVERIFY(data.indexPath.isValid());
        QVERIFY(data.isHoutai);

        for (const QString *text : {&data.host, &data.userid, &data.tel, &data.city, &data.rmb}) {
            QVERIFY(!text->isNull());
            QVERIFY(text->isEmpty());
        }
        // A reset is not a return to the start state: isdidCell starts true but is false after
        // reset().
        QVERIFY(!data.isdidCell);
        for (const bool flag : {data.isSecond, data.isAccount, data.isGag, data.is_v,
                                data.isReflash, data.isListCommd})
            QVERIFY(!flag);
        QVERIFY(data.alipayInfo.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPublicData)
#include "tst_publicdata.moc"
