/*
 * Checks that a label which keeps its laid-out lines between paints does not show stale ones. Each
 * data row paints one label twice, changes at most one property, then compares its picture with
 * that of a label built from scratch with the same values. Pictures are compared pixel by pixel,
 * and the layout counter shows whether the second paint reused the lines.
 */
#include "TestHome.h"

#include "platform/screenkit/SpacedTextLabel.h"

#include <QtTest>

namespace {

const QString kText
    = QStringLiteral("主播今晚讲到自己第一次登台的经历，紧张得忘了词，"
                     "台下的观众却一起为她鼓掌。想问一下，遇到这种情况应该怎样调整心态？");

// What a label shows on white.
QImage shown(SpacedTextLabel &label)
{
    QImage picture(label.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without the fill two equal labels could give
    // different pictures.
    picture.fill(Qt::white);
    // DrawChildren without DrawWindowBackground keeps the widget's own background off the white.
    label.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

class TestSpacedTextLabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::useFreshHome(); }

    void aLabelDrawnAgainShowsWhatItHoldsNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "";
        QTest::newRow("a new text") << "text";
        QTest::newRow("a larger font") << "font";
        QTest::newRow("a narrower frame") << "width";
        QTest::newRow("a lower frame") << "height";
        QTest::newRow("more space between the lines") << "spacing";
        QTest::newRow("another colour") << "colour";
    }

    // A label keeps its lines, shaped, from one paint to the next, as a list row scrolling by
    // is drawn at every step; whatever it is given since shows as a label made afresh with it.
    void aLabelDrawnAgainShowsWhatItHoldsNow()
    {
        QFETCH(QString, change);
        const auto setUp = [](SpacedTextLabel &label, const QString &text, qreal fontSize,
                              QSize size, qreal spacing, const QColor &colour) {
            label.resize(size);
            label.setFontSize(fontSize);
            label.setLineSpacing(spacing);
            label.setTextColor(colour);
            label.setText(text);
        };
        QString text = kText;
        qreal fontSize = 14;
        QSize size(250, 140);
        qreal spacing = 5;
        QColor colour(0x66, 0x66, 0x66);
        SpacedTextLabel label;
        setUp(label, text, fontSize, size, spacing, colour);
        const QImage first = shown(label);
        const int layouts = label.layoutsMade();
        QCOMPARE(shown(label), first);
        QCOMPARE(label.layoutsMade(), layouts);

        // The new text moves the first seven characters to the end, so its length stays the same
        // and only the contents can give the change away.
        if (change == "text")
            text = kText.mid(7) + kText.left(7);
        else if (change == "font")
            fontSize = 16;
        else if (change == "width")
            size.setWidth(180);
        else if (change == "height")
            size.setHeight(60);
        else if (change == "spacing")
            spacing = 9;
        else if (change == "colour")
            colour = Qt::red;
        setUp(label, text, fontSize, size, spacing, colour);
        SpacedTextLabel fresh;
        setUp(fresh, text, fontSize, size, spacing, colour);
        const QImage again = shown(label);
        QCOMPARE(again, shown(fresh));
        // Guards the test itself: a change that left the picture as it was would prove nothing
        // about stale lines. Only the row with the empty change may match the first picture.
        QCOMPARE(again == first, change.isEmpty());
    }
};

QTEST_MAIN(TestSpacedTextLabel)
#include "tst_spacedtextlabel.moc"
