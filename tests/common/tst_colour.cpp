/*
 * Checks how Extension::colorWithHexString() turns a text into a colour. A table pairs each text
 * with its colour, and one test function runs through the rows, covering prefixes, white space,
 * wrong lengths and characters that are no hex digits.
 */
#include "TestHome.h"

#include "common/Extension.h"

#include <QtTest>

class TestColour : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { testsupport::useFreshHome(); }

    void colorWithHexString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        const QColor theme(242, 87, 113);
        // Fully transparent, the answer for a text of the wrong length. Its alpha of 0 keeps it
        // apart from the opaque black of "#000000".
        const QColor clear(0, 0, 0, 0);
        QTest::newRow("theme") << "#f25771" << theme;
        QTest::newRow("no #") << "f25771" << theme;
        QTest::newRow("0X before #") << "0X#f25771" << theme;
        QTest::newRow("0x before #") << "0x#f25771" << theme;
        QTest::newRow("0x before digits") << "0xf25771" << theme;
        QTest::newRow("upper case") << "#F25771" << theme;
        QTest::newRow("white space and line ends") << " \t#f25771\n" << theme;
        QTest::newRow("grey") << "#333333" << QColor(0x33, 0x33, 0x33);
        QTest::newRow("black") << "#000000" << QColor(0, 0, 0);
        QTest::newRow("white") << "#ffffff" << QColor(255, 255, 255);
        // The short form is not widened to six digits as CSS would do.
        QTest::newRow("three digits") << "#fff" << clear;
        QTest::newRow("eight digits") << "#f25771ff" << clear;
        // One # is dropped, which leaves seven characters.
        QTest::newRow("seven characters") << "##f25771" << clear;
        QTest::newRow("empty") << "" << clear;
        // A colour name used as a colour text: "CO" reads as 12, "LO" and "R3" as 0.
        QTest::newRow("Color3") << "Color3" << QColor(12, 0, 0);
        // Each pair is read up to its first character that is no hex digit, so "1G" gives 1.
        QTest::newRow("digit then letter") << "#1G2233" << QColor(1, 0x22, 0x33);
        // Six characters long, but four remain once the prefix is gone.
        QTest::newRow("0X alone") << "0X1234" << clear;
    }
    void colorWithHexString()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const QColor got = Extension::colorWithHexString(text);
        QCOMPARE(got, colour);
        QCOMPARE(got.alpha(), colour.alpha());
    }
};

QTEST_GUILESS_MAIN(TestColour)
#include "tst_colour.moc"
