/*
 * Drives V2SelectViewController with mouse clicks and direct calls, and checks what its
 * SelDelegate receives. A Picker builds the window and the host stack; the photos are written as
 * files into the roll's directory before the picker is presented, since presenting it starts the
 * reading. Time moves through settle(), which advances the shared Clock, drains the global thread
 * pool and then runs posted events, while results without a fixed moment are polled for up to
 * kWorkWaitMs. The photo library, the camera picture and the status bar are shared by the whole
 * process, so init() and cleanup() reset them around each test.
 */
#include "ScreenStage.h"
#include "WallTime.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "tabbar/community/SelDelegate.h"
#include "tabbar/community/V2SelectViewController.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QThreadPool>
#include <QtTest>
#include <algorithm>
#include <memory>

using platform::ImageCropViewController;
using platform::ImagePickerController;
using platform::PhotoLibrary;
using platform::Screen;

namespace {

// Keeps the delivered pictures in order, so a test can tell one delivery from none or from two.
struct Recorder : public SelDelegate
{
    QList<QImage> sent;
    void sendImg(const QImage &img) override { sent << img; }
};

// A photo of one colour in the camera roll, changed `minutesAgo` minutes before now.
QString addPhoto(const QString &name, const QSize &size, const QColor &colour, int minutesAgo)
{
    // Returns the full path, or an empty string when saving or dating the file fails. The
    // directory is asked for on each call, so a photo lands wherever the library points at that
    // moment.
    const QString roll = PhotoLibrary::shared().directory();
    QDir().mkpath(roll);
    const QString path = roll + QLatin1Char('/') + name;
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // No format is passed, so Qt picks the encoder from the suffix of the name: .png stays exact,
    // .jpg is lossy.
    if (!image.save(path))
        return {};
    // The date is set after the save, because writing would stamp the file with the present.
    // ReadWrite opens it without truncating; WriteOnly would empty the picture just saved. With
    // minutesAgo at 30 the stamp lies 1,800 seconds back.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                             QFileDevice::FileModificationTime))
        return {};
    return path;
}

// One pixel is enough because the test photos have a single colour. On a null image the position
// is out of range and QImage returns an invalid colour, which equals none of the expected ones.
QColor middle(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Lets presentations and fades run to their ends.
void settle()
{
    // One round may only start the next piece of work: the end of a fade can start a worker, and
    // its result can start another fade. Three rounds let such chains finish.
    for (int i = 0; i < 3; ++i) {
        platform::Clock::instance().advance(1000);
        // Work handed to workers (a crop being redrawn) reports before the next step.
        QThreadPool::globalInstance()->waitForDone();
        // Comes after the wait, since results that workers post to this thread are delivered only
        // when its events run.
        QCoreApplication::processEvents();
    }
}

// The mine tab's way in: the picker as the root of a navigation controller of its own,
// presented over the tab's stack.
struct Picker
{
    testsupport::ScreenStage stage;
    Recorder recorder;
    platform::ViewController *host = nullptr;
    // Null until present(), and not cleared when the screen closes. After a road that closes the
    // picker, ask pickerShown() instead of using this pointer.
    V2SelectViewController *picker = nullptr;

    Picker()
    {
        stage.window = std::make_unique<platform::PhoneWindow>();
        host = new platform::ViewController;
        stage.nav = new platform::NavigationController(host);
        stage.window->setRootViewController(stage.nav);
        stage.window->show();
    }

    void present()
    {
        // The delegate is set before the presentation, so it is in place before the user could
        // choose anything.
        picker = new V2SelectViewController;
        picker->setDelegate(&recorder);
        stage.nav->presentViewController(new platform::NavigationController(picker), true);
    }

    void open()
    {
        // Does not wait for the grid, which suits the refused-access test, where no grid comes.
        present();
        settle();
    }

    // Opens the roll and waits for its grid of photos.
    void openGrid()
    {
        open();
        // On a timeout this macro records the failure and returns from openGrid() alone; the
        // calling test runs on.
        QTRY_VERIFY_WITH_TIMEOUT(gridShown(), testsupport::kWorkWaitMs);
    }

    bool gridShown() const
    {
        // gridView() is null while the roll is being read, so its existence is checked before its
        // visibility.
        return picker && picker->gridView() && picker->gridView()->isVisible();
    }

    bool pickerShown() const { return stage.nav->presentedViewController() != nullptr; }

    void tap(QWidget *tile)
    {
        // The tile must not be null. Its centre is looked up again from the window, so a tile that
        // is covered or lies outside the window fails the comparison and is never clicked, as it
        // would be out of a user's reach too.
        const QPoint at = tile->mapTo(stage.window.get(), tile->rect().center());
        QWidget *hit = stage.window->childAt(at);
        QCOMPARE(hit, tile);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(stage.window.get(), at));
    }

    // Taps a tile and waits for the crop screen over what is on show.
    ImageCropViewController *cropOf(int tag)
    {
        // Uses the position in tiles() as the tag, which holds while the list starts at the camera
        // tile, as in the short rolls here. The long roll has to search by tag instead.
        tap(picker->tiles().value(tag));
        // Returns null on a timeout, so callers check the result before using it.
        if (!QTest::qWaitFor([this] { return picker->cropViewController() != nullptr; },
                             testsupport::kWorkWaitMs))
            return nullptr;
        // Lets the crop screen finish appearing, so that clicks made next on its buttons reach
        // them.
        settle();
        return picker->cropViewController();
    }
};

} // namespace

class TestHeadPicker : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // These settings outlive a test, so they are also reset here and do not rest on the
        // previous cleanup alone.
        PhotoLibrary::shared().setDirectory({});
        PhotoLibrary::shared().setAccessRefused(false);
        ImagePickerController::setCameraImage({});
    }

    void cleanup()
    {
        ImagePickerController::setCameraImage({});
        PhotoLibrary::shared().setAccessRefused(false);
        // A test that fails while a full-screen controller is up could leave the bar hidden for
        // the next one.
        platform::Application::shared().setStatusBarHidden(false);
    }

    void theGridShowsTheCameraTileThenTheNewestPhotoFirst()
    {
        Picker p;
        // The ages run against the names: sorted by name the order would be a, b, c, while newest
        // first gives c, b, a.
        addPhoto("a.png", QSize(300, 200), Qt::red, 30);
        addPhoto("b.jpg", QSize(200, 300), Qt::green, 20);
        addPhoto("c.png", QSize(400, 400), Qt::blue, 10);
        // present() is used without settle(), so the state before the roll has been read can still
        // be seen.
        p.present();
        // The roll is read in the background behind a spinner.
        QVERIFY(!p.picker->gridView());
        auto *spinner = p.picker->view()->findChild<platform::ProgressHUD *>();
        QVERIFY(spinner && spinner->isShowing());
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(p.gridShown(), testsupport::kWorkWaitMs);
        // The spinner may have been deleted or merely hidden; both count as gone.
        QVERIFY(!p.picker->view()->findChild<platform::ProgressHUD *>()
                || !p.picker->view()->findChild<platform::ProgressHUD *>()->isShowing());

        auto *title = qobject_cast<platform::Label *>(p.picker->navigationItem()->titleView());
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("所有图像"));

        const QList<platform::ImageView *> tiles = p.picker->tiles();
        QCOMPARE(tiles.size(), 4);
        QCOMPARE(p.picker->photoSArr().size(), 4);
        QCOMPARE(tiles[0]->image(), platform::imageNamed("V2photo"));
        // Newest first: C, B, A, each a square of the photo's middle at tile size.
        const QList<QColor> colours {Qt::blue, Qt::green, Qt::red};
        // Tile i shows assets()[i - 1], since tile 0 is the camera. The channels are compared with
        // a threshold because b.jpg is lossy and the thumbnails are scaled. Red is recognised by
        // both checks being false.
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(platform::ViewHelpers::tag(tiles[i]), i);
            QCOMPARE(middle(tiles[i]->image()).green() > 200, colours[i - 1] == Qt::green);
            QCOMPARE(middle(tiles[i]->image()).blue() > 200, colours[i - 1] == Qt::blue);
            QCOMPARE(tiles[i]->image().width(), tiles[i]->image().height());
            QVERIFY(tiles[i]->image().width() <= V2SelectViewController::thumbnailSide());
            QCOMPARE(QFileInfo(p.picker->assets()[i - 1].filePath).fileName(),
                     QStringList({"c.png", "b.jpg", "a.png"})[i - 1]);
        }
        // Three columns of 100 design units on a 105-unit pitch, 5 in and 10 down.
        const qreal k = Screen::designScale();
        // Tile 3, for example, starts the second row: column 3 % 3 = 0 and row 3 / 3 = 1, so its
        // rectangle is at 5, 115 in design units.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tiles[i]->geometry(),
                     Screen::rect(5 + (i % 3) * 105, 10 + (i / 3) * 105, 100, 100));
            QCOMPARE(tiles[i]->contentMode(), platform::ContentMode::ScaleAspectFill);
        }
        // Four tiles fill two rows of 105, so the content is 210 design units high, with no extra
        // for the top margin of 10.
        QCOMPARE(p.picker->gridView()->contentSize().height(), 2 * 105 * k);
        testsupport::saveScreen(p.stage.window.get(), "mine_head_picker");

        // Tag 1 is the newest photo.
        ImageCropViewController *crop = p.cropOf(1);
        QVERIFY(crop);
        QCOMPARE(crop->cropMode(), ImageCropViewController::CropMode::Circle);
        QCOMPARE(middle(crop->originalImage()), QColor(Qt::blue));
        // A photo of this size comes at its own resolution; the 1500 x 1000 one in a later test is
        // brought down to 750 wide.
        QCOMPARE(crop->originalImage().size(), QSize(400, 400));
        testsupport::saveScreen(p.stage.window.get(), "mine_head_picker_crop");
    }

    void theContentHeightFollowsTheRows_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("rows");
        // The camera tile takes a place, so the rows are photos + 1 divided by three and rounded
        // up: 2 photos make 3 tiles and one row, 3 make 4 tiles and two rows, 6 make 7 tiles and
        // three rows.
        QTest::newRow("empty roll: the camera tile alone") << 0 << 1;
        QTest::newRow("one full row") << 2 << 1;
        QTest::newRow("a second row begins") << 3 << 2;
        QTest::newRow("seven tiles") << 6 << 3;
    }

    void theContentHeightFollowsTheRows()
    {
        QFETCH(int, photos);
        QFETCH(int, rows);
        Picker p;
        for (int i = 0; i < photos; ++i)
            addPhoto(QStringLiteral("p%1.png").arg(i), QSize(40, 30), Qt::gray, 60 - i);
        p.openGrid();
        QCOMPARE(p.picker->tiles().size(), photos + 1);
        QCOMPARE(p.picker->gridView()->contentSize().height(), rows * 105 * Screen::designScale());
    }

    // A long roll: tiles and thumbnails exist only near the rows in sight; scrolling makes
    // the far tiles, in the grid's order, decodes their thumbnails and lets the far ones go;
    // a tap on a tile made late still crops its own photo.
    void aLongRollKeepsOnlyTheTilesNearTheRowsInSight()
    {
        // With the camera tile this makes 241 tiles in 81 rows, 8,505 design units high, far more
        // than the window shows.
        constexpr int photos = 240;
        Picker p;
        for (int i = 0; i < photos; ++i) {
            // The oldest photo red, the third oldest green, the newest blue, the rest grey.
            const QColor colour = i == 0 ? QColor(Qt::red)
                : i == 3                 ? QColor(Qt::green)
                : i == photos - 1        ? QColor(Qt::blue)
                                         : QColor(Qt::gray);
            // The ages run from 480 minutes for p000 down to 241 for p239, a minute apart, so the
            // order has no ties. Newest first, photo i gets tag 240 - i: blue p239 has tag 1,
            // green p003 has tag 237 and red p000 has tag 240.
            QVERIFY(!addPhoto(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')),
                              QSize(300, 300), colour, 2 * photos - i)
                         .isEmpty());
        }
        p.openGrid();
        platform::ScrollView *grid = p.picker->gridView();
        V2SelectViewController *picker = p.picker;
        // photoSArr() keeps an entry for each tile of the roll, null where no thumbnail is held,
        // so its size says nothing about memory and the non-null entries are counted instead.
        auto kept = [picker] {
            return std::count_if(picker->photoSArr().cbegin(), picker->photoSArr().cend(),
                                 [](const QImage &image) { return !image.isNull(); });
        };
        // Tiles are made and dropped while scrolling, so a position in tiles() need not match the
        // tag. Returns null when the tile does not exist at present.
        auto tile = [picker](int tag) -> platform::ImageView * {
            for (platform::ImageView *t : picker->tiles())
                if (platform::ViewHelpers::tag(t) == tag)
                    return t;
            return nullptr;
        };
        QCOMPARE(p.picker->assets().size(), photos);
        QCOMPARE(p.picker->photoSArr().size(), photos + 1);
        const int rows = (photos + 1 + 2) / 3;
        QCOMPARE(grid->contentSize().height(), rows * 105 * Screen::designScale());
        QVERIFY(p.picker->tiles().size() < photos / 2);
        // The extra one leaves room for the camera tile's entry.
        QVERIFY(kept() <= V2SelectViewController::keptTiles() + 1);
        // Thumbnails are decoded after the grid appears, so the tile may exist for a while without
        // its picture.
        QTRY_VERIFY_WITH_TIMEOUT(tile(1) && !tile(1)->image().isNull()
                                     && middle(tile(1)->image()) == QColor(Qt::blue),
                                 testsupport::kWorkWaitMs);

        // To the end: the last tiles come, in their places; the first go with their pictures.
        grid->setContentOffset(QPointF(0, grid->contentSize().height() - grid->height()));
        QTRY_VERIFY_WITH_TIMEOUT(tile(photos) && !tile(photos)->image().isNull()
                                     && middle(tile(photos)->image()) == QColor(Qt::red),
                                 testsupport::kWorkWaitMs);
        // Tag 240 falls in column 0 of row 80, so its rectangle is at 5, 8410: a tile made late
        // gets the place it would have had from the start.
        QCOMPARE(tile(photos)->geometry(),
                 Screen::rect(5 + (photos % 3) * 105, 10 + (photos / 3) * 105, 100, 100));
        // The camera tile is dropped like the photos, so it has to be made again on the way back.
        QVERIFY(!tile(0) && !tile(1));
        QVERIFY(p.picker->photoSArr().at(1).isNull());
        QVERIFY(p.picker->tiles().size() < photos / 2);
        QVERIFY(kept() < photos / 2);
        // The grid has the screen's height below the bar, so its last row lies under the
        // window's bottom; the row above it is in sight.
        QVERIFY(tile(photos)->mapTo(p.stage.window.get(), QPoint(0, 0)).y()
                > p.stage.window->height() - tile(photos)->height());
        // Tag 237 is green p003, in the same column as the last tile and one row higher. A tap
        // resolved by the position in tiles() instead of by the tag would open another, grey
        // photo.
        p.tap(tile(photos - 3));
        QTRY_VERIFY_WITH_TIMEOUT(picker->cropViewController(), testsupport::kWorkWaitMs);
        settle();
        ImageCropViewController *crop = picker->cropViewController();
        QCOMPARE(middle(crop->originalImage()), QColor(Qt::green));
        // The crop screen has to go before the grid is scrolled again.
        QTest::mouseClick(crop->cancelButton(), Qt::LeftButton);
        settle();

        // And back: the first tiles are made and decoded again.
        grid->setContentOffset(QPointF(0, 0));
        // Entry 1 was null at the bottom of the roll, so this picture can only come from a second
        // decode.
        QTRY_VERIFY_WITH_TIMEOUT(tile(1) && !tile(1)->image().isNull()
                                     && middle(tile(1)->image()) == QColor(Qt::blue),
                                 testsupport::kWorkWaitMs);
        QCOMPARE(tile(0)->image(), platform::imageNamed("V2photo"));
        QVERIFY(!tile(photos));
    }

    void oneSendImgPerCropAndNoneOnCancelOrBack_data()
    {
        // A road is a list of steps separated by a comma and a space, carried out in order. After
        // the last one, "sent" is the number of pictures delivered and "pickerStays" tells whether
        // the picker is still presented.
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("pickerStays");
        QTest::newRow("photo cropped") << "photo, choose" << 1 << false;
        QTest::newRow("photo cropped, button pressed twice") << "photo, choose twice" << 1 << false;
        QTest::newRow("photo crop cancelled") << "photo, cancel" << 0 << true;
        QTest::newRow("back button") << "back" << 0 << false;
        QTest::newRow("photo crop cancelled, then back") << "photo, cancel, back" << 0 << false;
        QTest::newRow("camera photo cropped") << "camera, shutter, choose" << 1 << false;
        QTest::newRow("camera cancelled") << "camera, cancel camera" << 0 << true;
        QTest::newRow("camera photo crop cancelled") << "camera, shutter, cancel" << 0 << true;
    }

    void oneSendImgPerCropAndNoneOnCancelOrBack()
    {
        QFETCH(QString, road);
        QFETCH(int, sent);
        QFETCH(bool, pickerStays);
        Picker p;
        addPhoto("only.png", QSize(640, 480), Qt::blue, 5);
        // Has to be set before the "camera" step. Its size and colour differ from those of the
        // roll's photo.
        ImagePickerController::setCameraImage([] {
            QImage image(900, 600, QImage::Format_RGB32);
            image.fill(Qt::green);
            return image;
        }());
        p.openGrid();

        // Becomes null by itself if the camera screen is deleted during a later step.
        QPointer<ImagePickerController> camera;
        for (const QString &step : road.split(", ")) {
            if (step == "photo") {
                // With one photo in the roll, tag 1 is that photo.
                QVERIFY(p.cropOf(1));
            } else if (step == "camera") {
                p.tap(p.picker->tiles().value(0));
                settle();
                camera = qobject_cast<ImagePickerController *>(p.picker->presentedViewController());
                QVERIFY(camera);
                QCOMPARE(camera->sourceType(), ImagePickerController::SourceType::Camera);
            } else if (step == "shutter") {
                QTest::mouseClick(camera->shutterButton(), Qt::LeftButton);
                settle();
                QVERIFY(p.picker->cropViewController());
                // The crop lies over the camera screen, which presented it.
                QCOMPARE(camera->presentedViewController(), p.picker->cropViewController());
            } else if (step == "choose") {
                QTest::mouseClick(p.picker->cropViewController()->chooseButton(), Qt::LeftButton);
            } else if (step == "choose twice") {
                ImageCropViewController *crop = p.picker->cropViewController();
                // Called directly and without running events in between, so the second call comes
                // before the first picture has been delivered.
                crop->cropImage();
                crop->cropImage();
            } else if (step == "cancel") {
                QTest::mouseClick(p.picker->cropViewController()->cancelButton(), Qt::LeftButton);
            } else if (step == "cancel camera") {
                // The cancel item sits on the first controller inside the camera's own navigation
                // stack. It is triggered through the item, without a click.
                camera->viewControllers()
                    .first()
                    ->navigationItem()
                    ->rightBarButtonItem()
                    ->trigger();
            } else if (step == "back") {
                // The back item wraps a custom button, so it can be clicked like any other widget.
                auto *back = qobject_cast<platform::Button *>(
                    p.picker->navigationItem()->leftBarButtonItem()->customView());
                QVERIFY(back);
                QTest::mouseClick(back, Qt::LeftButton);
            }
            // Each step starts from screens at rest; without this a click could land on one that
            // is still moving.
            settle();
        }
        QCOMPARE(p.recorder.sent.size(), sent);
        QCOMPARE(p.pickerShown(), pickerStays);
        if (pickerStays) {
            // Back on the grid, nothing on top of it.
            QVERIFY(!p.picker->presentedViewController());
            QVERIFY(p.gridShown());
        }
        // Holds for each road, including those through the camera and those that end with the
        // picker still open.
        QVERIFY(!platform::Application::shared().isStatusBarHidden());
    }

    // The choose button only starts the redraw: the spinner shows over the crop screen, and
    // the picture goes to the delegate once the worker has made it.
    void theCropIsRedrawnOffTheGuiThread()
    {
        Picker p;
        addPhoto("big.jpg", QSize(1500, 1000), Qt::blue, 5);
        p.openGrid();
        ImageCropViewController *crop = p.cropOf(1);
        QVERIFY(crop);
        // The crop screen may be deleted once the picture is sent, so it is watched before events
        // run again.
        QPointer<ImageCropViewController> guard(crop);
        QTest::mouseClick(crop->chooseButton(), Qt::LeftButton);
        // No events have been run since the click, so a picture here would mean that the redraw
        // was done inside the button's handler.
        QVERIFY(p.recorder.sent.isEmpty());
        QCOMPARE(platform::ProgressHUD::allHUDsForView(crop->view()).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(p.recorder.sent.size(), 1, testsupport::kWorkWaitMs);
        // Either the crop screen is gone, or it is still alive and must have lost its spinner.
        QVERIFY(!guard || platform::ProgressHUD::allHUDsForView(crop->view()).isEmpty());
        settle();
        QVERIFY(!p.pickerShown());
        // Checked again after settling, to catch a second delivery that comes late.
        QCOMPARE(p.recorder.sent.size(), 1);
    }

    void theSentPictureIsTheCropRedrawnAndCapped_data()
    {
        // The factor is the cropped width over the screen width, applied to both sides; a result
        // beyond 2048 is then scaled down in proportion. So 640 on 320 gives factor 2 and 1280.
        QTest::addColumn<QSize>("cropped");
        QTest::addColumn<qreal>("screenWidth");
        QTest::addColumn<QSizeF>("redrawn");
        QTest::newRow("640 on a 320-point screen doubles")
            << QSize(640, 640) << 320.0 << QSizeF(1280, 1280);
        QTest::newRow("one pixel a point stays") << QSize(375, 375) << 375.0 << QSizeF(375, 375);
        // 896 * 896 / 392 is exactly 2048, so this row sits at the limit and needs no scaling
        // down.
        QTest::newRow("just under the cap") << QSize(896, 896) << 392.0 << QSizeF(2048, 2048);
        QTest::newRow("camera photo capped") << QSize(3000, 3000) << 375.0 << QSizeF(2048, 2048);
        // The factor alone would give about 42,667 x 10,667; bringing the width to 2048 leaves 512
        // for the height.
        QTest::newRow("capped, proportions kept")
            << QSize(4000, 1000) << 375.0 << QSizeF(2048, 512);
        // The factor is about 0.267, so the result is near 26.67 x 13.33, smaller than the crop
        // itself.
        QTest::newRow("small picture enlarged less than one")
            << QSize(100, 50) << 375.0 << QSizeF(100 * (100.f / 375.f), 50 * (100.f / 375.f));
    }

    void theSentPictureIsTheCropRedrawnAndCapped()
    {
        QFETCH(QSize, cropped);
        QFETCH(qreal, screenWidth);
        QFETCH(QSizeF, redrawn);
        // The rule is a static function of two sizes, so it is tested without a window or a photo.
        const QSizeF size = V2SelectViewController::redrawSize(cropped, screenWidth);
        // The expected values are partly computed in float, so a small difference is allowed. On
        // failure the message gives the size that came out.
        QVERIFY2(qAbs(size.width() - redrawn.width()) < 0.01
                     && qAbs(size.height() - redrawn.height()) < 0.01,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void aCameraPhotoArrivesCappedAndWhole()
    {
        Picker p;
        // A camera photo far larger than the screen: its crop would be redrawn at
        // 9,600 pixels a side by the width rule alone.
        ImagePickerController::setCameraImage([] {
            QImage image(2400, 1800, QImage::Format_RGB32);
            image.fill(Qt::green);
            return image;
        }());
        p.openGrid();
        p.tap(p.picker->tiles().value(0));
        settle();
        auto *camera = qobject_cast<ImagePickerController *>(p.picker->presentedViewController());
        QVERIFY(camera);
        QTest::mouseClick(camera->shutterButton(), Qt::LeftButton);
        settle();
        QTest::mouseClick(p.picker->cropViewController()->chooseButton(), Qt::LeftButton);
        settle();
        QCOMPARE(p.recorder.sent.size(), 1);
        // The crop is square, so both sides end at the cap although the photo is 4:3.
        QCOMPARE(p.recorder.sent.first().size(), QSize(2048, 2048));
        QCOMPARE(middle(p.recorder.sent.first()), QColor(Qt::green));
        QVERIFY(!p.pickerShown());
    }

    void aRollPhotoArrivesAtTheWidthRule()
    {
        Picker p;
        // Larger than the screen's pixels: the photo comes at full-screen size, 750 wide.
        addPhoto("big.jpg", QSize(1500, 1000), Qt::blue, 5);
        p.openGrid();
        ImageCropViewController *crop = p.cropOf(1);
        QVERIFY(crop);
        // Both sides are halved, and the crop then takes the shorter one, 500.
        QCOMPARE(crop->originalImage().size(), QSize(750, 500));
        crop->cropImage();
        settle();
        QCOMPARE(p.recorder.sent.size(), 1);
        // A 500-pixel crop on a 375-point screen: scaled by 500 / 375.
        const int side = int(500 * (500.f / 375.f));
        QCOMPARE(p.recorder.sent.first().size(), QSize(side, side));
    }

    void withoutACameraTheCameraTileDoesNothing()
    {
        // init() has cleared the test picture, so the answer depends on the machine alone.
        if (ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera))
            QSKIP("this machine has a camera of its own");
        Picker p;
        // An empty roll still gets a grid, with the camera tile in it.
        p.openGrid();
        p.tap(p.picker->tiles().value(0));
        settle();
        QVERIFY(!p.picker->presentedViewController());
        QVERIFY(p.gridShown());
    }

    void refusedAccessKeepsTheSpinnerAndBackStillCloses()
    {
        Picker p;
        addPhoto("a.png", QSize(40, 40), Qt::red, 5);
        PhotoLibrary::shared().setAccessRefused(true);
        // Has to be registered before the message is logged; the test also fails if the message
        // never comes.
        QTest::ignoreMessage(QtInfoMsg, "Group not found!");
        // openGrid() would run into its timeout here, because the grid is never made.
        p.open();
        settle();
        QVERIFY(!p.picker->gridView());
        auto *hud = p.picker->view()->findChild<platform::ProgressHUD *>();
        QVERIFY(hud && hud->isShowing());
        testsupport::saveScreen(p.stage.window.get(), "mine_head_picker_refused");
        p.picker->goBack();
        settle();
        QVERIFY(!p.pickerShown());
        QVERIFY(p.recorder.sent.isEmpty());
    }

    void corruptAndHugePicturesAreLeftOut()
    {
        Picker p;
        const QString roll = PhotoLibrary::shared().directory();
        // Written first, because addPhoto() also creates the directory that the files below go
        // into.
        addPhoto("good.png", QSize(60, 40), Qt::blue, 50);
        // Bytes that no decoder reads.
        QFile corrupt(roll + "/corrupt.jpg");
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write(QByteArray("\xFF\xD8\xFF\xE0 not really a photo", 24).repeated(40));
        corrupt.close();
        // A real header over data that does not decode.
        {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImage small(64, 64, QImage::Format_RGB32);
            small.fill(Qt::red);
            small.save(&buffer, "PNG");
            // The inner block closes the file at its end, so the bytes are on disk before the
            // picker reads the roll.
            QFile broken(roll + "/broken.png");
            QVERIFY(broken.open(QIODevice::WriteOnly));
            // A PNG's signature and header chunk take 33 bytes, so the first 40 still announce a
            // 64 x 64 picture. A check of the size alone would accept this file; only decoding
            // shows the damage.
            broken.write(png.left(40) + QByteArray(200, '\x5a'));
        }
        // A valid 12,000 x 9,000 photo. A scaled decode would even read it cheaply, but the
        // full picture behind a tap would not be.
        {
            // One byte a pixel keeps this picture at 108 million bytes; a 32-bit format would need
            // four times as much.
            QImage huge(12000, 9000, QImage::Format_Grayscale8);
            huge.fill(200);
            QVERIFY(huge.save(roll + "/huge.jpg", "JPEG", 30));
            // Shows that the file itself is readable, so it is left out for its size and not
            // because saving it failed.
            QImageReader check(roll + "/huge.jpg");
            QCOMPARE(check.size(), QSize(12000, 9000));
        }
        QFile clip(roll + "/clip.mp4");
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write("a video is not a photo");
        clip.close();

        p.openGrid();
        QCOMPARE(p.picker->assets().size(), 1);
        QCOMPARE(p.picker->assets().first().filePath, roll + "/good.png");
        // The camera tile and good.png; the four rejected files leave no gaps.
        QCOMPARE(p.picker->tiles().size(), 2);
    }
};

QTEST_MAIN(TestHeadPicker)
#include "tst_headpicker.moc"
