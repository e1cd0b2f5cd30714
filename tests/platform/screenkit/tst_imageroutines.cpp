/*
 * Checks the drawing and measuring helpers by their results: a small picture or view of known size
 * goes into a routine, and the size, pixel ratio and a few chosen pixels of the answer are
 * compared. The pixels are picked on either side of an expected edge, so a shift or a wrong scale
 * shows up. The tests keep no fields and pass nothing on to each other; the fresh home is set up
 * once for all.
 */
#include "TestHome.h"

#include "platform/screenkit/Blur.h"
#include "platform/screenkit/ContentSize.h"
#include "platform/screenkit/ImageColor.h"
#include "platform/screenkit/ImageQDV.h"
#include "platform/screenkit/Reflection.h"
#include "platform/screenkit/Screenshot.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/screenkit/Touxiang.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Screen.h"

#include <QLabel>
#include <QPainter>
#include <QtTest>

namespace {

QImage filled(const QColor &color, int w = 4, int h = 4,
              QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    // At a ratio of 1 points and pixels are the same, so the sizes and coordinates in the tests
    // can be read as either.
    image.setDevicePixelRatio(1.0);
    image.fill(color);
    return image;
}

// The picture's pixel as the phone's byte order reads it: red, green, blue, alpha.
QList<int> rgba(const QImage &image, int x = 0, int y = 0)
{
    // pixelColor() gives the channels by meaning, whatever their order in memory, so one expected
    // list serves for all formats.
    const QColor c = image.pixelColor(x, y);
    return {c.red(), c.green(), c.blue(), c.alpha()};
}

} // namespace

class TestImageRoutines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::useFreshHome(); }

    // Runs the same colours through three pixel formats; the format number is part of the row name
    // to keep the names distinct. The expected greys fit weights of 0.299 for red, 0.114 for green
    // and 0.587 for blue: (100, 150, 200) gives 29.9 + 17.1 + 117.4 = 164.4, cut to 164. With red
    // and blue swapped it would be 135.
    void grayscale_data()
    {
        QTest::addColumn<QColor>("in");
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("out");
        QTest::addColumn<int>("format");
        for (int format : {int(QImage::Format_ARGB32), int(QImage::Format_RGBA8888),
                           int(QImage::Format_RGB32)}) {
            const QString f = QString::number(format);
            QTest::newRow(qPrintable("red grey " + f))
                << QColor(255, 0, 0) << 1 << QList<int> {76, 76, 76, 255} << format;
            QTest::newRow(qPrintable("blue grey " + f))
                << QColor(0, 0, 255) << 1 << QList<int> {150, 150, 150, 255} << format;
            // Catches channels read in Qt's own memory order (blue first).
            QTest::newRow(qPrintable("mixed grey " + f))
                << QColor(100, 150, 200) << 1 << QList<int> {164, 164, 164, 255} << format;
            // Type 2 keeps red and scales green by 0.7 and blue by 0.4, so 200 becomes 200, 140,
            // 80.
            QTest::newRow(qPrintable("sepia " + f))
                << QColor(200, 200, 200) << 2 << QList<int> {200, 140, 80, 255} << format;
            // Type 3 takes each colour channel from 255, here 255 - 200 = 55, and leaves alpha
            // alone.
            QTest::newRow(qPrintable("invert " + f))
                << QColor(200, 200, 200) << 3 << QList<int> {55, 55, 55, 255} << format;
            // Type 7 stands for a number without an effect of its own: the colours must come back
            // as they were.
            QTest::newRow(qPrintable("unchanged " + f))
                << QColor(10, 20, 30) << 7 << QList<int> {10, 20, 30, 255} << format;
        }
    }
    void grayscale()
    {
        QFETCH(QColor, in);
        QFETCH(int, type);
        QFETCH(QList<int>, out);
        QFETCH(int, format);
        QImage source = filled(in, 3, 2, QImage::Format(format));
        source.setDevicePixelRatio(2.0);
        const QImage result = QDV::grayscale(source, type);
        // The last pixel of the 3 x 2 picture is checked, so a loop that stops a row or column
        // early is caught.
        QCOMPARE(rgba(result, 2, 1), out);
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result.format(), source.format());
        QCOMPARE(result.devicePixelRatio(), 2.0);
    }

    // A 200 x 100 picture put into 100 x 100 shrinks to 100 x 50 and is centred, leaving 25
    // transparent rows above and below. Rows 25 and 74 are the first and last red ones; rows 10
    // and 76 lie in the margins.
    void fittingKeepsProportions()
    {
        QImage wide = filled(Qt::red, 200, 100);
        QImage fitted = QDV::scaleToSize(wide, QSizeF(100, 100));
        QCOMPARE(fitted.size(), QSize(100, 100));
        QCOMPARE(fitted.pixelColor(50, 10).alpha(), 0);
        QCOMPARE(rgba(fitted, 50, 25), (QList<int> {255, 0, 0, 255}));
        QCOMPARE(rgba(fitted, 50, 74), (QList<int> {255, 0, 0, 255}));
        QCOMPARE(fitted.pixelColor(50, 76).alpha(), 0);

        QImage same = QDV::imageByScalingToSize(filled(Qt::blue, 30, 20), QSizeF(30, 20));
        QCOMPARE(rgba(same, 0, 0), (QList<int> {0, 0, 255, 255}));
        // A 10 x 40 picture in a 40 x 40 square covers columns 15 to 24, so column 5 is empty and
        // column 20 is blue.
        QImage tall = QDV::imageByScalingToSize(filled(Qt::blue, 10, 40), QSizeF(40, 40));
        QCOMPARE(tall.pixelColor(5, 20).alpha(), 0);
        QCOMPARE(rgba(tall, 20, 20), (QList<int> {0, 0, 255, 255}));
        QVERIFY(QDV::imageByScalingToSize(QImage(), QSizeF(10, 10)).isNull());

        // This routine is checked for size alone: the result has exactly the size asked for,
        // although 84 x 54 has other proportions than the source.
        QCOMPARE(QDV::sizeIMg(wide, QSizeF(84, 54)).size(), QSize(84, 54));
    }

    void colourPictures()
    {
        const QImage dot = Color::imageWithColor(QColor(242, 87, 113));
        QCOMPARE(dot.size(), QSize(1, 1));
        QCOMPARE(rgba(dot), (QList<int> {242, 87, 113, 255}));
        QCOMPARE(ImageWithColor::imageWithColor(Qt::white).pixelColor(0, 0), QColor(Qt::white));
        const QImage source = filled(Qt::red);
        // An invalid colour means no tint. Equal cache keys show that the same picture data is
        // handed back, not a redrawn copy.
        QCOMPARE(Color::imageTintedWithColor(source, QColor()).cacheKey(), source.cacheKey());
        QImage ink = filled(Qt::transparent, 4, 4);
        ink.setPixelColor(1, 1, Qt::white);
        const QImage tinted = Color::imageTintedWithColor(ink, Qt::green);
        QCOMPARE(tinted.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(tinted.pixelColor(2, 2).green(), 255);
        const QImage gradient = Color::imageWithMusicGradient(Qt::black, Qt::white);
        QCOMPARE(gradient.size(), QSize(320, 44));
        // Compares the first and the last pixel of the 320 x 44 picture: the gradient has to get
        // lighter from the top left to the bottom right.
        QVERIFY(gradient.pixelColor(0, 0).red() < gradient.pixelColor(319, 43).red());
    }

    // The rows fit red x (1 - amount / 10), held at 0: an amount of 5 turns 200 into 100, 10 gives
    // 0, and 70 stays at 0 instead of going negative.
    void blurOnlyDarkens_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("red");
        QTest::newRow("half") << 5.0 << 100;
        QTest::newRow("black") << 70.0 << 0;
        QTest::newRow("ten") << 10.0 << 0;
    }
    void blurOnlyDarkens()
    {
        QFETCH(double, amount);
        QFETCH(int, red);
        const QImage result = Blur::blurredImage(filled(QColor(200, 0, 0), 6, 3), amount);
        QCOMPARE(result.size(), QSize(6, 3));
        // One step of difference is allowed for rounding in the blending.
        QVERIFY(qAbs(result.pixelColor(3, 1).red() - red) <= 1);
    }

    // One red pixel in the top left corner marks the direction: finding it at (3, 0) of a picture
    // 4 wide means left and right are swapped while the top row stays on top.
    void reflections()
    {
        QImage source = filled(Qt::white, 4, 10);
        source.setPixelColor(0, 0, Qt::red);
        const QImage mirrored = Reflection::reflectionWithAlpha(source, 0.3f);
        QCOMPARE(mirrored.pixelColor(3, 0), QColor(Qt::red));
        QCOMPARE(Reflection::reflectionRotatedWithAlpha(source, 1.0f).pixelColor(3, 0),
                 QColor(Qt::red));
        // A height of 99 is more than the 10 rows there are, so the result is held to the source's
        // height. It fades from nearly opaque at the top to nearly clear at the bottom.
        const QImage faded = Reflection::reflectionWithHeight(source, 99);
        QCOMPARE(faded.size(), QSize(4, 10));
        QVERIFY(faded.pixelColor(1, 0).alpha() > 240);
        QVERIFY(faded.pixelColor(1, 9).alpha() < 30);
        // One pixel at ratio 2 is half a point high, and a null picture is expected for it. The
        // pixels are not filled, because none of them is looked at.
        QImage thin(4, 1, QImage::Format_ARGB32);
        thin.setDevicePixelRatio(2.0);
        QVERIFY(Reflection::reflectionWithHeight(thin, 5).isNull());
    }

    void roundedAndFramedHeads()
    {
        const QImage square
            = Touxiang::createRoundedRectImage(filled(Qt::blue, 10, 10), QSizeF(40.9, 30.2), 0);
        // Fractions are cut off, not rounded: 40.9 x 30.2 gives 40 x 30.
        QCOMPARE(square.size(), QSize(40, 30));
        QCOMPARE(square.pixelColor(0, 0).alpha(), 255);
        const QImage round
            = Touxiang::createRoundedRectImage(filled(Qt::blue, 10, 10), QSizeF(40, 30), 12);
        // With a radius of 12 the corner pixel lies outside the curve and must be clear, whereas
        // radius 0 above leaves it opaque.
        QCOMPARE(round.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(round.pixelColor(20, 15).alpha(), 255);
        const QImage frame = platform::imageNamed("bfxq_touxiang");
        const QImage framed = Touxiang::heCheng(filled(Qt::blue, 60, 60));
        QCOMPARE(QSizeF(framed.size()), frame.deviceIndependentSize() * 2);
    }

    void screenshotsAndMeasures()
    {
        QWidget view;
        view.resize(50, 40);
        view.setStyleSheet("background: red");
        // The view is hidden on purpose: it must be drawn without being shown, and still be hidden
        // afterwards.
        view.hide();
        const QImage picture = Screenshot::imageFromView(&view);
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(50, 40));
        QVERIFY(view.isHidden());
        QCOMPARE(Screenshot::imageFromViewScaled(&view, QSizeF(25, 20)).deviceIndependentSize(),
                 QSizeF(25, 20));
        const QImage cut = Screenshot::croppedImage(filled(Qt::red, 20, 20), QRectF(5, 5, 10, 4));
        QCOMPARE(cut.size(), QSize(10, 4));
        QVERIFY(Screenshot::currentContext() == nullptr);

        QLabel label("一二三四五六七八九十一二三四五六七八九十");
        label.setWordWrap(true);
        label.resize(60, 300);
        const QSize size = ContentSize::contentSize(&label);
        QVERIFY(size.width() <= 60);
        QVERIFY(size.height() > QFontMetrics(label.font()).height());
    }

    // A spaced label grows by `spacing` for every `lineStep` points of text past a first line
    // of 33; a text shorter than a line shrinks by the same rule, as the rows expect.
    void spacedHeight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<qreal>("lineStep");
        const QString line = QString(12, QChar(0x4E2D));
        // The text holds no line breaks and is wrapped by the width alone. Zero covers the empty
        // text, which falls under the 33-point first line.
        for (int lines : {0, 1, 4, 20}) {
            const QString text = line.repeated(lines);
            QTest::newRow(qPrintable(QString("%1 lines 5/17").arg(lines))) << text << 5.0 << 17.0;
            QTest::newRow(qPrintable(QString("%1 lines 8/16").arg(lines))) << text << 8.0 << 16.0;
        }
    }
    void spacedHeight()
    {
        QFETCH(QString, text);
        QFETCH(qreal, spacing);
        QFETCH(qreal, lineStep);
        const qreal width = platform::Screen::w(250);
        const double k = platform::Screen::designScale();
        const double h = TextViewHeight::heightForString(text, 14, width);
        const float got = TextViewHeight::spacedHeight(text, width, spacing, lineStep);
        // With a design scale of 1, spacing 5 and step 17, a height of 67 grows by 5 x 34 / 17 to
        // 77, and one of 16 shrinks by 5 to 11. The cast matches the float the result is held in.
        QCOMPARE(got, float(h + spacing * (h - 33 * k) / lineStep));
        // The result is at least the plain height exactly when that height reaches the scaled
        // first line; this pins the sign of the correction.
        QCOMPARE(got >= h, h >= 33 * k);
    }
};

QTEST_MAIN(TestImageRoutines)
#include "tst_imageroutines.moc"
