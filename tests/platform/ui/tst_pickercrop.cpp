/*
 * Drives the photo picker and the square crop screen inside a 375-point phone window and checks
 * what they show, cut and report. A test puts a controller at the window's root or presents one
 * from a plain host, runs animations to their end on the manual clock, then acts through direct
 * calls or synthetic mouse and wheel events. Answers come back through a Recorder set as delegate.
 * The camera image, the status bar and the camera-roll directory outlive a single test, so
 * cleanup() resets the first two and the tests that fill the directory remove it.
 */
#include "TestHome.h"
#include "WallTime.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImageCropViewControllerDelegate.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/ViewController.h"

#include <QCameraDevice>
#include <QDateTime>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

namespace {

// Left half red, right half blue: where a crop lands shows in its colours.
QImage twoColours(int width, int height)
{
    // QImage leaves new pixels uninitialised, so the two rectangles have to cover the whole area.
    // Blue takes the remainder: at width 5 red gets 2 columns and blue 3.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

struct Recorder
    : public ImagePickerControllerDelegate
    , public ImageCropViewControllerDelegate
{
    QList<QImage> picked;
    int pickerCancels = 0;
    QList<QImage> cropped;
    int cropCancels = 0;

    void imagePickerController(ImagePickerController *, const QImage &image) override
    {
        picked << image;
    }
    void imagePickerControllerDidCancel(ImagePickerController *) override { ++pickerCancels; }
    void imageCropViewControllerDidCancelCrop(ImageCropViewController *) override { ++cropCancels; }
    void imageCropViewController(ImageCropViewController *, const QImage &image) override
    {
        cropped << image;
    }
};

// Animated presenting and dismissing run on the manual clock, so without this step they would not
// progress. The event pass then delivers what the advance has posted.
void settle()
{
    Clock::instance().advance(1000);
    QCoreApplication::processEvents();
}

// `root` shown at the root of the window.
template<class Screen> Screen *showIn(PhoneWindow &window, Screen *root)
{
    window.setRootViewController(root);
    window.show();
    return root;
}

// The camera roll presented from `host`, telling `delegate` (if any) what was picked.
ImagePickerController *presentRoll(ViewController *host, Recorder *delegate = nullptr)
{
    auto *picker = new ImagePickerController(ImagePickerController::SourceType::PhotoLibrary);
    if (delegate)
        picker->setDelegate(delegate);
    host->presentViewController(picker, true);
    settle();
    return picker;
}

} // namespace

class TestPickerCrop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The home is changed before the tests run because some of them create and remove a
        // directory under Paths::home(). The clock then stands at a fixed moment until a test
        // advances it.
        testsupport::useFreshHome();
        Clock::instance().setManual(true, 1'700'000'000'000);
    }

    void cleanup()
    {
        // Runs after every test and every data row, passed or failed. A camera image left behind
        // would make the camera source available to the next test, and a hidden status bar would
        // fail the check that it starts visible. Deletions queued with deleteLater() need an event
        // loop, so they are forced here.
        ImagePickerController::setCameraImage({});
        Application::shared().setStatusBarHidden(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // `move` is in points on the screen, `crop` in pixels of the picture. At zoom 1 the hole spans
    // the 600-pixel height, 0.575 points a pixel, which leaves 400 spare pixels across, 200 on
    // either side when centred.
    void theHoleNeverShowsAnythingButThePicture_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<QRect>("crop");
        // A 1000 x 600 picture under a 345-point hole: it just covers the hole at zoom 1.
        QTest::newRow("as placed") << 1.0 << QPointF() << QRect(200, 0, 600, 600);
        // Moving the picture right brings its left part under the hole. Of the 1000 points asked
        // for, only 115 are there to use (200 pixels at 0.575), so the crop stops at x = 0.
        QTest::newRow("pulled far right") << 1.0 << QPointF(1000, 0) << QRect(0, 0, 600, 600);
        QTest::newRow("pulled far left") << 1.0 << QPointF(-1000, 0) << QRect(400, 0, 600, 600);
        QTest::newRow("no room upwards") << 1.0 << QPointF(0, -500) << QRect(200, 0, 600, 600);
        // Twice the zoom halves the side to 300, and the crop stays centred: (1000 - 300) / 2 =
        // 350 and (600 - 300) / 2 = 150.
        QTest::newRow("zoomed twice") << 2.0 << QPointF() << QRect(350, 150, 300, 300);
        // Left and down ends in the picture's top right corner: x = 1000 - 300 = 700, y = 0.
        QTest::newRow("zoomed, pulled to a corner")
            << 2.0 << QPointF(-5000, 5000) << QRect(700, 0, 300, 300);
        // The side of 120 is 600 / 5, so a request for 50 is held at 5; centring gives 440 and
        // 240.
        QTest::newRow("zoom capped") << 50.0 << QPointF() << QRect(440, 240, 120, 120);
        QTest::newRow("never below the cover") << 0.2 << QPointF() << QRect(200, 0, 600, 600);
    }

    void theHoleNeverShowsAnythingButThePicture()
    {
        QFETCH(qreal, zoom);
        QFETCH(QPointF, move);
        QFETCH(QRect, crop);
        PhoneWindow window;
        auto *screen = showIn(window, new ImageCropViewController(twoColours(1000, 600)));
        // The zoom goes first because it decides how far the picture can move. Vertically there is
        // no room at zoom 1, but 172.5 points either way at zoom 2, where 690 points of picture
        // lie behind 345 of hole.
        screen->setZoomScale(zoom);
        screen->moveBy(move);
        QCOMPARE(screen->cropRect(), crop);
        QVERIFY(screen->imageRect().contains(screen->maskRect()));
        QCOMPARE(screen->croppedImage().size(), crop.size());
        QCOMPARE(screen->maskRect().width(), 375.0 - 2 * ImageCropViewController::maskInset);
    }

    void dragAndWheelMoveAndScaleThePicture()
    {
        PhoneWindow window;
        auto *screen = showIn(window, new ImageCropViewController(twoColours(1000, 600)));
        QWidget *canvas = screen->view()->findChild<QWidget *>("cropCanvas");
        QVERIFY(canvas);
        // The drag of 80 points takes the crop from 200 to 339, short of the stop at 400, so
        // clamping cannot hide a wrong scale.
        const QPoint start(200, 300);
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        // A move event names no changed button; the left button still held goes into the buttons
        // argument, which marks the move as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-80, 0)),
                         canvas->mapToGlobal(QPointF(start + QPoint(-80, 0))), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(-80, 0));
        // 80 points of drag at 0.575 points a pixel.
        QCOMPARE(screen->cropRect().x(), 200 + qRound(80 / 0.575));

        // An angle delta of 120 is one notch of an ordinary wheel. It takes the zoom from 1 to
        // 1.1, and the crop narrows to about 600 / 1.1 = 545 pixels.
        QWheelEvent wheel(QPointF(200, 300), canvas->mapToGlobal(QPointF(200, 300)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &wheel);
        QVERIFY(qAbs(screen->zoomScale() - 1.1) < 1e-9);
        QVERIFY(screen->cropRect().width() < 600);
    }

    void theCropIsThePictureBehindTheHole()
    {
        PhoneWindow window;
        auto *screen = showIn(window, new ImageCropViewController(twoColours(1000, 600)));
        screen->moveBy(QPointF(1000, 0));
        QImage left = screen->croppedImage();
        QCOMPARE(left.pixelColor(10, 300), QColor(Qt::red));
        QCOMPARE(left.pixelColor(590, 300), QColor(Qt::blue));
        // This overshoots the opposite stop as well. The crop now starts at picture column 400,
        // which puts the colour border at its own column 100; the samples at 90 and 110 are
        // picture columns 490 and 510.
        screen->moveBy(QPointF(-2000, 0));
        QImage right = screen->croppedImage();
        QCOMPARE(right.pixelColor(90, 300), QColor(Qt::red));
        QCOMPARE(right.pixelColor(110, 300), QColor(Qt::blue));
        testsupport::saveScreen(&window, "account_crop_screen");
    }

    void theCropReadsThePhotoInPlaceAndOutlivesTheScreen_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("32-bit") << QImage::Format_RGB32 << true;
        QTest::newRow("with alpha") << QImage::Format_ARGB32_Premultiplied << true;
        QTest::newRow("24-bit") << QImage::Format_RGB888 << true;
        QTest::newRow("indexed") << QImage::Format_Indexed8 << true;
        // Eight pixels share a byte here, and the crop starts at column 339, the fourth pixel of
        // its byte. An image that reads existing memory has to start on a whole byte, so this crop
        // is copied.
        QTest::newRow("one bit a pixel") << QImage::Format_Mono << false;
    }

    // Choosing a crop of a camera photo copies none of its pixels on the GUI thread: the crop
    // reads the photo's own, and stays whole when the screen and the photo have gone.
    void theCropReadsThePhotoInPlaceAndOutlivesTheScreen()
    {
        QFETCH(QImage::Format, format);
        QFETCH(bool, inPlace);
        QImage photo = twoColours(1000, 600).convertToFormat(format);
        // A deep copy, not a second reference: the later comparisons need a yardstick that shares
        // no memory with the photo.
        const QImage before = photo.copy();
        QImage crop;
        QRect rect;
        {
            PhoneWindow window;
            auto *screen = showIn(window, new ImageCropViewController(photo));
            screen->moveBy(QPointF(-80, 0));
            rect = screen->cropRect();
            QVERIFY(rect.x() > 0);
            crop = screen->croppedImage();
        }
        QCOMPARE(crop, before.copy(rect));
        // constBits() gives the address without detaching; bits() could copy shared pixels first
        // and report an address outside the photo's buffer.
        const uchar *pixels = std::as_const(photo).constBits();
        const uchar *cropPixels = std::as_const(crop).constBits();
        QCOMPARE(cropPixels >= pixels && cropPixels < pixels + photo.sizeInBytes(), inPlace);
        // Drops the test's own reference to the photo, so the crop has to keep the pixels it reads
        // alive by itself.
        photo = QImage();
        QCOMPARE(crop, before.copy(rect));
        // Drawing on the crop draws on a copy: the photo it was cut from stays as it was.
        QImage drawn = crop;
        drawn.fill(0);
        QCOMPARE(crop, before.copy(rect));
    }

    void theButtonsAnswerTheDelegateAndTheStatusBarHidesWhileShown()
    {
        PhoneWindow window;
        auto *host = showIn(window, new ViewController);
        Recorder recorder;
        auto *crop = new ImageCropViewController(twoColours(400, 400));
        crop->setDelegate(&recorder);
        QVERIFY(!Application::shared().isStatusBarHidden());
        host->presentViewController(crop, true);
        settle();
        QVERIFY(Application::shared().isStatusBarHidden());
        QCOMPARE(crop->moveAndScaleLabel()->text(), QStringLiteral("移动和放缩"));
        QCOMPARE(crop->cancelButton()->title(), QStringLiteral("取消"));
        QCOMPARE(crop->chooseButton()->title(), QStringLiteral("确定"));
        // Choosing reports the crop but leaves the screen up, so the same screen can take the
        // cancel click next. The host takes it down below.
        QTest::mouseClick(crop->chooseButton(), Qt::LeftButton);
        QCOMPARE(recorder.cropped.size(), 1);
        QCOMPARE(recorder.cropped.first().size(), QSize(400, 400));
        QTest::mouseClick(crop->cancelButton(), Qt::LeftButton);
        QCOMPARE(recorder.cropCancels, 1);
        host->dismissViewController(true);
        settle();
        QVERIFY(!Application::shared().isStatusBarHidden());
        QVERIFY(!host->presentedViewController());
    }

    void theCameraIsThereOnlyWithAPicture()
    {
        using Source = ImagePickerController::SourceType;
        // A real camera makes the source available without a set image, and the first check below
        // would then fail.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera of its own");
        // Without a camera the source is unavailable, so no picker with a dead shutter shows.
        QVERIFY(!ImagePickerController::isSourceTypeAvailable(Source::Camera));
        QVERIFY(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
        ImagePickerController::setCameraImage(twoColours(64, 48));
        QVERIFY(ImagePickerController::isSourceTypeAvailable(Source::Camera));

        PhoneWindow window;
        auto *host = showIn(window, new ViewController);
        Recorder recorder;
        auto *picker = new ImagePickerController(Source::Camera);
        picker->setDelegate(&recorder);
        host->presentViewController(picker, true);
        settle();
        QVERIFY(picker->shutterButton());
        QVERIFY(!picker->albumGrid());
        QCOMPARE(picker->cameraPreview()->image().size(), QSize(64, 48));
        testsupport::saveScreen(&window, "platformui_camera_picker");
        QTest::mouseClick(picker->shutterButton(), Qt::LeftButton);
        QCOMPARE(recorder.picked.size(), 1);
        QCOMPARE(recorder.picked.first().size(), QSize(64, 48));

        picker->viewControllers().first()->navigationItem()->rightBarButtonItem()->trigger();
        QCOMPARE(recorder.pickerCancels, 1);
    }

    void theAlbumIsAGridOfTheCameraRoll()
    {
        // The camera roll under the home, not a chooser of the whole machine.
        QCOMPARE(ImagePickerController::albumDirectory(),
                 platform::Paths::home() + QStringLiteral("/相机胶卷"));
        const QString roll = ImagePickerController::albumDirectory();
        QVERIFY(QDir().mkpath(roll));
        // The pictures have mirrored sizes, 120 x 90 and 90 x 120, so the size of the picked image
        // later tells which file was opened.
        const QString older = roll + "/older.jpg";
        QVERIFY(twoColours(120, 90).save(older, "JPEG"));
        {
            // Both files are written within moments of each other, so the first is dated back 60
            // seconds to make the newest-first order certain. setFileTime() needs an open file;
            // the block closes it again.
            QFile file(older);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        }
        const QString newer = roll + "/newer.png";
        QVERIFY(twoColours(90, 120).save(newer, "PNG"));
        const QString note = roll + "/note.png";
        QFile text(note);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // Four files now lie in the roll. This one is kept out by its name, so albumFiles()
        // reports three.
        QFile(roll + "/readme.txt").open(QIODevice::WriteOnly);

        PhoneWindow window;
        auto *host = showIn(window, new ViewController);
        Recorder recorder;
        auto *picker = presentRoll(host, &recorder);
        QVERIFY(!picker->cameraPreview());
        QCOMPARE(picker->viewControllers().first()->title(), QStringLiteral("相机胶卷"));
        // Pictures only, newest first, in rows of four squares; nothing to type in. The file
        // named as a picture that does not decode is left out once read, and the others close
        // up in their order.
        QCOMPARE(ImagePickerController::albumFiles().size(), 3);
        QCOMPARE(ImagePickerController::albumFiles().last(), QFileInfo(older).absoluteFilePath());
        // The undecodable file loses its place once it has been read, so the count is polled while
        // events keep running.
        QTRY_COMPARE_WITH_TIMEOUT(picker->albumCells().size(), 2, testsupport::kWorkWaitMs);
        QList<ImageView *> cells = picker->albumCells();
        // The test does not rely on the order of albumCells(). Sorting by x is enough because two
        // cells share one row of four.
        std::sort(cells.begin(), cells.end(),
                  [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        QCOMPARE(cells[0]->property("albumFile").toString(), QFileInfo(newer).absoluteFilePath());
        QCOMPARE(cells[1]->property("albumFile").toString(), QFileInfo(older).absoluteFilePath());
        QCOMPARE(cells[0]->pos(), QPoint(0, 0));
        QCOMPARE(cells[0]->width(), cells[0]->height());
        QCOMPARE(cells[1]->y(), cells[0]->y());
        QVERIFY(cells[1]->x() > cells[0]->geometry().right());
        for (ImageView *cell : std::as_const(cells))
            QTRY_VERIFY_WITH_TIMEOUT(!cell->image().isNull(), testsupport::kWorkWaitMs);
        QVERIFY(picker->albumGrid()->findChildren<QLineEdit *>().isEmpty());
        auto *empty = picker->viewControllers().first()->view()->findChild<Label *>("albumEmpty");
        QVERIFY(empty && empty->isHidden());
        testsupport::saveScreen(&window, "platformui_album_picker");

        // A tap lands on the cell as a finger's would, through the window.
        auto tap = [&window](QWidget *cell) {
            const QPoint at = cell->mapTo(&window, cell->rect().center());
            QWidget *hit = window.childAt(at);
            QCOMPARE(hit, cell);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, at));
        };
        tap(cells[1]);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.picked.size(), 1, testsupport::kWorkWaitMs);
        QCOMPARE(recorder.picked.first().size(), QSize(120, 90));
        QVERIFY(QDir(roll).removeRecursively());
    }

    // A roll of files that only look like pictures shows no blank tiles: it says it is empty.
    void theCancelShowsOnItsBar_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QColor>("barTint"); // invalid: the bar's own
        QTest::addColumn<QColor>("tint"); // invalid: the bar's own
        QTest::addColumn<QColor>("cancel");
        const QColor pink(0xf2, 0x57, 0x71);
        QTest::newRow("album on a bare bar")
            << false << QColor() << QColor() << QColor(0, 122, 255);
        QTest::newRow("album tinted white on pink")
            << false << pink << QColor(Qt::white) << QColor(Qt::white);
        QTest::newRow("album tinted pink on a bare bar") << false << QColor() << pink << pink;
        // The tint is pink and white is still expected: the camera's button does not follow the
        // bar's tint, which would vanish on this bar.
        QTest::newRow("camera tinted pink on pink") << true << pink << pink << QColor(Qt::white);
    }

    // "取消" is drawn in the bar's tint, as the phone draws a bar's title items, so it shows on
    // the bar it is given; the camera's is its own white, as the phone's camera draws it.
    void theCancelShowsOnItsBar()
    {
        QFETCH(bool, camera);
        QFETCH(QColor, barTint);
        QFETCH(QColor, tint);
        QFETCH(QColor, cancel);
        if (camera)
            ImagePickerController::setCameraImage(twoColours(64, 48));
        PhoneWindow window;
        auto *host = showIn(window, new ViewController);
        auto *picker
            = new ImagePickerController(camera ? ImagePickerController::SourceType::Camera
                                               : ImagePickerController::SourceType::PhotoLibrary);
        if (barTint.isValid())
            picker->navigationBar()->setBarTintColor(barTint);
        if (tint.isValid())
            picker->navigationBar()->setTintColor(tint);
        host->presentViewController(picker, true);
        settle();
        auto *button = qobject_cast<Button *>(
            picker->viewControllers().first()->navigationItem()->rightBarButtonItem()->widget());
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->title(), QStringLiteral("取消"));
        QCOMPARE(button->titleColor(), cancel);
        // Its strokes on the screen are of that colour.
        const QImage shot = window.grab().toImage();
        // The grab is in device pixels, widget geometry in points: at a ratio of 2 the point (10,
        // 20) is read at pixel (20, 40).
        const qreal scale = shot.devicePixelRatio();
        const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
        int strokes = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                const QColor c = shot.pixelColor((QPointF(x, y) * scale).toPoint());
                // The comparison binds looser than the additions, so a sampled point adds 1 or 0.
                // It counts when its channel differences sum to less than 60; against white the
                // pink bar differs by 13 + 168 + 142 = 323.
                strokes += qAbs(c.red() - cancel.red()) + qAbs(c.green() - cancel.green())
                        + qAbs(c.blue() - cancel.blue())
                    < 60;
            }
        }
        QVERIFY2(strokes > 10, qPrintable(QString::number(strokes)));
    }

    void aRollOfUndecodableFilesSaysItIsEmpty()
    {
        const QString roll = ImagePickerController::albumDirectory();
        QVERIFY(QDir().mkpath(roll));
        QFile text(roll + "/note.jpg");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        PhoneWindow window;
        auto *host = showIn(window, new ViewController);
        auto *picker = presentRoll(host);
        QTRY_VERIFY_WITH_TIMEOUT(picker->albumCells().isEmpty(), testsupport::kWorkWaitMs);
        auto *empty = picker->viewControllers().first()->view()->findChild<Label *>("albumEmpty");
        QVERIFY(empty && !empty->isHidden());
        QVERIFY(QDir(roll).removeRecursively());
    }

    void anEmptyCameraRollSaysSo()
    {
        // Creates no file and counts on the tests before it having removed theirs. With nothing to
        // decode, the empty state is checked without waiting.
        PhoneWindow window;
        auto *host = showIn(window, new ViewController);
        auto *picker = presentRoll(host);
        QVERIFY(picker->albumCells().isEmpty());
        auto *empty = picker->viewControllers().first()->view()->findChild<Label *>("albumEmpty");
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("相机胶卷里还没有照片"));
    }
};

QTEST_MAIN(TestPickerCrop)
#include "tst_pickercrop.moc"
