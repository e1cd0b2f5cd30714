/*
 * Tests the photo library on real picture files in a fresh home folder: listing order, thumbnail
 * and full-screen sizes, unusable files, refused access and asynchronous delivery. Pictures with
 * known colours are painted, saved with a chosen modification time, and read back through
 * PhotoLibrary. The library is one shared object, so its folder and refusal flag are reset before
 * each test and data row. Asynchronous requests are answered through the event loop, which those
 * tests turn until an answer comes or a time limit passes.
 */
#include "TestHome.h"
#include "WallTime.h"

#include "platform/core/Paths.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Screen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtTest>
#include <memory>

using platform::PhotoAsset;
using platform::PhotoLibrary;

namespace {

// Three upright bands, red, green and blue from the left: the middle of a picture is green.
QImage bands(const QSize &size)
{
    // A new QImage holds undefined pixels, so the three bands together must cover its full width.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int third = size.width() / 3;
    painter.fillRect(0, 0, third, size.height(), Qt::red);
    // The middle band takes what the division leaves over: a width of 50 gives 16, 18 and 16.
    painter.fillRect(third, 0, size.width() - 2 * third, size.height(), Qt::green);
    painter.fillRect(size.width() - third, 0, third, size.height(), Qt::blue);
    return image;
}

// Saves the picture in the format its suffix names and returns its path, or an empty string if
// saving or dating it fails.
QString write(const QString &name, const QImage &image, const QDateTime &modified)
{
    const QString roll = PhotoLibrary::shared().directory();
    QDir().mkpath(roll);
    const QString path = roll + QLatin1Char('/') + name;
    if (!image.save(path))
        return {};
    QFile file(path);
    // The time is set after saving, as the save itself would change it. setFileTime() needs an
    // open file, and ReadWrite opens it without emptying it as WriteOnly would.
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(modified, QFileDevice::FileModificationTime))
        return {};
    return path;
}

QStringList namesOf(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

} // namespace

class TestPhotoLibrary : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every data row as well, so each row starts with an empty home.
    void init()
    {
        testsupport::useFreshHome();
        // An empty path means no chosen folder, which brings back the default one under the home
        // folder.
        PhotoLibrary::shared().setDirectory({});
        PhotoLibrary::shared().setAccessRefused(false);
    }

    void theRollIsItsFolderInModificationOrder()
    {
        QCOMPARE(PhotoLibrary::shared().directory(),
                 platform::Paths::home() + QStringLiteral("/相机胶卷"));
        const QDateTime now = QDateTime::currentDateTime();
        const QImage small = bands(QSize(30, 30));
        // Names against times: the order is the times', equal times in name order.
        write("z-oldest.png", small, now.addSecs(-300));
        // Written b before a with the same time, so the expected order cannot come from the order
        // of writing.
        write("b-same.jpg", small, now.addSecs(-100));
        write("a-same.png", small, now.addSecs(-100));
        write("m-newest.bmp", small, now);
        // Not a picture, so it must appear in neither listing.
        QFile(PhotoLibrary::shared().directory() + "/notes.txt").open(QIODevice::WriteOnly);

        // Newest first, the reverse of readAssets() below. The tie is reversed too: b before a
        // here, a before b there.
        QCOMPARE(namesOf(PhotoLibrary::shared().pictureFiles()),
                 QStringList({"m-newest.bmp", "b-same.jpg", "a-same.png", "z-oldest.png"}));
        const auto read = PhotoLibrary::readAssets(PhotoLibrary::shared().directory(), 40);
        QStringList oldestFirst;
        for (const auto &[asset, thumbnail] : read) {
            oldestFirst << QFileInfo(asset.filePath).fileName();
            QCOMPARE(asset.pixelSize, QSize(30, 30));
            // The picture is smaller than the 40 asked for and keeps its 30 by 30.
            QCOMPARE(thumbnail.size(), QSize(30, 30));
        }
        QCOMPARE(oldestFirst,
                 QStringList({"z-oldest.png", "a-same.png", "b-same.jpg", "m-newest.bmp"}));

        // Asked to keep only the newest thumbnails, it still lists every photo in order.
        for (int keep : {0, 2}) {
            const auto newest
                = PhotoLibrary::readAssets(PhotoLibrary::shared().directory(), 40, nullptr, keep);
            QCOMPARE(newest.size(), 4);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(newest[i].first.filePath, read[i].first.filePath);
                // The list runs from the oldest, so the kept thumbnails are at its end: with keep
                // 2, entries 0 and 1 have none and 2 and 3 have one; with keep 0, none has.
                QCOMPARE(newest[i].second.isNull(), i < 4 - keep);
            }
        }

        // Another folder named by the user or a test is the roll from then on.
        QTemporaryDir elsewhere;
        // The variable is looked up at each call: it takes effect at once, and unsetting it brings
        // the four pictures back.
        qputenv("VELMORA_CAMERA_ROLL", elsewhere.path().toLocal8Bit());
        QCOMPARE(PhotoLibrary::shared().directory(), elsewhere.path());
        QVERIFY(PhotoLibrary::shared().pictureFiles().isEmpty());
        qunsetenv("VELMORA_CAMERA_ROLL");
        QCOMPARE(PhotoLibrary::shared().pictureFiles().size(), 4);
        PhotoLibrary::shared().setDirectory(elsewhere.path());
        QVERIFY(PhotoLibrary::shared().pictureFiles().isEmpty());
    }

    void thumbnailsAreTheMiddleSquareAtMostTheTileSide_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("side");
        // The side of the square result, the smaller of the tile side and the picture's shorter
        // side: 234 for 1200 by 900, 60 for 90 by 60, 1 for 3000 by 1.
        QTest::addColumn<int>("expected");
        QTest::newRow("landscape photo") << QSize(1200, 900) << 234 << 234;
        QTest::newRow("portrait photo") << QSize(900, 1200) << 234 << 234;
        QTest::newRow("panorama") << QSize(6000, 600) << 234 << 234;
        QTest::newRow("smaller than a tile is not enlarged") << QSize(90, 60) << 234 << 60;
        QTest::newRow("one pixel high") << QSize(3000, 1) << 234 << 1;
    }

    void thumbnailsAreTheMiddleSquareAtMostTheTileSide()
    {
        QFETCH(QSize, stored);
        QFETCH(int, side);
        QFETCH(int, expected);
        const QString path = write("photo.png", bands(stored), QDateTime::currentDateTime());
        QSize pixelSize;
        const QImage thumbnail = PhotoLibrary::readThumbnail(path, side, &pixelSize);
        // Reports the size of the stored picture, not that of the thumbnail.
        QCOMPARE(pixelSize, stored);
        QCOMPARE(thumbnail.size(), QSize(expected, expected));
        // Shows where the square was cut. In the 6000 by 600 panorama the middle square spans 2700
        // to 3300, inside the green band from 2000 to 4000; a cut from either end would be red or
        // blue. The margins allow for scaling.
        const QColor centre = thumbnail.pixelColor(expected / 2, expected / 2);
        QVERIFY2(centre.green() > 200 && centre.red() < 60 && centre.blue() < 60,
                 qPrintable(centre.name()));
    }

    void theFullPictureFitsTheBoxAndIsNeverEnlarged_data()
    {
        QTest::addColumn<QSize>("stored");
        // One factor for both sides, the smaller of the two ratios and at most 1. For 1500 by 1000
        // it is 750 / 1500, giving 750 by 500; for 1000 by 4002 it is 1334 / 4002, giving 333 by
        // 1334.
        QTest::addColumn<QSize>("expected");
        QTest::newRow("wider than the screen") << QSize(1500, 1000) << QSize(750, 500);
        QTest::newRow("taller than the screen") << QSize(1000, 4002) << QSize(333, 1334);
        QTest::newRow("smaller stays") << QSize(300, 200) << QSize(300, 200);
    }

    void theFullPictureFitsTheBoxAndIsNeverEnlarged()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, expected);
        platform::Screen::setPortraitSize(QSize(375, 667));
        // The box is in pixels, two for each point: 375 and 667 become 750 and 1334.
        QCOMPARE(PhotoLibrary::fullScreenSize(), QSize(750, 1334));
        const QString path = write("photo.jpg", bands(stored), QDateTime::currentDateTime());
        QCOMPARE(PhotoLibrary::readImage(path, PhotoLibrary::fullScreenSize()).size(), expected);
    }

    void unreadableAndHugePicturesGiveNothing()
    {
        const QString roll = PhotoLibrary::shared().directory();
        QDir().mkpath(roll);
        QFile junk(roll + "/junk.png");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The name says PNG but the bytes are not one, so the failure comes from decoding and not
        // from the suffix.
        junk.write(QByteArray(300, '\x01'));
        junk.close();
        QVERIFY(PhotoLibrary::readThumbnail(roll + "/junk.png", 100).isNull());
        QVERIFY(PhotoLibrary::readImage(roll + "/junk.png", QSize(750, 1334)).isNull());

        // One pixel over the limit, in a file small enough to write quickly.
        QImage wide(10'000, int(PhotoLibrary::maximumPixels / 10'000 + 1), QImage::Format_Mono);
        wide.fill(0);
        QVERIFY(wide.save(roll + "/wide.png"));
        QVERIFY(PhotoLibrary::readThumbnail(roll + "/wide.png", 100).isNull());
        QVERIFY(PhotoLibrary::readImage(roll + "/wide.png", QSize(750, 1334)).isNull());
        // Both files are in the folder, and both are left out instead of being listed without a
        // thumbnail.
        QVERIFY(PhotoLibrary::readAssets(roll, 100).isEmpty());
    }

    void refusedAccessFailsTheEnumeration()
    {
        QObject context;
        QStringList groups;
        QStringList failures;
        auto enumerate = [&] {
            groups.clear();
            failures.clear();
            PhotoLibrary::shared().enumerateGroups(
                &context, [&](const QString &name) { groups << name; },
                [&](const QString &error) { failures << error; });
            // Nothing is delivered before the caller returns to the event loop.
            QVERIFY(groups.isEmpty() && failures.isEmpty());
            // Stops at the first answer of either kind. The group name and the empty name after it
            // are compared straight away, so they must arrive together.
            QTRY_VERIFY_WITH_TIMEOUT(!groups.isEmpty() || !failures.isEmpty(),
                                     testsupport::kWorkWaitMs);
        };
        enumerate();
        QCOMPARE(groups, QStringList({QStringLiteral("相机胶卷"), QString()}));
        QVERIFY(failures.isEmpty());

        PhotoLibrary::shared().setAccessRefused(true);
        enumerate();
        QVERIFY(groups.isEmpty());
        QCOMPARE(failures.size(), 1);

        // The user's refusal from the environment.
        PhotoLibrary::shared().setAccessRefused(false);
        qputenv("VELMORA_PHOTOS_REFUSED", "1");
        enumerate();
        // Unset as soon as the call is answered, because init() resets the library but not the
        // environment.
        qunsetenv("VELMORA_PHOTOS_REFUSED");
        QVERIFY(groups.isEmpty());
        QCOMPARE(failures.size(), 1);
    }

    void nothingArrivesForAContextThatWentAway()
    {
        write("a.png", bands(QSize(50, 50)), QDateTime::currentDateTime());
        int delivered = 0;
        // Held by pointer so that the context can be destroyed between the requests and their
        // answers.
        auto gone = std::make_unique<QObject>();
        PhotoLibrary::shared().enumerateAssets(
            PhotoLibrary::cameraRollName(), 40, gone.get(),
            [&](const QList<PhotoAsset> &, const QList<QImage> &) { ++delivered; });
        PhotoLibrary::requestImage(
            PhotoAsset {PhotoLibrary::shared().pictureFiles().first(), {}, {}}, QSize(100, 100),
            gone.get(), [&](const QImage &) { ++delivered; });
        // The event loop has not turned since the requests were made, so no answer can have been
        // delivered before the context goes.
        gone.reset();
        QObject stays;
        QList<PhotoAsset> assets;
        PhotoLibrary::shared().enumerateAssets(
            PhotoLibrary::cameraRollName(), 40, &stays,
            [&](const QList<PhotoAsset> &a, const QList<QImage> &) { assets = a; });
        // The later request is answered; by then the earlier ones have run their course.
        QTRY_COMPARE_WITH_TIMEOUT(assets.size(), 1, testsupport::kWorkWaitMs);
        // Waits for work still on the pool, then handles the events it posted, so a wrong delivery
        // would be counted before the check.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }
};

QTEST_MAIN(TestPhotoLibrary)
#include "tst_photolibrary.moc"
