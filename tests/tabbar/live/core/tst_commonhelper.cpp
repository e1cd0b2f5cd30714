/*
 * Checks the helper's size, digest, folder, date and disk functions by comparing exact results for
 * fixed inputs. init() gives each test function, and each row of a table, a fresh home, so the
 * folder tests start without earlier files. The table of size numbers runs twice, the second time
 * under a locale with a decimal comma. That locale belongs to the whole process, so the test sets
 * it back before it compares anything.
 */
#include "TestHome.h"

#include "platform/core/Paths.h"
#include "tabbar/live/core/CommonHelper.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>

class TestCommonHelper : public QObject
{
    Q_OBJECT
    QTemporaryDir m_locales;

    // A locale that writes decimals with a comma, built here so that no machine needs one
    // installed; false when the machine cannot build it.
    bool useCommaLocale()
    {
        const QString name = QStringLiteral("de_DE.UTF-8");
        const QString dir = m_locales.filePath(name);
        // The built locale stays in m_locales as long as the test object lives, so later rows find
        // it and skip localedef.
        if (!QFile::exists(dir)) {
            QProcess localedef;
            // Because the output name is a path with slashes, localedef writes a folder there and
            // leaves the system's locale archive alone.
            localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir});
            if (!localedef.waitForFinished(60000) || !QFile::exists(dir))
                return false;
        }
        // The C library looks for locale folders under LOCPATH, so this must be set before
        // setlocale() is called.
        qputenv("LOCPATH", m_locales.path().toLocal8Bit());
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return false;
        return *std::localeconv()->decimal_point == ',';
    }

private Q_SLOTS:
    void init() { testsupport::useFreshHome(); }

    void sizeTexts_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << "0"
                           << "0.00B";
        // 1023 is the last count written in bytes; 1024 and 1048576 are the first ones of the next
        // two units.
        QTest::newRow("1023") << "1023"
                              << "1023.00B";
        QTest::newRow("1024") << "1024"
                              << "1.00K";
        QTest::newRow("1536") << "1536"
                              << "1.50K";
        QTest::newRow("1048576") << "1048576"
                                 << "1.00M";
        QTest::newRow("not a number") << "abc"
                                      << "0.00B";
        // Blanks before the number and letters after it are passed over: 2048 is read, and 2048 /
        // 1024 gives 2.00K.
        QTest::newRow("leading number") << " 2048xyz"
                                        << "2.00K";
        QTest::newRow("empty") << ""
                               << "0.00B";
    }
    void sizeTexts()
    {
        QFETCH(QString, count);
        QTEST(CommonHelper::getFileSizeString(count), "text");
    }

    void sizeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("number");
        // 1.50 * 1048576 = 1572864.
        QTest::newRow("M") << "1.50M" << 1572864.0f;
        QTest::newRow("K") << "2K" << 2048.0f;
        QTest::newRow("B") << "12.00B" << 12.0f;
        QTest::newRow("plain") << "12" << 12.0f;
        // With both letters present the M decides, so the factor is 1048576 and not 1024.
        QTest::newRow("M beats K") << "1KM" << 1048576.0f;
        // The 3 stands at index 1000 and the M at index 1001, beyond the reach of the unit search,
        // so the number comes back unscaled.
        QTest::newRow("unit past 1000 characters") << (QString(1000, ' ') + "3M") << 3.0f;
    }
    void sizeNumbers()
    {
        QFETCH(QString, text);
        QTEST(CommonHelper::getFileSizeNumber(text), "number");
    }

    // Sizes are written with a point, so they read the same whatever the user's locale.
    void sizesUnderACommaLocale_data() { sizeNumbers_data(); }
    void sizesUnderACommaLocale()
    {
        QFETCH(QString, text);
        if (!useCommaLocale())
            QSKIP("no comma-decimal locale can be built on this machine");
        const float number = CommonHelper::getFileSizeNumber(text);
        const QString written = CommonHelper::getFileSizeString("1536");
        // Set back before the first comparison: QTEST and QCOMPARE return from the function on
        // failure, which would leave the comma locale to the tests that follow.
        std::setlocale(LC_NUMERIC, "C");
        QTEST(number, "number");
        QCOMPARE(written, QString("1.50K"));
    }

    void digests()
    {
        QCOMPARE(CommonHelper::md5StringForString("abc"),
                 QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(CommonHelper::md5StringForData(QByteArray("abc")),
                 QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        // Empty data has a digest of its own; it does not give an empty text.
        QCOMPARE(CommonHelper::md5StringForData(QByteArray()),
                 QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    }

    void folders()
    {
        const QString docs = platform::Paths::documents();
        QCOMPARE(CommonHelper::getDocumentPath(), docs);
        // The call makes the folder, nested levels included, as well as naming it.
        const QString target = CommonHelper::getTargetPathWithBasepath("base", "sub/deeper");
        QCOMPARE(target, docs + "/base/sub/deeper");
        QVERIFY(QFileInfo(target).isDir());
        const QString temp = CommonHelper::getTempFolderPathWithBasepath("base");
        QCOMPARE(temp, docs + "/base/Temp");
        QVERIFY(QFileInfo(temp).isDir());
        const QStringList made = CommonHelper::getTargetFloderPathWithBasepath("b2", {"x", "y"});
        QCOMPARE(made, QStringList({docs + "/b2/x", docs + "/b2/y"}));
        QVERIFY(QFileInfo(made.last()).isDir());
        // A folder counts as existing too, while an empty path does not.
        QVERIFY(CommonHelper::isExistFile(temp));
        QVERIFY(!CommonHelper::isExistFile(docs + "/none"));
        QVERIFY(!CommonHelper::isExistFile(QString()));
        // The total comes first: 50 of 200 is 0.25.
        QCOMPARE(CommonHelper::getProgress(200.0f, 50.0f), 0.25f);
    }

    void finishedFiles()
    {
        const QStringList dirs = CommonHelper::getTargetFloderPathWithBasepath("base", {"a", "b"});
        QFile one(dirs.at(0) + "/one.mp4");
        QVERIFY(one.open(QIODevice::WriteOnly));
        one.write(QByteArray(1536, 'x'));
        one.close();
        // A large sparse file: its size comes from the file system, not from reading it.
        QFile big(dirs.at(1) + "/big.mp4");
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 3 << 30 is 3221225472 bytes, too large for a signed 32-bit size. Divided by 1048576 it
        // is 3072, which also shows that M is the largest unit written.
        QVERIFY(big.resize(qint64(3) << 30));
        big.close();
        QDir(dirs.at(1)).mkdir("folder");

        const QList<FileModelPtr> files = CommonHelper::getAllFinishFilesListWithPatharr(dirs);
        // The result follows the order of the folders passed in, and a sub-folder is listed like a
        // file, with size 0.
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.at(0)->fileName, QStringLiteral("one.mp4"));
        QCOMPARE(files.at(0)->targetPath, dirs.at(0) + "/one.mp4");
        QCOMPARE(files.at(0)->fileSize, QStringLiteral("1.50K"));
        QCOMPARE(files.at(1)->fileSize, QStringLiteral("3072.00M"));
        QCOMPARE(files.at(2)->fileName, QStringLiteral("folder"));
        QCOMPARE(files.at(2)->fileSize, QStringLiteral("0.00B"));

        // The scan stops at the first folder that is missing, whatever follows.
        const QString missing = platform::Paths::documents() + "/base/missing";
        QVERIFY(CommonHelper::getAllFinishFilesListWithPatharr({missing, dirs.at(0)}).isEmpty());
        // What was collected before the missing folder is kept, so one.mp4 is still listed.
        QCOMPARE(CommonHelper::getAllFinishFilesListWithPatharr({dirs.at(0), missing}).size(), 1);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "12-31 23:59:58" << true;
        // The text names no year, yet this day must parse in whatever year the test runs.
        QTest::newRow("leap day") << "02-29 08:00:00" << true;
        QTest::newRow("no such day") << "02-30 08:00:00" << false;
        QTest::newRow("with year") << "2024-01-01 00:00:00" << false;
        QTest::newRow("words") << "yesterday" << false;
        QTest::newRow("empty") << "" << false;
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const QDateTime date = CommonHelper::makeDate(text);
        QCOMPARE(date.isValid(), valid);
        // A valid date must also give back the text it was made from.
        if (valid)
            QCOMPARE(CommonHelper::dateToString(date), text);
    }

    void datesOrderWithinTheYear()
    {
        QVERIFY(CommonHelper::makeDate("01-02 00:00:00")
                < CommonHelper::makeDate("12-01 00:00:00"));
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(CommonHelper::dateToString(now), now.toString("MM-dd HH:mm:ss"));
    }

    void diskSpace()
    {
        const quint64 total = CommonHelper::getTotalDiskspace();
        const quint64 free = CommonHelper::getFreeDiskspace();
        QVERIFY(total > 0);
        QVERIFY(free <= total);
        const QString info = CommonHelper::getDiskSpaceInfo();
        // The free space comes first and the total second, both with two decimals.
        QVERIFY2(QRegularExpression("^\\d+\\.\\d\\d GB 可用/总共 \\d+\\.\\d\\d GB$")
                     .match(info)
                     .hasMatch(),
                 qPrintable(info));
    }
};

QTEST_GUILESS_MAIN(TestCommonHelper)
#include "tst_commonhelper.moc"
