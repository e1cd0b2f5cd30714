/*
 * Checks the error log that QDV::writefile() keeps in the documents folder, together with the
 * device facts that its records quote. Each test starts with a fresh home, reset facts, an empty
 * token and a clock stopped at a known moment, so whole files can be compared as text. Further
 * tests cover moving a large log aside, folders that cannot be written, and the tables for phone
 * family, network state and device model. Much of the state lives in objects shared by the
 * process, which is why init() sets it again each time.
 */
#include "TestHome.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/DeviceModel.h"
#include "common/QDV.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using platform::DeviceFacts;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the callers.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The heading ends its own line and each record begins with a line end. A new log therefore starts
// with heading + "\n", which shows as one blank line before the first record.
const QByteArray heading = QString::fromUtf8("错误日志\n").toUtf8();

} // namespace

class TestErrorLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        DeviceFacts::instance().reset();
        DeviceFacts::instance().setShortVersion("2.1");
        // The token lives in the shared record, not in the home folder, so the fresh home does not
        // clear what an earlier test set.
        PublicData::share().tokenid = QString(QLatin1String(""));
        // 5,242,880 bytes, far more than the small records here reach. The rotation test lowers
        // the limit, so it has to be put back for the tests that follow.
        QDV::setLogRotationSize(5 * 1024 * 1024);
        // 8 March 2016, 21:05:09 local time.
        const QDateTime moment(QDate(2016, 3, 8), QTime(21, 5, 9));
        // The moment is built as local time because the log prints local time; the expected texts
        // then hold in any time zone.
        platform::Clock::instance().setManual(true, moment.toMSecsSinceEpoch());
    }
    // The clock is shared as well, so it goes back to real time after each test, failed ones
    // included.
    void cleanup() { platform::Clock::instance().setManual(false); }

    void firstRecordOfAGuestBeforePushRegistration()
    {
        // The user id is read from the stored defaults, unlike the token, which comes from the
        // PublicData record.
        platform::UserDefaults::standard().setObject(QString("0"), DefaultsKeys::vy_userid);
        QDV::writefile(QString::fromUtf8("连接超时"));
        QCOMPARE(QDV::getLogPath(), platform::Paths::documents() + "/log.txt");
        // The token line is written even though the token is empty, and the record ends without a
        // line end. The line end at the start of the next record separates the two.
        const QString expected = QString::fromUtf8("错误日志\n"
                                                   "\n时间:2016-03-08 21:05:09"
                                                   "\n手机token值:"
                                                   "\napp版本号:2.1"
                                                   "\n手机类型:IPhone 6系列"
                                                   "\n用户的uid:0"
                                                   "\n具体错误详情:"
                                                   "\n连接超时");
        QCOMPARE(QString::fromUtf8(readAll(QDV::getLogPath())), expected);
    }

    void recordsFollowEachOtherUnchanged()
    {
        PublicData::share().tokenid = "a1b2c3";
        platform::UserDefaults::standard().setObject(QString("1234"), DefaultsKeys::vy_userid);
        // Width and height are swapped here: a phone held sideways still belongs to the family of
        // its longer side, 568.
        DeviceFacts::instance().setScreenSize({568, 320});
        // A message with line breaks of its own goes into the log as it is, so it fills three
        // lines below.
        const QString page = "<html>\n<div>502</div>\n</html>";
        QDV::writefile(page);
        // 61 seconds take the clock from 21:05:09 to 21:06:10, which changes both the minute and
        // the second.
        platform::Clock::instance().advance(61 * 1000);
        QDV::writefile("second");

        const QStringList lines = QString::fromUtf8(readAll(QDV::getLogPath())).split('\n');
        // The heading and its blank line stand once at the top. The second record follows the
        // first directly, with neither of them repeated.
        const QStringList expected {QString::fromUtf8("错误日志"),
                                    "",
                                    QString::fromUtf8("时间:2016-03-08 21:05:09"),
                                    QString::fromUtf8("手机token值:a1b2c3"),
                                    QString::fromUtf8("app版本号:2.1"),
                                    QString::fromUtf8("手机类型:IPhone 5系列"),
                                    QString::fromUtf8("用户的uid:1234"),
                                    QString::fromUtf8("具体错误详情:"),
                                    "<html>",
                                    "<div>502</div>",
                                    "</html>",
                                    QString::fromUtf8("时间:2016-03-08 21:06:10"),
                                    QString::fromUtf8("手机token值:a1b2c3"),
                                    QString::fromUtf8("app版本号:2.1"),
                                    QString::fromUtf8("手机类型:IPhone 5系列"),
                                    QString::fromUtf8("用户的uid:1234"),
                                    QString::fromUtf8("具体错误详情:"),
                                    "second"};
        QCOMPARE(lines, expected);
    }

    void anExistingLogIsOnlyAppendedTo()
    {
        QFile file(platform::Paths::documents() + "/log.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No heading and no line end, so anything that writefile() adds to existing text would
        // show. Just the line end that opens the record may follow.
        file.write("kept as it was");
        file.close();
        QDV::writefile("x");
        const QByteArray content = readAll(QDV::getLogPath());
        QVERIFY(content.startsWith("kept as it was\n"));
        QVERIFY(content.endsWith(QString::fromUtf8("具体错误详情:\nx").toUtf8()));
    }

    void theLogMovesAsideOnceItIsLarge()
    {
        // Small enough that a handful of records reach it.
        QDV::setLogRotationSize(1000);
        const QString older = QDV::getRotatedLogPath();
        int written = 0;
        // Stops right after the write that made the older file appear, so written is then the
        // number of the record that caused the move.
        while (!QFile::exists(older)) {
            QDV::writefile(QString("record %1").arg(++written));
            // The size is checked before a record is added, or at the latest with it, so the log
            // may pass the limit by no more than about one record; 300 bytes allow for that.
            QVERIFY(QFileInfo(QDV::getLogPath()).size() < 1000 + 300);
            // Ends the loop with a failure if the log never moves.
            QVERIFY(written < 100);
        }
        // The older file is a whole log; the new one starts with the heading and the record
        // that did not fit.
        QByteArray old = readAll(older);
        QVERIFY(old.startsWith(heading + "\n"));
        // If record 8 caused the move, the older file ends with record 7 and the new log holds
        // record 8 alone. No record is lost or written twice.
        QVERIFY(old.endsWith(QString("record %1").arg(written - 1).toUtf8()));
        const QByteArray fresh = readAll(QDV::getLogPath());
        QVERIFY(fresh.startsWith(heading + "\n"));
        QVERIFY(
            fresh.endsWith(QString::fromUtf8("具体错误详情:\nrecord %1").arg(written).toUtf8()));
        // Each record has one time line, so a count of 1 means one record.
        QCOMPARE(fresh.count(QString::fromUtf8("时间:").toUtf8()), 1);

        // A second turn replaces the older file: there is never more than one.
        const int firstTurn = written;
        const QByteArray firstOlder = old;
        // The older file exists already, so this loop has to wait for its content to change rather
        // than for its existence.
        while (readAll(older) == firstOlder) {
            QDV::writefile(QString("record %1").arg(++written));
            QVERIFY(written < 200);
        }
        old = readAll(older);
        QVERIFY(old.startsWith(heading + "\n"));
        // The line end matters: without it "record 1" would also be found in "record 10".
        QVERIFY(!old.contains("record 1\n"));
        // The record that caused the first move opened the log which has now become the older
        // file.
        QVERIFY(old.contains(QString("record %1\n").arg(firstTurn).toUtf8()));
        const QStringList logs = QDir(platform::Paths::documents()).entryList(QDir::Files);
        // Listing the folder also shows that no numbered or temporary files pile up. entryList()
        // sorts by name, which puts log.1.txt first.
        QCOMPARE(logs, QStringList({"log.1.txt", "log.txt"}));
    }

    void anUnwritableDocumentsFolderFailsQuietly_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("Documents is a file") << "documents-file";
        QTest::newRow("log.txt is a folder") << "log-folder";
        QTest::newRow("read-only Documents") << "read-only";
    }
    void anUnwritableDocumentsFolderFailsQuietly()
    {
        QFETCH(QString, obstacle);
        const QString home = platform::Paths::home();
        const QString docs = home + "/Documents";
        if (obstacle == "documents-file") {
            // The folder has to go before a plain file can take its name.
            QDir(docs).removeRecursively();
            QFile file(docs);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (obstacle == "log-folder") {
            QVERIFY(QDir().mkpath(docs + "/log.txt"));
        } else {
            QVERIFY(QDir().mkpath(docs));
            // Without write permission the folder can be entered and read, but no file can be made
            // in it.
            QFile::setPermissions(docs, QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(docs + "/probe");
            // Some users, such as root, are not held back by permissions. If the probe file can be
            // made, the obstacle does not exist and the row is skipped. Permissions are restored
            // first because QSKIP returns at once.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(docs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("permissions do not bind this user");
            }
        }
        // Two calls, so that the second one also runs after a failed write. Neither may crash or
        // leave a regular log file.
        QDV::writefile("lost");
        QDV::writefile("lost again");
        QVERIFY(!QFileInfo(docs + "/log.txt").isFile());
        // Write permission comes back, so that the folder can be removed later.
        QFile::setPermissions(docs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void aMissingDocumentsFolderIsMadeAgain()
    {
        QDV::writefile("one");
        // Takes the log with it, so the next write has to make the folder, the file and the
        // heading anew, and nothing of "one" remains.
        QVERIFY(QDir(platform::Paths::documents()).removeRecursively());
        QDV::writefile("two");
        const QByteArray content = readAll(QDV::getLogPath());
        QVERIFY(content.startsWith(heading + "\n"));
        QVERIFY(content.endsWith("two"));
    }

    void phoneFamily_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("family");
        // The kinds travel through the table as int, which needs no meta type for the enum, and
        // are cast back in the test.
        const int phone = int(DeviceFacts::InterfaceKind::Phone);
        const int unknown = int(DeviceFacts::InterfaceKind::Unknown);
        const int tablet = int(DeviceFacts::InterfaceKind::Tablet);
        QTest::newRow("480") << phone << QSize(320, 480) << QString::fromUtf8("IPhone 4系列");
        QTest::newRow("568 upright")
            << phone << QSize(320, 568) << QString::fromUtf8("IPhone 5系列");
        QTest::newRow("568 sideways")
            << phone << QSize(568, 320) << QString::fromUtf8("IPhone 5系列");
        QTest::newRow("667") << phone << QSize(375, 667) << QString::fromUtf8("IPhone 6系列");
        QTest::newRow("736") << phone << QSize(414, 736) << QString::fromUtf8("IPhone 6p系列");
        // An unknown kind is treated like a phone, so the same size gives the same family as in
        // the row for 667.
        QTest::newRow("unknown kind counts as phone")
            << unknown << QSize(375, 667) << QString::fromUtf8("IPhone 6系列");
        QTest::newRow("812") << phone << QSize(375, 812) << "";
        // Sizes have to match exactly; 600 is not rounded to the nearest known height.
        QTest::newRow("600 between sizes") << phone << QSize(320, 600) << "";
        QTest::newRow("tablet") << tablet << QSize(768, 1024) << "";
        // The kind counts before the size: 320 x 480 names a family on a phone but none on a
        // tablet.
        QTest::newRow("small tablet") << tablet << QSize(320, 480) << "";
    }
    void phoneFamily()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(QString, family);
        DeviceFacts::instance().setInterfaceKind(DeviceFacts::InterfaceKind(kind));
        DeviceFacts::instance().setScreenSize(size);
        const QString got = DeviceFacts::instance().phoneFamily();
        QCOMPARE(got, family);
        // An empty text also equals a null one in QCOMPARE, so this asks separately for an empty
        // text that is not null.
        QVERIFY(!got.isNull());
    }

    void networkStates_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("state");
        QTest::newRow("no item") << QList<int> {} << "";
        QTest::newRow("none") << QList<int> {0} << QString::fromUtf8("无网络");
        QTest::newRow("2G") << QList<int> {1} << "2G";
        QTest::newRow("3G") << QList<int> {2} << "3G";
        QTest::newRow("4G") << QList<int> {3} << "4G";
        QTest::newRow("wifi") << QList<int> {5} << "wifi";
        QTest::newRow("4 alone") << QList<int> {4} << "";
        // Codes are taken in order and 4 sets no text: 3 gives "4G" and the 4 after it leaves that
        // standing. In the next row 5 gives "wifi" and then 1 replaces it with "2G".
        QTest::newRow("4 keeps the earlier text") << QList<int> {3, 4} << "4G";
        QTest::newRow("later item wins") << QList<int> {5, 1} << "2G";
        QTest::newRow("unknown code") << QList<int> {9} << "";
    }
    void networkStates()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QString, state);
        DeviceFacts::instance().setNetworkTypeCodes(codes);
        QCOMPARE(QDV::getNetWorkStates(), state);
    }

    // Without a test's items, the one item follows the system's network information.
    void networkTypeFollowsTheSystem_data()
    {
        QTest::addColumn<bool>("disconnected");
        QTest::addColumn<bool>("cellular");
        QTest::addColumn<int>("code");
        QTest::newRow("disconnected") << true << false << 0;
        // Being disconnected outweighs the cellular flag, which may still hold the last known
        // link.
        QTest::newRow("disconnected, cellular last known") << true << true << 0;
        QTest::newRow("cellular") << false << true << 3;
        QTest::newRow("wired, wireless or unknown") << false << false << 5;
    }
    void networkTypeFollowsTheSystem()
    {
        QFETCH(bool, disconnected);
        QFETCH(bool, cellular);
        QFETCH(int, code);
        QCOMPARE(DeviceFacts::networkTypeCode(disconnected, cellular), code);

        DeviceFacts::instance().reset();
        const QList<int> codes = DeviceFacts::instance().networkTypeCodes();
        QCOMPARE(codes.size(), 1);
        // After a reset the answer depends on the machine that runs the test, so each code the
        // system rule can give is accepted.
        QVERIFY(QList<int>({0, 3, 5}).contains(codes.first()));
        DeviceFacts::instance().setNetworkTypeCodes({2});
        QCOMPARE(DeviceFacts::instance().networkTypeCodes(), QList<int> {2});
        // Drops the list set above, so that the shared facts follow the system again.
        DeviceFacts::instance().reset();
    }

    void deviceModel_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("model");
        QTest::newRow("simulator") << "x86_64"
                                   << "Simulator";
        QTest::newRow("iPod") << "iPod5,1"
                              << "iPod5";
        QTest::newRow("iPhone 5C") << "iPhone5,4"
                                   << "iPhone 5C";
        QTest::newRow("iPad Mini 3 twice") << "iPad4,2"
                                           << "iPad Mini 3";
        QTest::newRow("iPad Mini 3 later row") << "iPad4,9"
                                               << "iPad Mini 3";
        QTest::newRow("iPhone 6S Plus") << "iPhone8,2"
                                        << "iPhone 6S Plus";
        // Identifiers are matched whole, not by family: iPad4,2 and iPad4,9 are known, yet iPad4,3
        // between them gets the text for unknown devices.
        QTest::newRow("gap in iPad4 family") << "iPad4,3"
                                             << "?unrecognized?";
        QTest::newRow("newer device") << "iPhone10,3"
                                      << "?unrecognized?";
        QTest::newRow("empty") << ""
                               << "?unrecognized?";
    }
    void deviceModel()
    {
        QFETCH(QString, machine);
        QFETCH(QString, model);
        // DeviceModel asks DeviceFacts for the machine, so setting it here is enough to play
        // another device.
        DeviceFacts::instance().setMachineIdentifier(machine);
        QCOMPARE(DeviceModel::deviceModel(), model);
    }
};

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
