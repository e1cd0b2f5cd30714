/*
 * Pins down how two helpers read loosely typed values: one accepts only the text "1", the other
 * turns texts and numbers into text and gives an empty text for nulls, missing values, bools,
 * lists and maps. A slot ending in _data fills the rows for the slot of the same name, which
 * fetches them by column name. The last test feeds both helpers with values parsed from JSON.
 */
#include "common/QDVValues.h"

#include <QJsonDocument>
#include <QtTest>

class TestQdvValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isText1_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("text 1") << QVariant(QString("1")) << true;
        // QVariant(1).toString() is "1" as well, so this row fails if the type is not checked
        // before converting.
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
        // Large whole doubles must come out as plain digits, not in exponent form such as 1e+06.
        QTest::newRow("million") << QVariant(1.0e6) << "1000000";
        QTest::newRow("decimal") << QVariant(185.7) << "185.7";
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "";
        QTest::newRow("missing") << QVariant() << "";
        // QVariant itself would convert this to "true"; the helper has to treat a bool as having
        // no text.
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
        // QString compares null and empty as equal, so the comparison above cannot tell them
        // apart.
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
        // An absent key gives an invalid QVariant, whereas "c" above holds a JSON null; both must
        // read as empty.
        QCOMPARE(QDV::textValue(reply.value("zz")), QString(""));
    }
};

QTEST_GUILESS_MAIN(TestQdvValues)
#include "tst_qdvvalues.moc"
