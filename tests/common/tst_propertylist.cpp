/*
 * Checks the XML property list reader and writer against each other and on their own. A record
 * goes through toXml and fromXml in memory, and a small list goes through write and read in a
 * temporary folder. Malformed documents then go to the reader, which must answer with an invalid
 * QVariant rather than a partial result.
 */
#include "common/PropertyList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPropertyList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        PropertyList::Dict record;
        record.insert("filename", QStringLiteral("片段.mp4"));
        record.insert("filesize", QStringLiteral("3391920"));
        // 1 << 40 is 1099511627776, too large for 32 bits, so a writer or reader that narrows to
        // int fails here.
        record.insert("count", qint64(1) << 40);
        // The length of 10 is given because the bytes hold a zero; without it the array would end
        // there.
        record.insert("fileimage", QByteArray("\x89PNG\r\n\x1a\n\0\x01", 10));
        record.insert("list", QVariantList {QStringLiteral("a"), 5, QVariantMap {{"k", "v"}}});
        const QByteArray xml = PropertyList::toXml(QVariant::fromValue(record));
        QVERIFY(xml.contains("<plist version=\"1.0\">"));
        // Keys stay in the order they were given.
        QVERIFY(xml.indexOf("<key>filename</key>") < xml.indexOf("<key>filesize</key>"));
        // Sorted keys would put count first, so this check tells insertion order from alphabetical
        // order; the one before holds in both.
        QVERIFY(xml.indexOf("<key>filesize</key>") < xml.indexOf("<key>count</key>"));
        QVERIFY(xml.contains("<integer>1099511627776</integer>"));
        QVERIFY(xml.contains("<data>"));

        const QVariantMap back = PropertyList::fromXml(xml).toMap();
        QCOMPARE(back.value("filename").toString(), QStringLiteral("片段.mp4"));
        QCOMPARE(back.value("count").toLongLong(), qint64(1) << 40);
        QCOMPARE(back.value("fileimage").toByteArray(), QByteArray("\x89PNG\r\n\x1a\n\0\x01", 10));
        const QVariantList list = back.value("list").toList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(1).toLongLong(), 5);
        QCOMPARE(list.at(2).toMap().value("k").toString(), QStringLiteral("v"));

        QTemporaryDir dir;
        const QString path = dir.filePath("a.plist");
        QVERIFY(PropertyList::write(path, QVariantList {QVariantMap {{"x", 1}}}));
        QCOMPARE(PropertyList::read(path).toList().first().toMap().value("x").toInt(), 1);
        // Nothing is left beside the list by the atomic write.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"a.plist"});
        // A folder that does not exist is no place to write.
        QVERIFY(!PropertyList::write(dir.filePath("no/such/a.plist"), QVariantMap()));
    }

    void brokenInput_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const QByteArray good = PropertyList::toXml(QVariantMap {{"k", 7}});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << good.left(good.size() - 12);
        // The length is needed because the first byte is zero; without it this row would repeat
        // the empty one.
        QTest::newRow("garbage") << QByteArray("\x00\xff\x13 not xml", 12);
        // Well-formed XML with a valid dictionary, refused only for its missing plist root.
        QTest::newRow("no plist") << QByteArray("<dict><key>k</key><integer>7</integer></dict>");
        QTest::newRow("key without value")
            << QByteArray("<plist><dict><key>k</key></dict></plist>");
        QTest::newRow("value without key")
            << QByteArray("<plist><dict><integer>7</integer></dict></plist>");
        QTest::newRow("bad integer")
            << QByteArray("<plist><dict><key>k</key><integer>x7</integer></dict></plist>");
        // QByteArray::fromBase64 skips such characters by default, so bad data has to be detected
        // explicitly.
        QTest::newRow("bad data") << QByteArray(
            "<plist><dict><key>k</key><data>*@!</data></dict></plist>");
        QTest::newRow("unknown element")
            << QByteArray("<plist><dict><key>k</key><date>x</date></dict></plist>");
        QTest::newRow("two roots") << QByteArray("<plist><array/><array/></plist>");
        // The hundred arrays are properly closed, so only a limit on nesting can refuse this row.
        QTest::newRow("too deep") << (QByteArray("<plist>") + QByteArray("<array>").repeated(100)
                                      + QByteArray("</array>").repeated(100) + "</plist>");
    }
    void brokenInput()
    {
        QFETCH(QByteArray, xml);
        const QVariant v = PropertyList::fromXml(xml);
        QVERIFY(!v.isValid());
        // Callers that convert without testing isValid must get empty containers, not the part
        // read before the error.
        QVERIFY(v.toMap().isEmpty());
        QVERIFY(v.toList().isEmpty());
    }

    void missingFileReadsEmpty()
    {
        QVERIFY(!PropertyList::read("/nonexistent/velmora.plist").isValid());
    }
};

// The main function made here starts a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPropertyList)
#include "tst_propertylist.moc"
