#include "platform/ui/ImageNamed.h"

#include <QImageReader>
#include <QtMath>
#include <QtTest>

namespace {

// Relative luminance of an opaque colour (sRGB), 0 for black and 1 for white.
qreal luminance(QRgb rgb)
{
    auto channel = [](int v) {
        const qreal c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb))
        + 0.0722 * channel(qBlue(rgb));
}

// How much brighter white is than the colour, as readability guides measure it.
qreal contrastWithWhite(QRgb rgb)
{
    return 1.05 / (luminance(rgb) + 0.05);
}

} // namespace

// The pictures we draw for ourselves carry the captions and overlays the screens put on them.
class TestOwnPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Placeholders under white captions: every pixel, wherever a caption may lie, is dark
    // enough for white text (the 4.5 : 1 of body text), with no pale mark.
    void placeholdersCarryWhiteText_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"V3zhan0", "V3zhan1", "V3zhan2", "banner", "V3"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void placeholdersCarryWhiteText()
    {
        QFETCH(QString, name);
        const QImage image = platform::imageNamed(name).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        qreal worst = 100;
        QPoint where;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                QCOMPARE(qAlpha(px), 255);
                const qreal contrast = contrastWithWhite(px);
                if (contrast < worst) {
                    worst = contrast;
                    where = QPoint(x, y);
                }
            }
        }
        QVERIFY2(
            worst >= 4.5,
            qPrintable(
                QStringLiteral("contrast %1 at %2,%3").arg(worst).arg(where.x()).arg(where.y())));
    }

    // The recording overlay's backing hides the page under it: opaque inside its rounded
    // corners, dark behind the white microphone.
    void recordingOverlayIsOpaque_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("recording") << QStringLiteral("V3yuyinx1");
        QTest::newRow("cancel") << QStringLiteral("V3yuyinCancle");
    }
    void recordingOverlayIsOpaque()
    {
        QFETCH(QString, name);
        const QImage image = platform::imageNamed(name).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        // The drawing is 165 points with corners of 12; pixels are at the screen's scale.
        const int corner = qCeil(12 * image.devicePixelRatio());
        const QRect inside = image.rect().adjusted(corner, corner, -corner, -corner);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                QVERIFY2(qAlpha(image.pixel(x, y)) == 255,
                         qPrintable(QStringLiteral("see-through at %1,%2").arg(x).arg(y)));
        }
        QVERIFY(contrastWithWhite(image.pixel(inside.topLeft())) >= 7);
        QVERIFY(contrastWithWhite(image.pixel(inside.bottomRight())) >= 7);
    }

    // The live pages' animated picture lies on their own background: every frame is clear
    // around the drawing, and each frame replaces the last rather than piling up on it.
    void animatedPictureHasAClearBackground()
    {
        QImageReader reader(QStringLiteral(":/images/nao.gif"));
        QVERIFY(reader.canRead());
        QVERIFY(reader.imageCount() > 1);
        int frames = 0;
        QImage first;
        while (reader.canRead()) {
            const QImage frame = reader.read().convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!frame.isNull());
            if (first.isNull())
                first = frame;
            ++frames;
            const int w = frame.width();
            const int h = frame.height();
            for (const QPoint &p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1),
                                    QPoint(w - 1, h - 1), QPoint(w / 2, 0), QPoint(0, h / 2)})
                QCOMPARE(qAlpha(frame.pixel(p)), 0);
            int clear = 0;
            int drawn = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const QRgb px = frame.pixel(x, y);
                    if (qAlpha(px) == 0)
                        ++clear;
                    else if (qAlpha(px) == 255)
                        ++drawn;
                }
            }
            // Something is drawn, a good part is clear, and no pixel is half transparent.
            QVERIFY(drawn > w * h / 8);
            QVERIFY(clear > w * h / 4);
            QCOMPARE(clear + drawn, w * h);
        }
        QCOMPARE(frames, reader.imageCount());
    }
};

QTEST_MAIN(TestOwnPictures)
#include "tst_ownpictures.moc"
