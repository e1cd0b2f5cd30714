/*
 * Checks a scrolling text label step by step, through the numbers of placement() and through
 * rendered pixels. tick() moves the manual clock by whole tickMs steps, and each step raises
 * times(), which starts at -1 for a new text, until a hand-over resets it. A text that fits stays
 * at 0. A longer one moves left, by 3.25 points a step in the 130-point label, and once its end
 * passes the middle a trailing copy enters at the right and later takes over the lead.
 */
#include "TestHome.h"
#include "platform/core/Clock.h"
#include "platform/widgets/PaomaLabel.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QTest>

namespace {

void tick(int count = 1)
{
    platform::Clock::instance().advance(qint64(PaomaLabel::tickMs) * count);
}

// Thirty CJK characters: one em each, so 390 points in the bold 13-point default font.
const QString longText = QString(30, QChar(0x8dd1));

bool inkInColumns(const QImage &image, int from, int to)
{
    for (int x = qMax(0, from); x < qMin(image.width(), to); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // With no render flags neither the window background nor child widgets are drawn, so a pixel
    // that is not transparent comes from the widget's own painting.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace

class tst_PaomaLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(true, 0);
    }

    void fittingTextStandsStill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << "短文字";
        QTest::newRow("empty") << "";
    }
    void fittingTextStandsStill()
    {
        QFETCH(QString, text);
        PaomaLabel label(QRect(0, 0, 200, 20));
        label.setText(text);
        tick(30);
        QVERIFY(label.placement().fits);
        QCOMPARE(label.placement().x, 0.0);
        QCOMPARE(label.placement().trailingLength, 0);
        // The tick keeps running, as it does for any text.
        QVERIFY(label.isTicking());
        const QImage image = render(label);
        QCOMPARE(inkInColumns(image, 0, 200), !text.isEmpty());
    }

    void longTextRunsOnWithoutABreak()
    {
        QWidget screen;
        screen.resize(375, 60);
        screen.setStyleSheet("background: white");
        auto *label = new PaomaLabel(QRect(20, 20, 130, 20), &screen);
        label->setText(longText);
        QCOMPARE(label->drawingFont().pixelSize(), 13);
        QVERIFY(label->drawingFont().bold());
        QCOMPARE(label->placement().textWidth, 390.0);
        // Before the first tick the text stands one step right of the edge.
        QCOMPARE(label->placement().x, 3.25);
        tick();
        QCOMPARE(label->placement().x, 0.0);
        tick(100);
        QCOMPARE(label->times(), 100);
        // x is -3.25 * times(), here -325, which leaves the end of the text at 390 - 325 = 65,
        // exactly the middle of 130. That is not yet past it, so there is no copy.
        QCOMPARE(label->placement().x, -325.0);
        QCOMPARE(label->placement().trailingLength, 0);
        // The end passes the middle: a one-character copy enters from the right edge.
        tick();
        QCOMPARE(label->placement().x, -328.25);
        QCOMPARE(label->placement().trailingLength, 1);
        QCOMPARE(label->placement().trailingX, 126.75);
        tick(18);
        QCOMPARE(label->times(), 119);
        QCOMPARE(label->anotherTimers(), 19);
        const qreal trailingBefore = label->placement().trailingX;
        // 130 - 19 * 3.25 = 68.25, while the leading copy at -386.75 has 3.25 points left in view.
        QCOMPARE(trailingBefore, 68.25);
        screen.show();
        testsupport::saveScreen(&screen, "paomalabel-two-copies");
        // The leading copy has left: the trailing one leads from where it stood.
        tick();
        QCOMPARE(label->placement().x, trailingBefore);
        QCOMPARE(label->placement().trailingLength, 0);
        // A count of -20 stands for 20 * 3.25 = 65, but this tick leaves the text at 68.25. The
        // next one counts to -19, or 61.75, and so moves it by 6.5.
        QCOMPARE(label->times(), -20);
        QCOMPARE(label->anotherTimers(), 0);
        // And moves on from there, two steps at once as the count restarts.
        tick();
        QCOMPARE(label->placement().x, 61.75);
        const QImage image = render(*label);
        QVERIFY(!inkInColumns(image, 0, 60));
        QVERIFY(inkInColumns(image, 63, 130));
    }

    void repaintsDoNotMoveTheText()
    {
        PaomaLabel label(QRect(0, 0, 130, 20));
        label.setText(longText);
        tick(110);
        // Held as a copy, so a repaint that moved the text could not change both sides of the
        // comparison. After 110 ticks times() is 109 and the trailing copy has made 9 steps, so
        // both positions are in use.
        const auto before = label.placement();
        const qint64 trailing = label.anotherTimers();
        label.show();
        for (int i = 0; i < 5; ++i)
            label.repaint();
        QCOMPARE(label.placement().x, before.x);
        QCOMPARE(label.placement().trailingX, before.trailingX);
        QCOMPARE(label.anotherTimers(), trailing);
    }

    void newTextRestartsFromTheEdge()
    {
        PaomaLabel label(QRect(0, 0, 130, 20));
        label.setText(longText);
        // 105 ticks bring times() to 104, four steps into the trailing copy, so the new text has
        // both counters to reset.
        tick(105);
        QVERIFY(label.anotherTimers() > 0);
        label.setText(longText + "!");
        QCOMPARE(label.times(), -1);
        QCOMPARE(label.anotherTimers(), 0);
        tick();
        QCOMPARE(label.placement().x, 0.0);
        QCOMPARE(label.placement().trailingLength, 0);
    }

    void fontAndColourThroughAnyPointer()
    {
        PaomaLabel label(QRect(0, 0, 130, 20));
        QCOMPARE(label.textColor(), QColor(32, 32, 32));
        QFont big;
        big.setPixelSize(20);
        // QWidget::setFont is not virtual, so an overload in the label would be bypassed here; the
        // label has to follow the font held by the widget itself.
        QWidget *asWidget = &label;
        asWidget->setFont(big);
        QCOMPARE(label.drawingFont().pixelSize(), 20);
        label.setText(longText);
        tick();
        QCOMPARE(label.placement().textWidth, QFontMetricsF(big).horizontalAdvance(longText));
        label.setTextColor(Qt::red);
        const QImage image = render(label);
        bool red = false;
        for (int x = 0; x < image.width() && !red; ++x)
            for (int y = 0; y < image.height() && !red; ++y)
                red = qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60
                    && qAlpha(image.pixel(x, y)) > 200;
        QVERIFY(red);
    }

    void removedOrDeletedLabelsTickNoMore()
    {
        QWidget screen;
        QPointer<PaomaLabel> label = new PaomaLabel(QRect(0, 0, 130, 20), &screen);
        label->setText(longText);
        tick(3);
        label->removeFromSuperview();
        QVERIFY(!label->isTicking());
        QCOMPARE(label->parentWidget(), nullptr);
        const qint64 times = label->times();
        tick(5);
        QCOMPARE(label->times(), times);
        // The timer stops at once on removal, but the label itself lasts until this deferred
        // delete, which is why its counters could still be read above.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(label.isNull());

        auto *other = new QWidget;
        QPointer<PaomaLabel> owned = new PaomaLabel(QRect(0, 0, 130, 20), other);
        owned->setText(longText);
        delete other;
        QVERIFY(owned.isNull());
        // A timer left behind would fire into the destroyed label during these ten ticks.
        tick(10);
    }
};

QTEST_MAIN(tst_PaomaLabel)
#include "tst_paomalabel.moc"
