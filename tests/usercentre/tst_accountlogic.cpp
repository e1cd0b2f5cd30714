/*
 * Checks the account rules that need no screen: cutting texts to a limit, reading a user id from a
 * sign-in reply, naming the head picture file, and measuring and wording the cache size. Most
 * tests are tables of input and expected result, run row by row against static functions. The last
 * one writes real files under the documents folder of a fresh home and compares their sizes.
 */
#include "TestHome.h"

#include "common/QDVFiles.h"
#include "common/TextLimit.h"
#include "platform/core/Paths.h"
#include "usercentre/HeadPicturePicker.h"
#include "usercentre/V5CenterViewController.h"
#include "usercentre/core/AccountReply.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Writes a file of exactly `bytes` bytes. A failed QVERIFY returns from this helper alone, so the
// calling test runs on and fails again at its own comparisons.
void writeFile(const QString &path, qint64 bytes)
{
    // Opening a file for writing does not create its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when `file` goes out of scope, so the caller can read the
    // final size at once.
    file.write(QByteArray(bytes, 'x'));
}

} // namespace

class TestAccountLogic : public QObject
{
    Q_OBJECT
private slots:
    // One home serves the whole class, unlike an init before each test, so a test that writes
    // files needs a folder name of its own.
    void initTestCase() { testsupport::useFreshHome(); }

    void textsAreCutWithoutBreakingACharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString face = QString::fromUtf8("😀"); // two UTF-16 units
        QTest::newRow("within") << QString("1380013800") << 11 << QString("1380013800");
        QTest::newRow("exactly") << QString("13800138000") << 11 << QString("13800138000");
        QTest::newRow("one over") << QString("138001380001") << 11 << QString("13800138000");
        QTest::newRow("pasted long") << QString(40, '7') << 10 << QString(10, '7');
        // Nine digits and the pair make 11 units. A cut at 10 would fall inside the pair, so the
        // pair goes as a whole and 9 units are left, one below the limit.
        QTest::newRow("pair across the cut")
            << QString("123456789") + face << 10 << QString("123456789");
        // Here the pair fills units 9 and 10, so the cut at 10 falls behind it and only the "x"
        // goes.
        QTest::newRow("pair before the cut")
            << QString("12345678") + face + "x" << 10 << QString("12345678") + face;
        QTest::newRow("nickname of 25")
            << QString(25, QChar(0x591C)) << 20 << QString(20, QChar(0x591C));
        QTest::newRow("empty") << QString() << 20 << QString();
    }

    void textsAreCutWithoutBreakingACharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        const QString cut = TextLimit::cut(text, limit);
        QCOMPARE(cut, expected);
        QVERIFY(cut.size() <= limit);
        // A high surrogate at the end would be the first half of a broken pair. The empty case is
        // tested first because back() needs a character.
        QVERIFY(cut.isEmpty() || !cut.back().isHighSurrogate());
    }

    void onlyAUsableUserIdSignsIn_data()
    {
        QTest::addColumn<QVariant>("info");
        QTest::addColumn<QString>("expected");
        auto info = [](const QVariant &id) {
            return QVariant(QVariantMap {{"user_id", id}});
        };
        QTest::newRow("text") << info("42") << QString("42");
        QTest::newRow("text with spaces around") << info(" 42 ") << QString("42");
        QTest::newRow("whole number") << info(77) << QString("77");
        // JSON numbers arrive as doubles. The default text of a double, with six digits, would be
        // "1.23457e+06", so whole numbers must be written out in full.
        QTest::newRow("JSON number") << info(1234567.0) << QString("1234567");
        QTest::newRow("fraction") << info(12.5) << QString();
        // "0" is the id of the guest, so a reply carrying it, as text or number, signs nobody in.
        QTest::newRow("guest text") << info("0") << QString();
        QTest::newRow("guest number") << info(0) << QString();
        QTest::newRow("negative") << info(-3) << QString();
        QTest::newRow("empty") << info("") << QString();
        QTest::newRow("blank") << info("   ") << QString();
        // Spaces around an id are trimmed, as in " 42 ", but one inside makes it unusable.
        QTest::newRow("inner space") << info("4 2") << QString();
        QTest::newRow("null") << info(QVariant()) << QString();
        // QVariant would convert true to 1, so the type has to be looked at before the value.
        QTest::newRow("boolean") << info(true) << QString();
        QTest::newRow("list") << info(QVariantList {1}) << QString();
        QTest::newRow("no user_id") << QVariant(QVariantMap {{"id", "5"}}) << QString();
        QTest::newRow("info is a text") << QVariant("ok") << QString();
        QTest::newRow("no info") << QVariant() << QString();
    }

    void onlyAUsableUserIdSignsIn()
    {
        QFETCH(QVariant, info);
        QFETCH(QString, expected);
        QCOMPARE(AccountReply::userId(info), expected);
    }

    void headPictureFilesStayInTaviAmr_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("stem");
        QTest::newRow("guest") << QString("0") << QString("0");
        QTest::newRow("digits") << QString("1024") << QString("1024");
        // Each dot and slash turns into an underscore: "../../" gives six, and the slash after
        // "Library" one more.
        QTest::newRow("climbing out") << QString("../../Library/x") << QString("______Library_x");
        QTest::newRow("absolute") << QString("/etc/passwd") << QString("_etc_passwd");
        QTest::newRow("dots only") << QString("..") << QString("__");
        QTest::newRow("backslash") << QString("a\\b") << QString("a_b");
        // An empty id falls back to the guest's stem, so the file name is not just ".png".
        QTest::newRow("empty") << QString() << QString("0");
        QTest::newRow("wide characters") << QString::fromUtf8("用户") << QString("__");
    }

    void headPictureFilesStayInTaviAmr()
    {
        QFETCH(QString, userId);
        QFETCH(QString, stem);
        QCOMPARE(QDV::safeFileStem(userId), stem);
        const QString path = HeadPicturePicker::headPicturePath(userId);
        const QString folder = platform::Paths::documents() + "/TaviAmr";
        QCOMPARE(path, folder + "/" + stem + ".png");
        // The folder part is compared as well, to show that no id leads to a place above or below
        // TaviAmr.
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
    }

    void cacheSizesReadAsWholeNumbers_data()
    {
        QTest::addColumn<float>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0f << QString("0KB");
        // 512 / 1024 is 0.5, and a tie goes to the even neighbour, 0. For the same reason 1.5
        // becomes 2 below and 2.5 becomes 2.
        QTest::newRow("half a kilobyte rounds to even") << 512.0f << QString("0KB");
        QTest::newRow("1.5 KB") << 1536.0f << QString("2KB");
        // The unit is chosen before rounding: 1048575 is below 1048576, so it stays in KB, and
        // 1023.999 rounds up to 1024.
        QTest::newRow("one byte short of a megabyte") << 1048575.0f << QString("1024KB");
        QTest::newRow("a megabyte") << 1048576.0f << QString("1MB");
        QTest::newRow("1.5 MB") << 1572864.0f << QString("2MB");
        QTest::newRow("2.5 MB rounds to even") << 2621440.0f << QString("2MB");
        QTest::newRow("300 MB") << 314572800.0f << QString("300MB");
    }

    void cacheSizesReadAsWholeNumbers()
    {
        QFETCH(float, total);
        QFETCH(QString, text);
        QCOMPARE(V5CenterViewController::cacheSizeText(total), text);
    }

    void folderSizesCountEveryItemBelow()
    {
        const QString folder = platform::Paths::documents() + "/sizes";
        // Nothing has been written yet: a missing folder or file counts as 0 and not as an error.
        QCOMPARE(V5CenterViewController::folderSizeAtPath(folder), 0.0f);
        QCOMPARE(V5CenterViewController::fileSizeAtPath(folder + "/none"), qint64(0));
        writeFile(folder + "/a.amr", 1000);
        writeFile(folder + "/deep/er/b.wav", 2000);
        // Folders below the top one count with their own size too. That size depends on the file
        // system, so it is read and not written down as a number.
        const qint64 folders
            = QFileInfo(folder + "/deep").size() + QFileInfo(folder + "/deep/er").size();
        QCOMPARE(V5CenterViewController::fileSizeAtPath(folder + "/a.amr"), qint64(1000));
        // With 4096 for each of the two folders, for example, the total is 3000 + 8192 = 11192.
        // The top folder itself is not in it.
        QCOMPARE(V5CenterViewController::folderSizeAtPath(folder), float(3000 + folders));
    }
};

QTEST_GUILESS_MAIN(TestAccountLogic)
#include "tst_accountlogic.moc"
