/*
 * Checks the string digests, HMACs, file MD5 and Base64 decoder by comparing them with
 * command-line tools, fixed digests and hand-written tables. toolDigest() pipes bytes to an
 * external program and returns the hex it prints, so two independent implementations have to
 * agree. Functions ending in _data fill rows that Qt Test feeds one at a time to the function of
 * the same name. A zero character splits the rules: the digest functions and the Base64 string
 * decoder stop there, while the HMACs read on.
 */
#include "TestHome.h"

#include "common/Base64.h"
#include "common/Hash.h"
#include "common/MD5.h"
#include "common/QDV.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The first field of a digest tool's answer for `bytes` on its standard input.
QString toolDigest(const QString &tool, const QStringList &args, const QByteArray &bytes)
{
    QProcess process;
    process.start(tool, args);
    // A tool that can't be started yields a null string. No real digest equals it, so the
    // comparison in the caller fails rather than passing unnoticed.
    if (!process.waitForStarted())
        return QString();
    process.write(bytes);
    // Closing the channel is what tells the tool its input has ended. Without it the tool would
    // keep reading and waitForFinished() would sit until its timeout.
    process.closeWriteChannel();
    process.waitForFinished();
    const QString out = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    // "d41d8...  -" from coreutils, "SHA2-256(stdin)= b613..." from openssl.
    const QString last = out.split(' ', Qt::SkipEmptyParts).value(0);
    // The separator "= " marks the openssl form, where the digest is whatever follows the last
    // one. The coreutils form has no such separator, so its first space-delimited field is taken.
    return out.contains("= ") ? out.section("= ", -1) : last;
}

// Gives the bytes the plain digests are expected to cover: "abc", a zero and "def" come back as
// the three bytes of "abc". UTF-8 uses a zero byte for U+0000 alone, so no other character can
// cause a cut.
QByteArray utf8UpToZero(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    return zero >= 0 ? bytes.left(zero) : bytes;
}

} // namespace

class TestHash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so files
    // written by one run don't reach the next.
    void init() { testsupport::useFreshHome(); }

    void digestsEqualTheCoreTools_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("abc") << "abc";
        // The emoji lies outside the 16-bit range: two QChars in the string but four bytes in
        // UTF-8, which shows up a conversion done one unit at a time.
        QTest::newRow("chinese") << QString::fromUtf8("短视频社区 👍");
        // The string is joined from parts because a single literal with a zero in it would end
        // there when converted from const char *.
        QTest::newRow("zero inside") << QString("abc") + QChar(0) + "def";
        QTest::newRow("long") << QString("0123456789").repeated(10000);
    }
    // Each row goes through four external tools, then two further MD5 entry points are held
    // against Hash::md5String(), which by then has been confirmed by md5sum.
    void digestsEqualTheCoreTools()
    {
        QFETCH(QString, text);
        // Only the tool's input is cut at the zero. The functions under test get the full text and
        // have to stop by themselves.
        const QByteArray bytes = utf8UpToZero(text);
        QCOMPARE(Hash::md5String(text), toolDigest("md5sum", {}, bytes));
        QCOMPARE(Hash::sha1String(text), toolDigest("sha1sum", {}, bytes));
        QCOMPARE(Hash::sha256String(text), toolDigest("sha256sum", {}, bytes));
        QCOMPARE(Hash::sha512String(text), toolDigest("sha512sum", {}, bytes));
        QCOMPARE(MD5::md5(text), Hash::md5String(text));
        QCOMPARE(Hash::md5String(text).size(), 32);
        // The short form is the same digest with each byte's leading zero dropped.
        QString shortForm;
        const QString full = Hash::md5String(text);
        // Walks the digest two hex digits, one byte, at a time. For "abc" the pairs 90 01 50 98
        // become "90", "1", "50", "98". A zero byte "00" still leaves one "0", so the short form
        // has no fixed length.
        for (int i = 0; i < full.size(); i += 2)
            shortForm += full.at(i) == '0' ? full.mid(i + 1, 1) : full.mid(i, 2);
        QCOMPARE(QDV::md5(text), shortForm);
        QCOMPARE(Hash::sha512String(text).size(), 128);
    }

    // Fixed answers that need no external program, so a fault in toolDigest() can't hide an error
    // here.
    void knownDigests()
    {
        QCOMPARE(Hash::md5String("abc"), QString("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(Hash::sha1String("abc"), QString("a9993e364706816aba3e25717850c26c9cd0d89d"));
        QCOMPARE(Hash::sha256String("abc"),
                 QString("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // The text after the zero has no influence: both sides hash just "abc".
        QCOMPARE(Hash::md5String(QString("abc") + QChar(0) + "xyz"), Hash::md5String("abc"));
    }

    void hmacKnownVectors_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sha1");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("sha512");
        QTest::newRow("Jefe") << "what do ya want for nothing?"
                              << "Jefe"
                              << "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"
                              << "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"
                              << "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
                                 "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737";
        // An empty key and message still have a well-defined HMAC, so a full digest is expected
        // here and not an empty string.
        QTest::newRow("empty key and message")
            << ""
            << ""
            << "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"
            << "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"
            << "b936cee86c9f87aa5d3c6f2e84cb5a4239a5fe50480a6ec66b70ab5b1f4ac673"
               "0c6c515421b327ec1d69402e53dfb49ad7381eb067b338fd7b0cb22247225d47";
    }
    // The message is the first argument and the key the second. Swapping them compiles, since both
    // are strings, but gives other digests.
    void hmacKnownVectors()
    {
        QFETCH(QString, message);
        QFETCH(QString, key);
        QFETCH(QString, sha1);
        QFETCH(QString, sha256);
        QFETCH(QString, sha512);
        QCOMPARE(Hash::hmacSHA1StringWithKey(message, key), sha1);
        QCOMPARE(Hash::hmacSHA256StringWithKey(message, key), sha256);
        QCOMPARE(Hash::hmacSHA512StringWithKey(message, key), sha512);
    }

    void hmacEqualsOpenssl_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::newRow("ascii") << "user_id=1&page=2"
                               << "secret";
        QTest::newRow("utf-8 key and message")
            << QString::fromUtf8("消息") << QString::fromUtf8("钥匙");
        // The HMAC reads the whole message, past a zero byte.
        QTest::newRow("zero in message") << QString("ab") + QChar(0) + "cd"
                                         << "k";
    }
    void hmacEqualsOpenssl()
    {
        QFETCH(QString, message);
        QFETCH(QString, key);
        // Without openssl the row is skipped, not failed. The fixed vectors above still cover the
        // HMACs in that case.
        if (QStandardPaths::findExecutable("openssl").isEmpty())
            QSKIP("the openssl command is not installed");
        // No cut at the zero here, unlike the plain digests: "ab", zero, "cd" reaches openssl as
        // five bytes.
        const QByteArray bytes = message.toUtf8();
        // The key travels as a command-line argument, which can't carry a zero byte, so the rows
        // place a zero in the message only.
        const QString k = QString::fromUtf8(key.toUtf8());
        QCOMPARE(Hash::hmacSHA1StringWithKey(message, key),
                 toolDigest("openssl", {"dgst", "-sha1", "-hmac", k}, bytes));
        QCOMPARE(Hash::hmacSHA256StringWithKey(message, key),
                 toolDigest("openssl", {"dgst", "-sha256", "-hmac", k}, bytes));
        QCOMPARE(Hash::hmacSHA512StringWithKey(message, key),
                 toolDigest("openssl", {"dgst", "-sha512", "-hmac", k}, bytes));
    }

    void stringFromBytes()
    {
        const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
        // Each byte gives exactly two lowercase digits with its leading zero kept, so 0x0f becomes
        // "0f" and four bytes make eight characters.
        QCOMPARE(Hash::stringFromBytes(bytes, 4), QString("000fa0ff"));
        QCOMPARE(Hash::stringFromBytes(bytes, 0), QString(""));
    }

    void fileMd5()
    {
        const QString docs = platform::Paths::documents();
        // A missing file, a folder and an empty path all answer with a null string. That keeps
        // failure apart from an empty file, which has a real digest, as checked below.
        QVERIFY(MD5::fileMd5(docs + "/missing").isNull());
        QVERIFY(MD5::fileMd5(docs).isNull());
        QVERIFY(MD5::fileMd5("").isNull());
        QFile empty(docs + "/empty");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QCOMPARE(MD5::fileMd5(docs + "/empty"), QString("d41d8cd98f00b204e9800998ecf8427e"));
        // More than one 8192-byte chunk, and not a multiple of it.
        QByteArray content;
        // 30000 bytes are three chunks of 8192 plus 5424 left over. The pattern starts with a zero
        // byte and repeats every 256 bytes, so reading that stops at a zero would also give a
        // wrong digest.
        for (int i = 0; i < 30000; ++i)
            content += char(i * 7);
        QFile file(docs + "/clip.amr");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // QFile buffers writes, so the file must be closed before fileMd5() opens it by path, or
        // the end of the content could be missing.
        file.close();
        QCOMPARE(MD5::fileMd5(docs + "/clip.amr"), toolDigest("md5sum", {}, content));
    }

    void base64DecodeString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("abc") << "YWJj" << QByteArray("abc");
        QTest::newRow("one pad") << "YWI=" << QByteArray("ab");
        QTest::newRow("two pads") << "YQ==" << QByteArray("a");
        QTest::newRow("crlf between groups") << "YWJj\r\nZGVm" << QByteArray("abcdef");
        QTest::newRow("lf between groups") << "YWJj\nZGVm\n" << QByteArray("abcdef");
        // An incomplete last group is dropped without spoiling what came before: "YWJ" leaves
        // nothing, and "YWJjZG" in the next row still gives "abc".
        QTest::newRow("three characters dropped") << "YWJ" << QByteArray();
        QTest::newRow("six characters, first group") << "YWJjZG" << QByteArray("abc");
        // From here on, a misplaced character empties the entire result, even when a good group
        // precedes it, as in "YQ==YWJj".
        QTest::newRow("character after =") << "YQ=a" << QByteArray();
        QTest::newRow("group after padding") << "YQ==YWJj" << QByteArray();
        QTest::newRow("three =") << "YQ===" << QByteArray();
        // A carriage return counts as a line break only when a line feed follows it.
        QTest::newRow("lone carriage return") << "YW\rJj" << QByteArray();
        QTest::newRow("space") << "YW Jj" << QByteArray();
        QTest::newRow("url alphabet") << "YW-_" << QByteArray();
        QTest::newRow("non-ascii") << QString::fromUtf8("YWJj中") << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("only line breaks") << "\r\n\n" << QByteArray();
        // The "!!" would be rejected if it were read. Getting "abc" proves that decoding ends at
        // the zero.
        QTest::newRow("stops at a zero") << QString("YWJj") + QChar(0) + "!!" << QByteArray("abc");
        // The 256 byte values make 85 groups of three and one byte over, hence the two pads at the
        // end.
        QTest::newRow("all 64 values")
            << "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7"
               "PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3"
               "eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKz"
               "tLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v"
               "8PHy8/T19vf4+fr7/P3+/w=="
            << []() {
                   QByteArray all;
                   for (int i = 0; i < 256; ++i)
                       all += char(i);
                   return all;
               }();
    }
    void base64DecodeString()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // A null and an empty QByteArray compare equal, so this doesn't tell rejected text from
        // empty text. The result codes are checked in base64DecodeResults().
        QCOMPARE(Base64::decodeString(text), bytes);
    }

    void base64DecodeResults()
    {
        const QByteArray input("YWJjZGVm");
        const auto *in = reinterpret_cast<const unsigned char *>(input.constData());
        unsigned char out[8];
        // A recognisable fill makes any stray write visible in the loop below.
        std::memset(out, 0xAA, sizeof out);
        // The length goes in as the room available and comes out as the bytes needed. Eight
        // characters are two groups, so 2 is too small and 6 is reported.
        std::size_t length = 2;
        QCOMPARE(Base64::decode(out, &length, in, std::size_t(input.size())),
                 int(Base64::BufferTooSmall));
        QCOMPARE(length, std::size_t(6));
        for (const unsigned char byte : out)
            QCOMPARE(byte, 0xAA); // nothing written
        // The failed call left 6 in the variable, so the real capacity is set again before the
        // retry.
        length = sizeof out;
        QCOMPARE(Base64::decode(out, &length, in, std::size_t(input.size())), int(Base64::Done));
        QCOMPARE(length, std::size_t(6));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 6), QByteArray("abcdef"));

        length = 7;
        // With no input a null output buffer is accepted, and the length isn't touched.
        QCOMPARE(Base64::decode(nullptr, &length, in, 0), int(Base64::Done));
        QCOMPARE(length, std::size_t(7)); // left as it was
        // 0xC3 lies above the ASCII range. The length is still 7, ample for one group, so the
        // character is the sole reason for the refusal.
        const unsigned char bad[] = {'Y', 0xC3, 'J', 'j'};
        QCOMPARE(Base64::decode(out, &length, bad, 4), int(Base64::InvalidCharacter));
    }
};

// Supplies a main() that needs no display. The .moc include after it is required because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHash)
#include "tst_hash.moc"
