/*
 * Checks three progress widgets, a ring, a half-circle gauge and a gradient bar, by setting a
 * value and sampling pixels of the rendered widget. No clock is involved: a value takes effect at
 * once, except for the ring's label, which is filled in by a layout request that the tests flush
 * by hand. The scales differ: the ring takes an int from 0 to 100, the gauge a fraction from 0 to
 * 1, the bar a float from 0 to 100. The tables also hold values outside these ranges.
 */
#include "TestHome.h"
#include "platform/widgets/KWProgram.h"
#include "platform/widgets/QuanBar.h"
#include "platform/widgets/QuanBarPercentLayer.h"
#include "platform/widgets/jindutiao.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The widget is drawn without its window background, so untouched pixels keep alpha 0 and can
    // be told from painted ones; DrawChildren takes nested widgets along.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The pixel at `radius` from `centre`, at a screen angle in degrees (-90 is 12 o'clock).
QColor at(const QImage &image, QPointF centre, qreal radius, qreal degrees)
{
    // Screen y grows downwards, so positive angles turn clockwise: 0 is 3 o'clock and 135 is lower
    // left.
    const qreal a = qDegreesToRadians(degrees);
    return image.pixelColor(
        QPointF(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a)).toPoint());
}

// The ring's setPercent logs a line that starts with "thumb ". This has to be called before each
// such call, and the test fails if the line does not come.
void ignoreThumbLog()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^thumb "));
}

const QColor white(255, 255, 255);
const QColor red(255, 0, 0);

} // namespace

class tst_ProgressWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::useFreshHome(); }

    void ringPercent_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("label");
        QTest::newRow("below 0") << -10 << 0.0 << "0%";
        QTest::newRow("smallest int") << std::numeric_limits<int>::min() << 0.0 << "0%";
        QTest::newRow("zero") << 0 << 0.0 << "0%";
        QTest::newRow("quarter") << 25 << 0.25 << "25%";
        QTest::newRow("57") << 57 << 0.57 << "57%";
        QTest::newRow("full") << 100 << 1.0 << "100%";
        QTest::newRow("above 100") << 150 << 1.0 << "100%";
    }
    void ringPercent()
    {
        QFETCH(int, percent);
        QFETCH(double, fraction);
        QFETCH(QString, label);
        QWidget screen;
        QuanBar bar(QRect(0, 0, 160, 160), &screen);
        QLabel text(&screen);
        text.resize(60, 20);
        bar.setPercentLabel(&text);
        ignoreThumbLog();
        bar.setPercent(percent, true);
        QCOMPARE(bar.percentLayer()->percent1(), fraction);
        // The label follows at the next layout pass.
        QCOMPARE(text.text(), QString());
        QCoreApplication::sendPostedEvents(&bar, QEvent::LayoutRequest);
        QCOMPARE(text.text(), label);
        // Centred in the 160-point ring: (160 - 60) / 2 = 50 and (160 - 20) / 2 = 70.
        QCOMPARE(text.geometry(), QRect(50, 70, 60, 20));
        QVERIFY(bar.thumbLayer()->isHidden());
        // The thumb's centre sits 75 points from the centre at the angle of the fraction.
        const qreal angle = fraction * 2 * M_PI - M_PI / 2;
        // At 25 percent the angle is 0 and the centre is (155, 80); at 0 percent it is (80, 5).
        // Both sides are rounded because the thumb's geometry is in whole points.
        QCOMPARE(QRectF(bar.thumbLayer()->geometry()).center().toPoint(),
                 QPointF(80 + 75 * std::cos(angle), 80 + 75 * std::sin(angle)).toPoint());
    }

    // White runs counter-clockwise from 12 o'clock over the given share and red takes the rest: at
    // 25 white fills the upper left quarter, at 75 just the upper right one stays red. At 0 the
    // ring is white too, so 0 and 100 look alike.
    void ringColours_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QColor>("upperLeft");
        QTest::addColumn<QColor>("upperRight");
        QTest::addColumn<QColor>("lowerLeft");
        QTest::newRow("0: all white") << 0 << white << white << white;
        QTest::newRow("25: white quarter to 9 o'clock") << 25 << white << red << red;
        QTest::newRow("75: red quarter from 12 o'clock") << 75 << white << red << white;
        QTest::newRow("100: all white") << 100 << white << white << white;
    }
    void ringColours()
    {
        QFETCH(int, percent);
        QFETCH(QColor, upperLeft);
        QFETCH(QColor, upperRight);
        QFETCH(QColor, lowerLeft);
        QuanBar bar(QRect(0, 0, 160, 160));
        ignoreThumbLog();
        bar.setPercent(percent, false);
        const QImage ring = render(bar.percentLayer());
        const QPointF centre(80, 80);
        QCOMPARE(at(ring, centre, 66.5, -135), upperLeft);
        QCOMPARE(at(ring, centre, 66.5, -45), upperRight);
        QCOMPARE(at(ring, centre, 66.5, 135), lowerLeft);
        // Inside and outside the band nothing is drawn.
        QCOMPARE(at(ring, centre, 50, -45).alpha(), 0);
        QCOMPARE(at(ring, centre, 76, -45).alpha(), 0);
    }

    // The inner ring takes its size when the bar is made. A bar made at 0 by 0 and resized later
    // keeps an empty ring, and the layout pass has to cope with a null label.
    void ringKeepsItsFirstSizeAndNeedsNoLabel()
    {
        QuanBar bar;
        QCOMPARE(bar.size(), QSize(0, 0));
        bar.resize(160, 160);
        bar.show();
        ignoreThumbLog();
        bar.setPercent(40, false);
        QCoreApplication::sendPostedEvents(&bar, QEvent::LayoutRequest);
        QCOMPARE(bar.percentLayer()->size(), QSize(0, 0));
        QCOMPARE(bar.percentLabel(), nullptr);
        QVERIFY(bar.thumb().isNull());
    }

    // From 0 up to but not including 1 the text has two decimals, in blue at size 13; exactly 1
    // gives 100% in green at 14. Other values leave the text empty, and NaN, which compares false
    // with any bound, is among them.
    void gaugeText_data()
    {
        QTest::addColumn<float>("percent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("size");
        const QColor green(0, 255, 0);
        const QColor blue(0, 0, 255);
        QTest::newRow("0") << 0.0f << "0.00%" << blue << 13;
        QTest::newRow("0.256") << 0.256f << "25.60%" << blue << 13;
        QTest::newRow("1") << 1.0f << "100%" << green << 14;
        QTest::newRow("1.2") << 1.2f << "" << blue << 14;
        QTest::newRow("negative") << -0.3f << "" << blue << 14;
        QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << "" << blue << 14;
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << "" << blue << 14;
    }
    void gaugeText()
    {
        QFETCH(float, percent);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(int, size);
        jindutiao gauge(QRect(0, 0, 200, 100));
        gauge.setPercent(percent);
        QCOMPARE(gauge.labelText(), text);
        QCOMPARE(gauge.labelColor(), colour);
        QCOMPARE(gauge.labelFontSize(), size);
        // Drawing any value is safe.
        render(&gauge);
    }

    // The circle's centre lies in the middle of the bottom edge, so the view shows its upper half.
    // The fill runs clockwise from 3 o'clock: 0.5 covers the lower half out of view, 0.75 reaches
    // 12 o'clock and 1 closes the circle.
    void gaugeSectors_data()
    {
        QTest::addColumn<float>("percent");
        QTest::addColumn<QColor>("upperLeft");
        QTest::addColumn<QColor>("upperRight");
        const QColor grey(170, 170, 170);
        QTest::newRow("0.5: nothing inside the view") << 0.5f << grey << grey;
        QTest::newRow("0.75: 9 to 12 o'clock") << 0.75f << QColor(0, 0, 255) << grey;
        QTest::newRow("1: whole upper half") << 1.0f << QColor(0, 255, 0) << QColor(0, 255, 0);
        QTest::newRow("negative: none") << -0.25f << grey << grey;
        QTest::newRow("nan: none") << std::numeric_limits<float>::quiet_NaN() << grey << grey;
    }
    void gaugeSectors()
    {
        QFETCH(float, percent);
        QFETCH(QColor, upperLeft);
        QFETCH(QColor, upperRight);
        jindutiao gauge(QRect(0, 0, 200, 100));
        gauge.setPercent(percent);
        const QImage image = render(&gauge);
        const QPointF centre(100, 100);
        // The rim is 5 points wide by default: radius 95 to 100.
        QCOMPARE(at(image, centre, 97.5, -135), upperLeft);
        QCOMPARE(at(image, centre, 97.5, -45), upperRight);
        // Compared through rgb() because fromRgbF keeps finer steps than the 8 bits per channel of
        // the image; 0.18 * 255 rounds to 46.
        QCOMPARE(at(image, centre, 50, -90).rgb(), QColor::fromRgbF(0.18f, 0.18f, 0.18f).rgb());
    }

    void gaugeRimWidthDoesNotTouchTheGeometry()
    {
        jindutiao gauge(QRect(0, 0, 200, 100));
        QCOMPARE(gauge.width(), 0.0f);
        gauge.setWidth(20);
        QCOMPARE(gauge.width(), 20.0f);
        // The gauge's float width() hides QWidget::width(), which is not virtual. A base pointer,
        // a qualified call and the property system must still give the widget's own 200 points.
        QWidget *asWidget = &gauge;
        QCOMPARE(asWidget->width(), 200);
        QCOMPARE(gauge.QWidget::width(), 200);
        QCOMPARE(gauge.property("width").toInt(), 200);
        gauge.setPercent(0.75f);
        const QImage image = render(&gauge);
        // A rim 20 wide spans radius 80 to 100 and so includes 85, which the default rim of 5
        // would not.
        QCOMPARE(at(image, QPointF(100, 100), 85, -135), QColor(0, 0, 255));
    }

    // Between 0 and 100 the shift is (value - 50) / 100 * 200, cut to an int: 75 gives 50, 25
    // gives -50, and 50.9 gives 1.8 and so 1. The ends leave this line: 0 and below jump to -200,
    // 100 and above to 200, and NaN counts like 0. The background is the start colour from 50
    // upwards and the end colour below.
    void barGradient_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("startx");
        QTest::addColumn<bool>("startBackground");
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("75") << 75.0f << 50 << true;
        QTest::newRow("50") << 50.0f << 0 << true;
        QTest::newRow("25") << 25.0f << -50 << false;
        QTest::newRow("0") << 0.0f << -200 << false;
        QTest::newRow("100") << 100.0f << 200 << true;
        QTest::newRow("above 100") << 130.0f << 200 << true;
        QTest::newRow("below 0") << -20.0f << -200 << false;
        QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << -200 << false;
        QTest::newRow("infinite") << inf << 200 << true;
        QTest::newRow("minus infinite") << -inf << -200 << false;
        QTest::newRow("truncates") << 50.9f << 1 << true;
    }
    void barGradient()
    {
        QFETCH(float, value);
        QFETCH(int, startx);
        QFETCH(bool, startBackground);
        KWProgram bar;
        const QColor start(255, 0, 0);
        const QColor end(0, 0, 255);
        bar.setFrame(QRect(0, 0, 200, 20), start, end);
        QCOMPARE(bar.startx(), 0);
        QCOMPARE(bar.endx(), 200);
        QCOMPARE(bar.backgroundColor(), start);
        bar.setProValue(value);
        QCOMPARE(bar.startx(), startx);
        QCOMPARE(bar.backgroundColor(), startBackground ? start : end);
        const QImage image = render(&bar);
        const int left = image.pixelColor(20, 10).red();
        const int right = image.pixelColor(180, 10).red();
        if (startx >= 200)
            QCOMPARE(image.pixelColor(180, 10), start);
        else if (startx <= -200)
            QCOMPARE(image.pixelColor(20, 10), end);
        else
            QVERIFY(left > right);
        // The pill's corners stay clear.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void barColoursOfOtherModels()
    {
        KWProgram bar;
        bar.setFrame(QRect(0, 0, 100, 10), QColor::fromHsv(0, 255, 255),
                     QColor::fromCmyk(255, 255, 0, 0));
        // QColor equality also compares the colour model, so the next two checks hold just because
        // setFrame has converted HSV and CMYK to RGB.
        QCOMPARE(bar.startColor().spec(), QColor::Rgb);
        QCOMPARE(bar.startColor(), QColor(255, 0, 0));
        QCOMPARE(bar.endColor(), QColor(0, 0, 255));
        bar.setProValue(100);
        QCOMPARE(render(&bar).pixelColor(50, 5), QColor(255, 0, 0));

        KWProgram clear;
        clear.setFrame(QRect(0, 0, 100, 10), QColor(), QColor(0, 255, 0));
        QCOMPARE(clear.startColor(), QColor(0, 0, 0, 0));
        clear.setProValue(100);
        QCOMPARE(render(&clear).pixelColor(50, 5).alpha(), 0);

        QImage image(60, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(0, 10);
        bar.drawView(painter);
        painter.end();
        // The painter was moved down by 10, yet row 1 is painted and row 15 is not: drawView
        // places its fill without the caller's translation.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 255);
        QCOMPARE(image.pixelColor(1, 15).alpha(), 0);
    }

    void picture()
    {
        QWidget screen;
        screen.resize(375, 420);
        screen.setStyleSheet("background: #444");
        auto *ring = new QuanBar(QRect(10, 10, 160, 160), &screen);
        auto *label = new QLabel(ring);
        label->setStyleSheet("color: white; background: transparent");
        label->setAlignment(Qt::AlignCenter);
        label->resize(60, 20);
        ring->setPercentLabel(label);
        ignoreThumbLog();
        ring->setPercent(57, true);
        auto *gauge = new jindutiao(QRect(190, 40, 170, 85), &screen);
        gauge->setPercent(0.8f);
        auto *bar = new KWProgram(&screen);
        bar->setFrame(QRect(20, 220, 335, 24), QColor("#f25771"), QColor("#ffd0d8"));
        bar->setProValue(65);
        auto *empty = new KWProgram(&screen);
        empty->setFrame(QRect(20, 260, 335, 24), QColor("#f25771"), QColor("#ffd0d8"));
        empty->setProValue(10);
        screen.show();
        // The label gets its text in this layout pass; a picture saved before it would show the
        // ring without a number.
        QCoreApplication::sendPostedEvents(ring, QEvent::LayoutRequest);
        QCOMPARE(label->text(), QString("57%"));
        testsupport::saveScreen(&screen, "progress-widgets");
    }
};

QTEST_MAIN(tst_ProgressWidgets)
#include "tst_progresswidgets.moc"
