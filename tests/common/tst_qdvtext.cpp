/*
 * Exercises the QDV helpers for paths, files, decompression, dates, text and numbers against real
 * files in a throwaway home. The time zone is fixed once before the first test, init then gives
 * each test and each data row a fresh home, and cleanup hands the clock back to real time. Tests
 * that depend on the present moment set platform::Clock by hand first. Table-driven tests take
 * their rows from the function with the same name plus _data, and share the file helpers at the
 * top and the compressor near the end.
 */
#include "TestHome.h"

#include "common/ObjectStore.h"
#include "common/QDV.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <limits>

namespace {

// True only when all bytes were accepted. An existing file is overwritten, empty content still
// creates the file, and the parent folder must exist already.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A missing file and an empty one both read as an empty array, so tests that care about the
// difference also ask QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 8 March 2016, 21:05:09 in UTC+8.
const QString sample = "1457442309";

// Builds expected moments with a fixed offset of 8 * 3600 = 28800 seconds, so they do not depend
// on the TZ variable that the routines under test are run with.
QDateTime beijing(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(8 * 3600));
}

} // namespace

class TestQdvText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Dates are written in the device's zone; these tests run in UTC+8.
        qputenv("TZ", "CST-8");
        // Makes the C library take up the new TZ value. In POSIX notation the sign is reversed:
        // CST-8 lies eight hours east of Greenwich, which is UTC+8.
        tzset();
    }
    // QtTest calls this before each data row too. Tests rely on that: mkdir in fileChecks returns
    // false for a folder that exists, so a home kept from the previous row would fail the next
    // one.
    void init() { testsupport::useFreshHome(); }
    // Runs after a failed check as well, so a test may set the clock by hand and leave without
    // restoring it.
    void cleanup() { platform::Clock::instance().setManual(false); }

    // ---- paths and files ----

    void pathsJoinTheApplicationFolders()
    {
        const QString docs = platform::Paths::documents();
        QCOMPARE(QDV::getDocumentPath("TaviAmr"), docs + "/TaviAmr");
        QCOMPARE(QDV::getDocumentPath("TaviAmr/"), docs + "/TaviAmr");
        QCOMPARE(QDV::getDocumentPath("/a.amr"), docs + "/a.amr");
        QCOMPARE(QDV::getTempPath("x.wav"), platform::Paths::tmp() + "/x.wav");
    }

    // The column "anything" is the answer expected of folderIsHaved, which is true for whatever
    // exists, plain files included. The column "file" is that of fileIsHaved, which wants a plain
    // file with at least one byte.
    void fileChecks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("anything");
        QTest::addColumn<bool>("file");
        QTest::newRow("missing") << "missing" << false << false;
        QTest::newRow("empty file") << "empty" << true << false;
        QTest::newRow("file with bytes") << "full" << true << true;
        QTest::newRow("folder") << "folder" << true << false;
    }
    void fileChecks()
    {
        QFETCH(QString, item);
        QFETCH(bool, anything);
        QFETCH(bool, file);
        const QString docs = platform::Paths::documents();
        QVERIFY(writeFile(docs + "/empty", {}));
        QVERIFY(writeFile(docs + "/full", "x"));
        QVERIFY(QDir().mkdir(docs + "/folder"));
        QCOMPARE(QDV::folderIsHaved(docs + '/' + item), anything);
        QCOMPARE(QDV::fileIsHaved(docs + '/' + item), file);
    }

    // The result says whether this call made the folder, not whether the folder is there
    // afterwards: a second call for the same path returns false. Missing parents are not created,
    // so callers make nested folders level by level.
    void creatFolderMakesOneFolder()
    {
        const QString docs = platform::Paths::documents();
        QVERIFY(QDV::creatFolder(docs + "/TaviAmr"));
        QVERIFY(QFileInfo(docs + "/TaviAmr").isDir());
        QVERIFY(!QDV::creatFolder(docs + "/TaviAmr"));
        QVERIFY(!QDV::creatFolder(docs + "/no/parent"));
        QVERIFY(!QFileInfo::exists(docs + "/no"));
    }

    // The outcome is read from the file system: the new path must exist and the old one must be
    // gone. A missing source leaves no trace at the destination.
    void fileMoveToMovesFilesAndFolders()
    {
        const QString docs = platform::Paths::documents();
        QVERIFY(writeFile(docs + "/a.amr", "amr"));
        QDV::fileMoveTo(docs + "/a.amr", docs + "/b.amr");
        QCOMPARE(readFile(docs + "/b.amr"), QByteArray("amr"));
        QVERIFY(!QFileInfo::exists(docs + "/a.amr"));
        QVERIFY(QDir().mkdir(docs + "/d"));
        QDV::fileMoveTo(docs + "/d", docs + "/e");
        QVERIFY(QFileInfo(docs + "/e").isDir());
        QDV::fileMoveTo(docs + "/missing", docs + "/f"); // ignored
        QVERIFY(!QFileInfo::exists(docs + "/f"));
    }

    void delFileRemovesInsideTheHome()
    {
        const QString docs = platform::Paths::documents();
        QVERIFY(writeFile(docs + "/clip.amr", "amr"));
        QDV::delFile(docs + "/clip.amr");
        QVERIFY(!QFileInfo::exists(docs + "/clip.amr"));

        QVERIFY(QDir().mkpath(docs + "/TaviAmr/deep/er"));
        QVERIFY(writeFile(docs + "/TaviAmr/deep/er/x.wav", "wav"));
        QDV::delFile(docs + "/TaviAmr");
        QVERIFY(!QFileInfo::exists(docs + "/TaviAmr"));
        // Removing a folder inside Documents, nested content included, must stop at that folder
        // and leave its parent standing.
        QVERIFY(QFileInfo(docs).isDir());
    }

    // An open database must not lose its file to a clean-up. delFile has to refuse the store's
    // file and also a folder that contains it, while a sibling folder without a store is still
    // removed.
    void delFileLeavesTheFolderOfAnOpenStore()
    {
        const QString docs = platform::Paths::documents();
        QVERIFY(QDir().mkpath(docs + "/TaviAmr"));
        QVERIFY(writeFile(docs + "/TaviAmr/clip.amr", "amr"));
        {
            ObjectStore store(docs + "/velmora.db");
            const ObjectStore::Table table {"Note", "id", {"id", "text"}};
            QVERIFY(store.insertRow(table, {{"id", "1"}, {"text", "kept"}}));
            // Refusing the folder must happen before anything in it is removed: TaviAmr is still
            // expected to be handled by its own call below, and the database must remain readable.
            QDV::delFile(docs);
            QDV::delFile(docs + "/velmora.db");
            QVERIFY(QFileInfo(docs + "/velmora.db").isFile());
            // Finding the row proves that the store still works, which the existence of the file
            // alone would not show.
            QCOMPARE(store.selectRows(table, {}, {}, 0, 0).size(), 1);
            // What does not hold the store goes as before.
            QDV::delFile(docs + "/TaviAmr");
            QVERIFY(!QFileInfo::exists(docs + "/TaviAmr"));
            // Closed by hand while the object is still alive, so the next check shows that close
            // itself ends the protection, not the destructor.
            store.close();
            QVERIFY(!ObjectStore::holdsOpenStore(docs));
        }
        // Once the store is closed, the folder is the caller's to remove.
        QDV::delFile(docs);
        QVERIFY(!QFileInfo::exists(docs));
        QVERIFY(QDir().mkpath(docs));
    }

    // For text, blanks, a sign and leading zeros are passed over and the next character decides:
    // Y, T or a digit from 1 to 9 means true, in either case for the letters. "007" gets to 7 and
    // is true, "000" runs out of characters and is false.
    void boolValueReadsAsThePhoneDoes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("YES") << QVariant("YES") << true;
        QTest::newRow("yes") << QVariant("yes") << true;
        QTest::newRow("true") << QVariant("true") << true;
        QTest::newRow("T") << QVariant("T") << true;
        QTest::newRow("1") << QVariant("1") << true;
        QTest::newRow("007") << QVariant("007") << true;
        QTest::newRow(" +9") << QVariant(" +9") << true;
        QTest::newRow("NO") << QVariant("NO") << false;
        QTest::newRow("no") << QVariant("no") << false;
        QTest::newRow("false") << QVariant("false") << false;
        QTest::newRow("0") << QVariant("0") << false;
        QTest::newRow("000") << QVariant("000") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("x") << QVariant("x") << false;
        QTest::newRow("number 0") << QVariant(0) << false;
        QTest::newRow("number 2") << QVariant(2) << true;
        // A number is true when it is not zero. Converting to an integer first would turn 0.5 into
        // 0 and give the wrong answer.
        QTest::newRow("number 0.5") << QVariant(0.5) << true;
        QTest::newRow("bool true") << QVariant(true) << true;
        QTest::newRow("nothing") << QVariant() << false;
    }

    void boolValueReadsAsThePhoneDoes()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(QDV::boolValue(value), expected);
    }

    // The rows hold words such as "home" and "docs" instead of paths, because this table is filled
    // before init creates the home for each row. The test puts the real paths in.
    void delFileNeverLeavesTheHome_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the home") << "home";
        QTest::newRow("the home with a slash") << "home/";
        QTest::newRow("dot-dot out of Documents") << "docs/../..";
        QTest::newRow("dot-dot to a neighbour") << "docs/../../outside";
        QTest::newRow("an outside folder") << "outside";
        QTest::newRow("a link to an outside folder") << "link";
        QTest::newRow("empty path") << "";
        QTest::newRow("relative path") << "relative";
    }
    // Puts a file named keep in each place a wrong deletion could reach, calls delFile once, and
    // then wants all of these files still there. The home itself counts as out of bounds, not only
    // what lies beyond it.
    void delFileNeverLeavesTheHome()
    {
        QFETCH(QString, target);
        // An outside folder next to the home, and one elsewhere.
        const QString home = platform::Paths::home();
        // The neighbour's path is the home's path with "-outside" added, so it begins with the
        // same characters. A check that compares prefixes without the separator would take it for
        // a folder inside the home.
        const QString neighbour
            = QFileInfo(home).absolutePath() + "/" + QFileInfo(home).fileName() + "-outside";
        QVERIFY(QDir().mkpath(neighbour));
        QVERIFY(writeFile(neighbour + "/keep", "keep"));
        QTemporaryDir elsewhere;
        QVERIFY(writeFile(elsewhere.path() + "/keep", "keep"));
        const QString docs = platform::Paths::documents();
        QVERIFY(writeFile(docs + "/keep", "keep"));
        QVERIFY(QFile::link(elsewhere.path(), docs + "/link"));
        // Gives the relative path something real to hit: resolved against the current folder it
        // names this directory, and its file would be lost.
        QVERIFY(QDir().mkpath(QDir::currentPath() + "/relative"));
        QVERIFY(writeFile(QDir::currentPath() + "/relative/keep", "keep"));

        QString path = target;
        // "home" is replaced first on purpose of the result: the Documents path may itself contain
        // that word, as in /home/user, and would be mangled if it were put in before.
        path.replace("home", home).replace("docs", docs);
        if (target == "outside")
            path = elsewhere.path();
        // The neighbour's real name is needed here. From Documents, two steps up lead to the
        // folder that holds the home, and the name then leads down into the neighbour.
        if (target == "docs/../../outside")
            path = docs + "/../../" + QFileInfo(neighbour).fileName();
        QDV::delFile(path);

        QVERIFY(QFileInfo::exists(docs + "/keep"));
        QVERIFY(QFileInfo::exists(neighbour + "/keep"));
        QVERIFY(QFileInfo::exists(elsewhere.path() + "/keep"));
        QVERIFY(QFileInfo::exists(QDir::currentPath() + "/relative/keep"));
        // The neighbour and the relative folder lie outside the test home, so they are removed by
        // hand; the QTemporaryDir removes itself.
        QDir(neighbour).removeRecursively();
        QDir(QDir::currentPath() + "/relative").removeRecursively();
    }

    // Recursive removal must delete the link as an entry and not descend through it, or the files
    // of the folder it points to would go too.
    void delFileOfAFolderDoesNotFollowItsLinks()
    {
        QTemporaryDir elsewhere;
        QVERIFY(writeFile(elsewhere.path() + "/keep", "keep"));
        const QString folder = platform::Paths::documents() + "/TaviAmr";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(elsewhere.path(), folder + "/link"));
        QDV::delFile(folder);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo::exists(elsewhere.path() + "/keep"));
    }

    void sizesOfFilesAndFolders()
    {
        const QString docs = platform::Paths::documents();
        QVERIFY(QDir().mkpath(docs + "/f/sub"));
        QVERIFY(writeFile(docs + "/f/ten", QByteArray(10, 'x')));
        QVERIFY(writeFile(docs + "/f/sub/twenty", QByteArray(20, 'y')));
        QVERIFY(QFile::link(docs + "/f/ten", docs + "/f/link"));
        QCOMPARE(QDV::fileSize(docs + "/f/ten"), 10);
        // A link counts as itself: the length of the path it holds.
        QCOMPARE(QDV::fileSize(docs + "/f/link"), (docs + "/f/ten").toUtf8().size());
        QCOMPARE(QDV::fileSize(docs + "/missing"), 0);
        // The size of a directory entry depends on the file system, so the share of sub is asked
        // from fileSize instead of being written as a number. The total is 10 + 20 bytes of
        // content plus the entries for sub and the link; the entry of f itself is not counted.
        const qint64 expected
            = 10 + 20 + QDV::fileSize(docs + "/f/sub") + QDV::fileSize(docs + "/f/link");
        QCOMPARE(QDV::folderSize(docs + "/f"), expected);
        QCOMPARE(QDV::folderSize(docs + "/f/"), expected);
        QCOMPARE(QDV::folderSize(docs + "/missing"), 0);
        QVERIFY(QDir().mkdir(docs + "/empty"));
        // Zero also for an existing folder, since a folder's own entry is left out of its sum.
        QCOMPARE(QDV::folderSize(docs + "/empty"), 0);
    }

    // Both formats must be recognised from the data, as the test passes no hint of which one it
    // wrote. Contents range from a few bytes to 10 MiB.
    void uncompressZippedInflatesZlibAndGzip_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QByteArray large;
        // The text repeats every 977 numbers, which is 3798 bytes, so it compresses very well. The
        // 200000 numbers with their commas make 777450 bytes.
        for (int i = 0; i < 200000; ++i)
            large += QByteArray::number(i % 977) + ',';
        QTest::newRow("zlib, small") << "zlib" << QByteArray("hello, velmora");
        QTest::newRow("gzip, small") << "gzip" << QByteArray("hello, velmora");
        // Far more output than input: the output outgrows its first buffer many times.
        QTest::newRow("gzip, large") << "gzip" << large;
        QTest::newRow("zlib, large") << "zlib" << large;
        // A tiny input that expands a thousandfold: output keeps coming after the last
        // input byte has been read.
        QTest::newRow("gzip, zeros") << "gzip" << QByteArray(10 * 1024 * 1024, '\0');
        QTest::newRow("zlib, one letter repeated") << "zlib" << QByteArray(64 * 1024, 'a');
    }
    void uncompressZippedInflatesZlibAndGzip()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        const QString source = platform::Paths::tmp() + "/data.z";
        // The source lies in the temporary folder and the destination in Documents, so the two are
        // never the same file.
        QVERIFY(writeFile(source, compressed(format, content)));
        const QString destination = platform::Paths::documents() + "/data";
        QVERIFY(QDV::uncompressZipped(source, destination));
        QCOMPARE(readFile(destination), content);
    }

    // Each row breaks the stream at a different stage: no valid header, an end that never comes, a
    // header with nothing after it, damaged content, and no bytes at all.
    void uncompressZippedRefusesBrokenData_data()
    {
        QTest::addColumn<QByteArray>("source");
        QByteArray large;
        // The numbers do not repeat as in the large row above, so the compressed data stays long
        // enough to be cut in half and still hold a good deal of valid output.
        for (int i = 0; i < 100000; ++i)
            large += QByteArray::number(i) + ',';
        const QByteArray gz = compressed("gzip", large);
        const QByteArray zl = compressed("zlib", large);
        QTest::newRow("garbage") << QByteArray("this is not compressed at all");
        QTest::newRow("truncated gzip") << gz.left(gz.size() / 2);
        // A zlib stream ends in a four-byte checksum, so dropping ten bytes takes that and the
        // last of the compressed data with it.
        QTest::newRow("truncated zlib") << zl.left(zl.size() - 10);
        // A gzip header without a file name is ten bytes long, so this row holds the header and no
        // compressed data.
        QTest::newRow("header only") << gz.left(10);
        QByteArray corrupt = gz;
        // XOR with a value other than zero changes the byte whatever it was, so the damage is
        // certain. It shows up either while inflating or in the checksum at the end.
        corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
        corrupt[corrupt.size() / 2 + 1] = char(corrupt[corrupt.size() / 2 + 1] ^ 0x55);
        QTest::newRow("corrupt gzip") << corrupt;
        QTest::newRow("empty") << QByteArray();
    }
    // Some rows yield valid output before the error appears, so success can only be decided at the
    // end of the stream, and the destination must not be touched until then.
    void uncompressZippedRefusesBrokenData()
    {
        QFETCH(QByteArray, source);
        const QString path = platform::Paths::tmp() + "/broken.z";
        QVERIFY(writeFile(path, source));
        const QString destination = platform::Paths::documents() + "/out";
        QVERIFY(!QDV::uncompressZipped(path, destination));
        QVERIFY(!QFileInfo::exists(destination));
        // Listing the whole folder also catches a partial or temporary file left under another
        // name.
        QCOMPARE(QDir(platform::Paths::documents()).entryList(QDir::Files), QStringList());
        // An earlier file at the destination stays as it was.
        QVERIFY(writeFile(destination, "earlier"));
        // The same refusal with a file already in place: opening the destination for writing too
        // early would empty it.
        QVERIFY(!QDV::uncompressZipped(path, destination));
        QCOMPARE(readFile(destination), QByteArray("earlier"));
    }

    void uncompressZippedWithoutASource()
    {
        QVERIFY(!QDV::uncompressZipped(platform::Paths::tmp() + "/missing",
                                       platform::Paths::documents() + "/out"));
        QVERIFY(!QFileInfo::exists(platform::Paths::documents() + "/out"));
    }

    // ---- dates ----

    void dateTexts_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("dateFrmat") << "dateFrmat" << sample << "2016-03-08";
        QTest::newRow("yuedateFrmat") << "yuedateFrmat" << sample << "03-08";
        QTest::newRow("fengzhong") << "fengzhong" << sample << "03-08";
        QTest::newRow("rFrmat") << "rFrmat" << sample << "08";
        QTest::newRow("yFrmat") << "yFrmat" << sample << QString::fromUtf8("03月");
        QTest::newRow("hourDateFrmat") << "hourDateFrmat" << sample << "21:05";
        QTest::newRow("riqishijian") << "riqishijian" << sample << "03-08 21:05";
        QTest::newRow("nianyueri")
            << "nianyueri" << sample << QString::fromUtf8("2016年 03月 08日 21:05:09");
        QTest::newRow("leading number")
            << "nianyueri" << sample + "abc" << QString::fromUtf8("2016年 03月 08日 21:05:09");
        // The fraction is dropped and does not upset the whole seconds before it.
        QTest::newRow("fraction") << "hourDateFrmat" << sample + ".75"
                                  << "21:05";
        // Text without a leading number counts as second 0, which is eight in the morning in
        // UTC+8.
        QTest::newRow("no number is 0") << "nianyueri"
                                        << "abc" << QString::fromUtf8("1970年 01月 01日 08:00:00");
        QTest::newRow("empty is 0") << "dateFrmat"
                                    << ""
                                    << "1970-01-01";
        // 1e400 is beyond the range of a double, and the answer is second 0 rather than the latest
        // date that can be written.
        QTest::newRow("too large is 0") << "dateFrmat"
                                        << "1e400"
                                        << "1970-01-01";
        // Moments before 1970 work as well: 3600 seconds before 08:00:00 is 07:00:00.
        QTest::newRow("negative") << "nianyueri"
                                  << "-3600" << QString::fromUtf8("1970年 01月 01日 07:00:00");
    }
    void dateTexts()
    {
        QFETCH(QString, routine);
        QFETCH(QString, seconds);
        QFETCH(QString, text);
        // Turns the name in a row into the function to call. A row whose name is not in this table
        // would get a null pointer from value() and crash, so add new routines here first.
        const QHash<QString, QString (*)(const QString &)> routines {
            {"dateFrmat", QDV::dateFrmat},
            {"yuedateFrmat", QDV::yuedateFrmat},
            {"fengzhong", QDV::fengzhong},
            {"rFrmat", QDV::rFrmat},
            {"yFrmat", QDV::yFrmat},
            {"hourDateFrmat", QDV::hourDateFrmat},
            {"riqishijian", QDV::riqishijian},
            {"nianyueri", QDV::nianyueri},
            {"chuangkeshijian", QDV::chuangkeshijian}};
        QCOMPARE(routines.value(routine)(seconds), text);
    }

    // The age in hours does not matter, only the calendar date: today gives the time, yesterday
    // gives the word for it, and older dates give month and day.
    void chuangkeshijianGoesByCalendarDates_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("yesterday");
        const QDateTime tenPast = beijing(2016, 3, 9, 0, 10);
        QTest::newRow("today") << tenPast << beijing(2016, 3, 9, 0, 5) << "00:05" << true << false;
        // Twenty minutes old, but midnight lies between 23:50 and 00:10, so the word for yesterday
        // is right.
        QTest::newRow("twenty minutes ago, yesterday")
            << tenPast << beijing(2016, 3, 8, 23, 50) << QString::fromUtf8("昨天") << false << true;
        // 30 hours before 00:10 on 9 March is 18:10 on 7 March. That is less than 48 hours ago and
        // yet two dates back, so it is not yesterday.
        QTest::newRow("30 hours ago, the day before yesterday")
            << tenPast << tenPast.addSecs(-30 * 3600) << "03-07" << false << false;
        // Almost 24 hours old and still today, the opposite case to the twenty minutes above.
        QTest::newRow("late evening, same day")
            << beijing(2016, 3, 9, 23, 59) << beijing(2016, 3, 9, 0, 0) << "00:00" << true << false;
        // Same month and day as now, so a comparison that leaves out the year would call it today.
        // The text itself does not show the year.
        QTest::newRow("a year ago")
            << tenPast << beijing(2015, 3, 9, 12, 0) << "03-09" << false << false;
    }
    void chuangkeshijianGoesByCalendarDates()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        QFETCH(bool, today);
        QFETCH(bool, yesterday);
        // The clock takes milliseconds, while the routines take seconds as text. All three
        // routines are asked at the same frozen moment, so they must agree with one another.
        platform::Clock::instance().setManual(true, now.toMSecsSinceEpoch());
        const QString seconds = QString::number(moment.toSecsSinceEpoch());
        QCOMPARE(QDV::chuangkeshijian(seconds), text);
        QCOMPARE(QDV::isToday(seconds), today);
        QCOMPARE(QDV::isyesterday(seconds), yesterday);
    }

    void dateValues()
    {
        QCOMPARE(QDV::nyrsfm(sample), beijing(2016, 3, 8, 21, 5, 9));
        platform::Clock::instance().setManual(true, beijing(2016, 3, 9, 0, 10).toMSecsSinceEpoch());
        // Takes the time of day from the argument and the date from the clock: 21:05:09 on 8 March
        // becomes 21:05:09 on 9 March.
        QCOMPARE(QDV::cinianciyueciri(sample), beijing(2016, 3, 9, 21, 5, 9));
        // The hour after midnight reads as hour 0 of today.
        const QString afterMidnight
            = QString::number(beijing(2016, 1, 1, 0, 30).toSecsSinceEpoch());
        QCOMPARE(QDV::cinianciyueciri(afterMidnight), beijing(2016, 3, 9, 0, 30));
    }

    // ---- text ----

    void getChangeStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("line feed then carriage return") << "\n\r"
                                                        << "*n0X86*n0X85";
        QTest::newRow("tab") << "a\tb"
                             << "a*n0X84b";
        // Each control character has its own mark, so a carriage return with a line feed gives two
        // marks in the order of the characters, not one for the line break.
        QTest::newRow("mixed") << QString::fromUtf8("第一行\r\n第二行\t!")
                               << QString::fromUtf8("第一行*n0X85*n0X86第二行*n0X84!");
        // An asterisk and n already in the text stay as they are; nothing escapes the mark itself.
        QTest::newRow("unchanged") << "plain *n text"
                                   << "plain *n text";
    }
    void getChangeStr()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(QDV::getChangeStr(text), escaped);
    }

    // The two routines do not agree on what an emoji is, so each row states both answers. A text
    // may be reported as containing emoji and still come back from removeEmoji unchanged.
    void emoji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("withoutEmoji");
        QTest::addColumn<bool>("containsEmoji");
        const QString grin = QString::fromUtf8("😀");
        QTest::newRow("two side by side") << "a" + grin + grin + "b"
                                          << "ab" << true;
        // Reported but not removed: U+2600 lies below the surrogate range that the removed
        // characters in this table use.
        QTest::newRow("basic-plane sun")
            << QString(QChar(0x2600)) << QString(QChar(0x2600)) << true;
        // With the selector U+FE0F behind it the same sun is no longer reported, so the character
        // is judged together with what follows it.
        QTest::newRow("sun with selector")
            << QString::fromUtf8("\u2600\uFE0F") << QString::fromUtf8("\u2600\uFE0F") << false;
        QTest::newRow("copyright") << QString::fromUtf8("©") << QString::fromUtf8("©") << true;
        QTest::newRow("keycap") << QString::fromUtf8("1\u20E3") << QString::fromUtf8("1\u20E3")
                                << true;
        // The combining accent goes with the emoji it belongs to. Removing only the surrogate pair
        // would leave the accent to attach itself to the neighbouring text.
        QTest::newRow("emoji with a combining mark") << grin + QChar(0x0301) + "x"
                                                     << "x" << true;
        QTest::newRow("mahjong tile, first of the range")
            << QString::fromUcs4(U"\U0001D000") << "" << true;
        QTest::newRow("beyond the range")
            << QString::fromUcs4(U"\U0001F780") << QString::fromUcs4(U"\U0001F780") << false;
        QTest::newRow("chinese") << QString::fromUtf8("中文ok") << QString::fromUtf8("中文ok")
                                 << false;
        // Half of a surrogate pair followed by an ordinary letter must pass through unchanged,
        // without being combined with that letter.
        QTest::newRow("lone high surrogate")
            << QString(QChar(0xD83D)) + "a" << QString(QChar(0xD83D)) + "a" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }
    void emoji()
    {
        QFETCH(QString, text);
        QFETCH(QString, withoutEmoji);
        QFETCH(bool, containsEmoji);
        QCOMPARE(QDV::removeEmoji(text), withoutEmoji);
        // QString compares null and empty as equal, so the check above cannot see a null result;
        // this one can.
        QVERIFY(!QDV::removeEmoji(text).isNull());
        QCOMPARE(QDV::stringContainsEmoji(text), containsEmoji);
    }

    void isValidateEmail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("shortest") << "a@b.cn" << true;
        QTest::newRow("usual") << "li.ming+tag@mail-1.example.com" << true;
        // Four letters after the last dot are accepted and six are not, so some valid addresses
        // are refused, as the museum row shows.
        QTest::newRow("four letters") << "a@b.info" << true;
        QTest::newRow("six letters") << "a@b.museum" << false;
        QTest::newRow("no dot after @") << "a@bcn" << false;
        QTest::newRow("no @") << "ab.cn" << false;
        // In many regular expressions $ also matches before a final line feed, so the pattern has
        // to be anchored to the true end of the text.
        QTest::newRow("trailing line feed") << "a@b.cn\n" << false;
        QTest::newRow("leading space") << " a@b.cn" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isValidateEmail()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(QDV::isValidateEmail(text), valid);
    }

    void checkPhoneNumInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("138") << "13800138000" << true;
        QTest::newRow("1348") << "13480000000" << true;
        QTest::newRow("1349") << "13490000000" << true;
        QTest::newRow("153") << "15300000000" << true;
        QTest::newRow("189") << "18900000000" << true;
        // Eleven digits like the accepted numbers, so this row and the two after it are refused
        // for their prefix alone.
        QTest::newRow("170") << "17012345678" << false;
        QTest::newRow("154") << "15400000000" << false;
        QTest::newRow("184") << "18400000000" << false;
        QTest::newRow("12 digits") << "138001380001" << false;
        QTest::newRow("10 digits") << "1380013800" << false;
        QTest::newRow("space inside") << "138 0013800" << false;
        QTest::newRow("trailing line feed") << "13800138000\n" << false;
        // These are digits to Unicode but not ASCII digits. A pattern or check that accepts any
        // Unicode digit would let them through.
        QTest::newRow("full-width digits") << QString::fromUtf8("１３８００１３８０００") << false;
        QTest::newRow("empty") << "" << false;
    }
    void checkPhoneNumInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(QDV::checkPhoneNumInput(text), valid);
    }

    void smallTextRoutines()
    {
        // Only characters that may not stand in a URL are escaped, as UTF-8 bytes: the one Chinese
        // character becomes %E4%B8%AD. Separators, # and % stay, so text that is already escaped
        // is not escaped twice.
        QCOMPARE(QDV::UrlEncode(QString::fromUtf8("a b/中?x=1&y=%#[~]\"<")),
                 QString("a%20b/%E4%B8%AD?x=1&y=%#[~]%22%3C"));
        QCOMPARE(QDV::UrlEncode("!$&'()*+,-./:;=?@_~%#[]AZaz09"),
                 QString("!$&'()*+,-./:;=?@_~%#[]AZaz09"));
        // A null string comes back as an empty one that is not null.
        QVERIFY(!QDV::safeStr(QString()).isNull());
        QCOMPARE(QDV::safeStr("x"), QString("x"));
        QCOMPARE(QDV::safe("x"), QString("x"));
        // The address (ending in "/"), then "/", then the path.
        qputenv("VELMORA_SERVER", "http://127.0.0.1:9/");
        QCOMPARE(QDV::getUrlStr("share/index.html"),
                 QString("http://127.0.0.1:9//share/index.html"));
        QCOMPARE(QDV::getUrlStr(QString()), QString("http://127.0.0.1:9//"));
    }

    // The result is the exclusive or of the two texts, digit by digit. For 1F and 3A, 1 xor 3 is 2
    // and F xor A is 15 xor 10 = 5, which gives 25.
    void hexRoutines_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("result");
        QTest::newRow("1F and 3A") << "1F"
                                   << "3A"
                                   << "25";
        // Lower-case letters have no value as digits here, so "ab" acts as 00 and the second text
        // comes back unchanged.
        QTest::newRow("lower case counts as 0") << "ab"
                                                << "12"
                                                << "12";
        QTest::newRow("F and F") << "FFFF"
                                 << "0F0F"
                                 << "F0F0";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
        // Texts of different lengths cannot be paired, and the answer is a null string instead of
        // a shortened result.
        QTest::newRow("lengths differ") << "1F"
                                        << "3" << QString();
    }
    void hexRoutines()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, result);
        const QString got = QDV::pinxCreator(first, second);
        QCOMPARE(got, result);
        // QCOMPARE takes null and empty strings as equal. This second check keeps the refusal for
        // unequal lengths apart from the valid empty result of two empty texts.
        QCOMPARE(got.isNull(), result.isNull());
    }

    // Only 0 to 9 and upper-case A to F have a value. Other characters give 0 as well, so a result
    // of 0 does not prove that the character was a digit.
    void charToint()
    {
        QCOMPARE(QDV::charToint('0'), 0);
        QCOMPARE(QDV::charToint('9'), 9);
        QCOMPARE(QDV::charToint('A'), 10);
        QCOMPARE(QDV::charToint('F'), 15);
        QCOMPARE(QDV::charToint('a'), 0);
        QCOMPARE(QDV::charToint('G'), 0);
    }

    // Text is read up to the first character that does not fit: blanks, one sign, then ASCII
    // digits. No digits gives 0, and values outside the qint64 range stop at its nearest end
    // instead of wrapping round.
    void integerValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected");
        const qint64 most = std::numeric_limits<qint64>::max();
        const qint64 least = std::numeric_limits<qint64>::min();
        QTest::newRow("digits") << QVariant("12") << qint64(12);
        QTest::newRow("fraction text") << QVariant("185.7") << qint64(185);
        QTest::newRow("trailing text") << QVariant("12万") << qint64(12);
        QTest::newRow("leading blanks and sign") << QVariant(" \t\n -3x") << qint64(-3);
        QTest::newRow("plus sign") << QVariant("+7") << qint64(7);
        QTest::newRow("leading zeros") << QVariant("007") << qint64(7);
        QTest::newRow("empty") << QVariant("") << qint64(0);
        QTest::newRow("word") << QVariant("abc") << qint64(0);
        QTest::newRow("sign alone") << QVariant("-") << qint64(0);
        QTest::newRow("blank between sign and digits") << QVariant("- 5") << qint64(0);
        // Reading stops at the point, before any digit was seen, so the result is 0 by lack of
        // digits and not by rounding.
        QTest::newRow("fraction first") << QVariant(".5") << qint64(0);
        QTest::newRow("wide digits are not digits") << QVariant("１２") << qint64(0);
        QTest::newRow("largest") << QVariant("9223372036854775807") << most;
        QTest::newRow("one past the largest") << QVariant("9223372036854775808") << most;
        QTest::newRow("far past the largest") << QVariant("99999999999999999999999") << most;
        QTest::newRow("smallest") << QVariant("-9223372036854775808") << least;
        QTest::newRow("one past the smallest") << QVariant("-9223372036854775809") << least;
        QTest::newRow("bytes") << QVariant(QByteArray(" 42 ")) << qint64(42);
        QTest::newRow("int") << QVariant(185) << qint64(185);
        QTest::newRow("long long") << QVariant(qint64(-5'000'000'000)) << qint64(-5'000'000'000);
        // 2 to the power 63 is one more than the largest qint64. A plain cast would turn it into a
        // negative number.
        QTest::newRow("unsigned past the range") << QVariant(quint64(1) << 63) << most;
        QTest::newRow("double") << QVariant(185.7) << qint64(185);
        // Doubles are cut towards zero, so -185.7 gives -185 and not -186.
        QTest::newRow("negative double") << QVariant(-185.7) << qint64(-185);
        // Converting a double outside the target range is undefined in C++, so the limit has to be
        // applied before the conversion.
        QTest::newRow("huge double") << QVariant(1e30) << most;
        QTest::newRow("huge negative double") << QVariant(-1e30) << least;
        QTest::newRow("infinity") << QVariant(qInf()) << most;
        // Comparisons with NaN are false, so a check against the two limits lets it through; it
        // needs a case of its own to become 0.
        QTest::newRow("not a number") << QVariant(qQNaN()) << qint64(0);
        // A truth value is not treated as a number, although Qt itself would convert true to 1.
        QTest::newRow("truth value") << QVariant(true) << qint64(0);
        QTest::newRow("nothing") << QVariant() << qint64(0);
        QTest::newRow("list") << QVariant(QVariantList {1}) << qint64(0);
    }

    void integerValue()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        QCOMPARE(QDV::integerValue(value), expected);
    }

    // Each byte is written in hexadecimal without padding, so 0x01 becomes "1" and this digest has
    // 31 characters instead of 32. Such a text has no fixed length and must be compared only with
    // texts made the same way.
    void shortMd5DropsLeadingZeros()
    {
        // MD5("abc") is 900150983cd24fb0d6963f7d28e17f72; its byte 0x01 loses its zero.
        QCOMPARE(QDV::md5("abc"), QString("90150983cd24fb0d6963f7d28e17f72"));
        // The text is hashed up to its first zero character, so whatever follows makes no
        // difference.
        QCOMPARE(QDV::md5(QString("abc") + QChar(0) + "def"), QDV::md5("abc"));
    }

private:
    // Makes test input independently of the code under test. The gzip format needs the gzip
    // program on the search path; if it cannot start, the result is empty and the rows that expect
    // content fail.
    static QByteArray compressed(const QString &format, const QByteArray &content)
    {
        if (format == "zlib")
            return qCompress(content).mid(4); // a bare zlib stream without Qt's length
        QProcess gzip;
        // -c writes to standard output and -n leaves out name and time, which keeps the header at
        // the ten bytes that the "header only" row cuts out.
        gzip.start("gzip", {"-c", "-n"});
        gzip.write(content);
        // gzip reads until its input ends, so without this it would wait for more and
        // waitForFinished would run into its time limit.
        gzip.closeWriteChannel();
        gzip.waitForFinished();
        return gzip.readAllStandardOutput();
    }

    void isText1_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("text 1") << QVariant(QString("1")) << true;
        QTest::newRow("number 1") << QVariant(1) << false;
        QTest::newRow("double 1") << QVariant(1.0) << false;
        QTest::newRow("bool true") << QVariant(true) << false;
        QTest::newRow("text 01") << QVariant(QString("01")) << false;
        QTest::newRow("text space 1") << QVariant(QString(" 1")) << false;
        QTest::newRow("text 2") << QVariant(QString("2")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("list of 1") << QVariant(QVariantList {QString("1")}) << false;
    }

    void isText1()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(QDV::isText1(value), expected);
    }

    void textValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QVariant(QString("标题")) << "标题";
        QTest::newRow("markup") << QVariant(QString("<b>x</b>")) << "<b>x</b>";
        QTest::newRow("int") << QVariant(42) << "42";
        QTest::newRow("negative") << QVariant(qint64(-7)) << "-7";
        QTest::newRow("whole double") << QVariant(3.0) << "3";
        QTest::newRow("million") << QVariant(1.0e6) << "1000000";
        QTest::newRow("decimal") << QVariant(185.7) << "185.7";
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "";
        QTest::newRow("missing") << QVariant() << "";
        QTest::newRow("bool") << QVariant(true) << "";
        QTest::newRow("list") << QVariant(QVariantList {1}) << "";
        QTest::newRow("map") << QVariant(QVariantMap {{"a", 1}}) << "";
    }

    void textValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const QString text = QDV::textValue(value);
        QCOMPARE(text, expected);
        QVERIFY(!text.isNull());
        QVERIFY(!text.contains("null"));
    }

    // What the reply reader gives for JSON numbers and nulls reads the same way.
    void fromJson()
    {
        const QVariantMap reply
            = QJsonDocument::fromJson(R"({"a":1,"b":"1","c":null,"d":12.5})").toVariant().toMap();
        QVERIFY(!QDV::isText1(reply.value("a")));
        QVERIFY(QDV::isText1(reply.value("b")));
        QCOMPARE(QDV::textValue(reply.value("a")), QString("1"));
        QCOMPARE(QDV::textValue(reply.value("c")), QString(""));
        QCOMPARE(QDV::textValue(reply.value("d")), QString("12.5"));
        QCOMPARE(QDV::textValue(reply.value("zz")), QString(""));
    }
};

QTEST_GUILESS_MAIN(TestQdvText)
#include "tst_qdvtext.moc"
