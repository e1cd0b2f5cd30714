/*
 * Checks the encodings that wrap request parameters and the reading of JSON replies. On the way
 * out, a map becomes indented JSON, then Base64, which is XORed with a small key, followed by the
 * marker AABB and wrapped in a second Base64 layer; the tests undo these steps by hand or through
 * jiemi and compare. Refused input shows up as a null QString from the text functions and as an
 * invalid QVariant from the JSON reader, so the tests look for exactly those results.
 */
#include "TestHome.h"

#include "common/QDV.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// The scrambled text before its last Base64 layer.
QByteArray innerLayer(const QString &payload)
{
    return QByteArray::fromBase64(payload.toLatin1());
}

} // namespace

class TestQdvWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so no row
    // inherits the home of an earlier one.
    void init() { testsupport::useFreshHome(); }

    void jiamiKnownPayloads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QByteArray>("inner");
        // "abc" is "YWJj" in Base64; XOR with 4 turns Y, W, J, j into ], S, N, n. The marker is
        // appended unscrambled, and the whole is encoded once more.
        QTest::newRow("abc, k=4") << "abc"
                                  << "XVNObkFBQkI=" << QByteArray("]SNnAABB");
        // With no text there is nothing to scramble, so the inner layer is the bare marker.
        QTest::newRow("empty, k=11") << ""
                                     << "QUFCQg==" << QByteArray("AABB");
        // "YQ==" is four bytes long, so its padding is scrambled with 4 as well.
        QTest::newRow("padding scrambled") << "a"
                                           << "XVU5OUFBQkI=" << QByteArray("]U99AABB");
    }
    void jiamiKnownPayloads()
    {
        QFETCH(QString, text);
        QFETCH(QString, payload);
        QFETCH(QByteArray, inner);
        // The fixed payloads pin the exact output; a round trip alone would still pass if both
        // directions changed together.
        QCOMPARE(QDV::jiami(text), payload);
        QCOMPARE(innerLayer(payload), inner);
        QCOMPARE(QDV::jiemi(payload), text);
    }

    void jiamiRoundTripsAnyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("key");
        // The keys in this table equal the last digit of the first Base64 layer's length, with 11
        // standing in for 0. Here 15 bytes give 20 characters, so 0 becomes 11; a key of 0 would
        // leave the text unscrambled. The JSON row has 34 bytes, hence 48 characters and key 8.
        QTest::newRow("15 bytes, k=11 not 0") << "123456789012345"
                                              << "123456789012345" << 11;
        QTest::newRow("json") << R"({"user_id":"0","content":"你好"})"
                              << R"({"user_id":"0","content":"你好"})" << 8;
        const QString supplementary = QString::fromUtf8("看😀𝄞👍🏽");
        QTest::newRow("supplementary characters") << supplementary << supplementary << 8;
        // A lone surrogate cannot be carried by UTF-8; it arrives as "?" instead of failing.
        QTest::newRow("lone high surrogate")
            << (QString("a") + QChar(0xD83D) + "b") << QString("a?b") << 4;
        QTest::newRow("lone low surrogate")
            << (QString(QChar(0xDE00)) + "xyz") << QString("?xyz") << 8;
    }
    void jiamiRoundTripsAnyText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, key);
        const QString payload = QDV::jiami(text);
        const QByteArray inner = innerLayer(payload);
        QVERIFY(inner.endsWith("AABB"));
        // The four marker bytes must come off before the XOR, because they were never scrambled.
        const QByteArray scrambled = inner.chopped(4);
        // Base64 characters lie between 0x2B and 0x7A, and a key below 16 changes only the low
        // four bits, so the result cannot leave 0x20 to 0x7F.
        for (const char c : scrambled)
            QVERIFY2(c >= 0x20 && c <= 0x7F, "every scrambled byte stays printable ASCII");
        QByteArray b = scrambled;
        for (char &c : b)
            c = char(c ^ key);
        // Decoding by hand with the expected key proves which key was used, which jiemi alone
        // would not reveal.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(b)), expected);
        QCOMPARE(QDV::jiemi(payload), expected);
    }

    void jiemiRefusesWhatIsNoPayload_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::newRow("not base64") << "!!!!";
        // Three bytes cannot hold the four-byte marker, so the length matters before the end is
        // cut off.
        QTest::newRow("shorter than the marker") << "QUFC"; // "AAB"
        // This is the valid payload of "abc" with a line break inside. Qt's default Base64
        // decoding skips such characters, so the refusal needs strict decoding.
        QTest::newRow("line break") << "XVNO\nbkFBQkI=";
        QTest::newRow("inner layer not base64")
            << QString::fromLatin1(QByteArray("@@@@AABB").toBase64());
    }
    void jiemiRefusesWhatIsNoPayload()
    {
        QFETCH(QString, payload);
        // An empty text is a valid result, as the payload "QUFCQg==" shows, so failure has to be
        // told apart by null.
        QVERIFY(QDV::jiemi(payload).isNull());
    }

    void base64Encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one byte, two =") << "a"
                                         << "YQ==";
        QTest::newRow("two bytes, one =") << "ab"
                                          << "YWI=";
        QTest::newRow("query") << "user_id=0&page=1"
                               << "dXNlcl9pZD0wJnBhZ2U9MQ==";
        QTest::newRow("utf-8") << QString::fromUtf8("中") << "5Lit";
        // The two characters U+00FB and U+00FF are encoded as UTF-8 first, giving the bytes C3 BB
        // C3 BF, not FB FF.
        QTest::newRow("63 and 62") << QString::fromLatin1("\xfb\xff") << "w7vDvw==";
    }
    void base64Encode()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        const QString got = QDV::base64Encode(text);
        QCOMPARE(got, encoded);
        // Encoding an empty text must give an empty, non-null string, since null is what signals
        // failure elsewhere.
        QVERIFY(!got.isNull());
        QCOMPARE(QDV::decodedStr(encoded), text);
    }

    void decodedStrIsStrict_data()
    {
        QTest::addColumn<QString>("base64");
        QTest::newRow("line break") << "YW\nJj";
        QTest::newRow("space") << "YWJj ";
        QTest::newRow("url alphabet") << "-_-_";
        // One byte needs two padding characters: "YQ==" is accepted in the table above, the same
        // text without them is not.
        QTest::newRow("missing padding") << "YQ";
        QTest::newRow("character after padding") << "YQ=a";
        // The Base64 is well formed but decodes to the byte FF, which never occurs in UTF-8.
        QTest::newRow("not utf-8") << "/w==";
        QTest::newRow("non-ascii") << QString::fromUtf8("YWJ中");
    }
    void decodedStrIsStrict()
    {
        QFETCH(QString, base64);
        QVERIFY(QDV::decodedStr(base64).isNull());
    }

    void dictionaryToJsonWritesPrettyJson()
    {
        const QVariantMap dict {{"user_id", "0"},
                                {"content", QString::fromUtf8("评论\n\"引号\"")},
                                {"n", 5},
                                {"list", QVariantList {"a", 1.5, true}},
                                {"sub", QVariantMap {{"k", "v"}}}};
        const QString json = QDV::dictionaryToJson(dict);
        QVERIFY(!json.isNull());
        // The line break inside "content" is written as an escape in JSON, so a real one can only
        // come from the indentation.
        QVERIFY(json.contains('\n'));
        const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
        QVERIFY(doc.isObject());
        // Comparing the parsed maps, not the texts, keeps the check independent of key order and
        // spacing.
        QCOMPARE(doc.object().toVariantMap(), dict);
        QCOMPARE(QDV::dictionaryToJson({}).trimmed(), QString("{\n}"));
    }

    void dataFormCarriesTheScrambledJson()
    {
        const QVariantMap parameters {{"user_id", "7"}, {"content", QString::fromUtf8("评论")}};
        const QVariantMap form = QDV::dataForm(parameters);
        // The form has one field only; all parameters travel inside its value.
        QCOMPARE(form.keys(), QStringList {"data"});
        const QString json = QDV::jiemi(form.value("data").toString());
        QCOMPARE(json, QDV::dictionaryToJson(parameters));
        QCOMPARE(QDV::QDVJSONValue(json).toMap(), parameters);
    }

    void dictionaryToJsonRefusesWhatJsonCannotCarry_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("bytes") << QVariant(QByteArray("x"));
        // JSON has no form for NaN or infinity, and Qt's own conversion would silently write null
        // in their place.
        QTest::newRow("not a number") << QVariant(qQNaN());
        QTest::newRow("infinity") << QVariant(qInf());
        QTest::newRow("date") << QVariant(QDateTime::fromSecsSinceEpoch(0));
        // The bytes sit in a map within a list, so the check has to descend through both kinds of
        // container.
        QTest::newRow("nested bytes")
            << QVariant(QVariantList {QVariantMap {{"b", QByteArray("x")}}});
    }
    void dictionaryToJsonRefusesWhatJsonCannotCarry()
    {
        QFETCH(QVariant, value);
        // One unsuitable value voids the whole result, even though "ok" could be written; a
        // partial JSON text is not returned.
        QVERIFY(QDV::dictionaryToJson({{"ok", "1"}, {"bad", value}}).isNull());
    }

    void jsonValueReadsObjectsAndArrays()
    {
        QVariant v = QDV::QDVJSONValue(R"({"code":9002,"info":[{"title":"标题"}],"message":"ok"})");
        QCOMPARE(v.typeId(), QMetaType::QVariantMap);
        QVariantMap reply = v.toMap();
        QCOMPARE(reply.value("code").toInt(), 9002);
        QCOMPARE(reply.value("info").toList().first().toMap().value("title").toString(),
                 QString::fromUtf8("标题"));
        reply.insert("added", 1); // the caller may change what it gets
        // The reply had three keys, code, info and message, so the insertion makes four.
        QCOMPARE(reply.size(), 4);

        v = QDV::QDVJSONValue(" [1, \"a\", null] ");
        QCOMPARE(v.typeId(), QMetaType::QVariantList);
        QCOMPARE(v.toList().size(), 3);
    }

    void jsonValueGivesNothingForBadInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        // A bare number, text or null is valid JSON, but only an object or array counts as a
        // reply.
        QTest::newRow("bare number") << "5";
        QTest::newRow("bare text") << "\"text\"";
        QTest::newRow("null") << "null";
        QTest::newRow("html page") << "<html><body><div>502 Bad Gateway</div></body></html>";
        QTest::newRow("truncated object") << R"({"code":9002,"info":[{"title":"a")";
        QTest::newRow("truncated text") << "{\"code\":\"90";
        QTest::newRow("trailing garbage") << R"({"code":1} x)";
        QTest::newRow("bom before json") << (QString(QChar(0xFEFF)) + "[1]");
        QTest::newRow("bom alone") << QString(QChar(0xFEFF));
        QTest::newRow("10000 open brackets") << QString(10000, '[');
        // This text is well formed, so nothing but its depth can make the reader refuse it; the
        // row above is also unclosed.
        QTest::newRow("10000 nested, closed") << QString(10000, '[') + QString(10000, ']');
        QTest::newRow("10000 nested objects")
            << QString("{\"a\":").repeated(10000) + "1" + QString(10000, '}');
    }
    void jsonValueGivesNothingForBadInput()
    {
        QFETCH(QString, text);
        QVERIFY(!QDV::QDVJSONValue(text).isValid());
    }

    void jsonValueReadsModerateNesting()
    {
        // Brackets inside texts do not count as nesting.
        const QString deepText = "[\"" + QString(5000, '[') + "\"]";
        // The 5000 brackets exceed the nesting tested below, yet form a single string inside one
        // array, so all of them must survive.
        QCOMPARE(QDV::QDVJSONValue(deepText).toList().first().toString().size(), 5000);
        // As deep as the reader accepts, arrays and objects: read, converted and freed
        // without running out of stack.
        QVariant v = QDV::QDVJSONValue(QString(1000, '[') + QString(1000, ']'));
        QCOMPARE(v.typeId(), QMetaType::QVariantList);
        v = QDV::QDVJSONValue(QString("{\"a\":").repeated(1000) + "1" + QString(1000, '}'));
        QCOMPARE(v.typeId(), QMetaType::QVariantMap);
        QVariant inner = v;
        int depth = 0;
        // Each pass unwraps one map through its key "a" and stops at the first value that is no
        // map. Reaching the number 1 after 1000 passes shows that no level was lost.
        while (inner.typeId() == QMetaType::QVariantMap) {
            inner = inner.toMap().value("a");
            ++depth;
        }
        QCOMPARE(depth, 1000);
        QCOMPARE(inner.toInt(), 1);
    }

    void isDiv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("html");
        QTest::newRow("page") << "<html><div class=\"e\">Error</div></html>" << true;
        // The search does not parse its input, so a tag within a JSON text counts as well.
        QTest::newRow("inside a json value") << R"({"content":"<div>"})" << true;
        // Matching is case-sensitive, so upper-case tags are not found.
        QTest::newRow("upper case") << "<DIV>Error</DIV>" << false;
        QTest::newRow("json") << R"({"code":9002})" << false;
        QTest::newRow("empty") << "" << false;
        // Input shorter than the searched text must simply give false; the next row is the
        // shortest one that matches.
        QTest::newRow("one character") << "<" << false;
        QTest::newRow("exactly the tag") << "<div" << true;
    }
    void isDiv()
    {
        QFETCH(QString, text);
        QFETCH(bool, html);
        QCOMPARE(QDV::isDiv(text), html);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestQdvWire)
#include "tst_qdvwire.moc"
