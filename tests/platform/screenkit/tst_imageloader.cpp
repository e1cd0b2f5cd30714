/*
 * Runs the image loader and the image cacher against a loopback server whose handler picks a reply
 * by file name: a picture, a late, held or stalled answer, or a page. A test asks for an address,
 * lets the event loop run until the view or a finish signal changes, then checks the centre pixel,
 * the caches and the request count. Both caches and the request log are emptied before a test, so
 * counts start at zero. Loader, cacher and clock are shared objects, so a test that changes a
 * setting sets it again before it ends.
 */
#include "LoopbackServer.h"
#include "PngBytes.h"
#include "QueueIdle.h"
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/screenkit/ImageCacher.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace platform;
using testsupport::LoopbackServer;

namespace {

// The default size equals the 40 x 30 most views here are given, so a served picture fills such a
// view without scaling.
QByteArray png(const QColor &color, QSize size = QSize(40, 30))
{
    return testsupport::pngBytes(size, color);
}

QImage solid(const QColor &color)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    // QImage's constructor leaves the pixels uninitialised, so the fill has to come before any
    // use.
    image.fill(color);
    return image;
}

// Samples the middle pixel, (20, 15) for a 40 x 30 picture, away from the edges. A view without a
// picture gives an invalid QColor, which equals none of the real colours, so a missing picture
// fails a comparison instead of reading a pixel that is not there.
QColor centre(const ImageView &view)
{
    const QImage image = view.image();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestImageLoader : public QObject
{
    Q_OBJECT
private:
    LoopbackServer *m_server = nullptr;
    QString m_base;

private slots:
    // The server has to exist first, because its base address is what the fresh home is set up
    // with. The handler captures nothing and decides by the request path alone, so it can stay in
    // place for the whole run.
    void initTestCase()
    {
        m_server = new LoopbackServer(this);
        m_base = m_server->baseUrl();
        testsupport::useFreshHome(m_base);
        m_server->setHandler([](const wire::WireRequest &request) {
            if (request.path == "red.png")
                return LoopbackServer::raw(png(Qt::red), "image/png");
            if (request.path == "blue.png")
                return LoopbackServer::raw(png(Qt::blue), "image/png");
            if (request.path == "big.png")
                return LoopbackServer::raw(png(Qt::green, QSize(2000, 1000)), "image/png");
            // The 300 ms delay lets a request made later overtake this one, which the reused-view
            // test depends on.
            if (request.path == "slow.png") {
                LoopbackServer::Reply reply = LoopbackServer::raw(png(Qt::yellow), "image/png");
                reply.delayMs = 300;
                return reply;
            }
            // The reply is kept back until the test calls release(), so the test itself decides
            // what happens while the download is still open.
            if (request.path == "held.png") {
                LoopbackServer::Reply reply = LoopbackServer::raw(png(Qt::cyan), "image/png");
                reply.hold = true;
                return reply;
            }
            if (request.path == "stall.png") {
                LoopbackServer::Reply reply;
                reply.stall = true;
                return reply;
            }
            // The status is 200 although the body is a page, so the loader can't go by the status
            // and has to look at what came back.
            if (request.path == "page.png")
                return LoopbackServer::html("<html><div>502 Bad Gateway</div></html>", 200);
            // Names not listed above end here; "missing.png" is used for exactly that.
            return LoopbackServer::html("<div>404</div>", 404);
        });
    }
    // Qt Test calls this before every test function and again before every data row. Without it a
    // picture stored by an earlier test would be found in a cache, and the checks that expect one
    // request would count none.
    void init()
    {
        ImageLoader::shared().clearMemory();
        ImageLoader::shared().clearDisk();
        m_server->clearRequests();
    }

    // Asks for one address three times, to be answered in turn by the network, the memory cache
    // and the disk cache. The request count stays at 1 throughout, which tells the later two apart
    // from a fresh download.
    void thePlainWayShowsThePlaceholderFirst()
    {
        ImageView view;
        view.resize(40, 30);
        ImageLoader::setImage(&view, m_base + "red.png", solid(Qt::gray));
        // Compared before the event loop runs again, so the placeholder must be set within the
        // call itself.
        QCOMPARE(centre(view), QColor(Qt::gray));
        QTRY_COMPARE(centre(view), QColor(Qt::red));
        QVERIFY(ImageLoader::shared().isOnDisk(m_base + "red.png"));
        QVERIFY(ImageLoader::shared().sizeInBytes() > 0);
        QVERIFY(ImageLoader::shared().memorySizeInBytes() > 0);

        // Again from memory, at once and without a request.
        ImageView again;
        again.resize(40, 30);
        ImageLoader::setImage(&again, m_base + "red.png", solid(Qt::gray));
        QCOMPARE(centre(again), QColor(Qt::red));
        QCOMPARE(m_server->count(), 1);

        // From disk after the memory is cleared, still without a request.
        ImageLoader::shared().clearMemory();
        ImageView fromDisk;
        fromDisk.resize(40, 30);
        // No placeholder this time: the view stays empty until the picture has been read, so red
        // can come from nowhere but the stored file.
        ImageLoader::setImage(&fromDisk, m_base + "red.png");
        QTRY_COMPARE(centre(fromDisk), QColor(Qt::red));
        QCOMPARE(m_server->count(), 1);

        ImageLoader::shared().clearDisk();
        ImageLoader::shared().clearMemory();
        QCOMPARE(ImageLoader::shared().sizeInBytes(), 0);
        QCOMPARE(ImageLoader::shared().memorySizeInBytes(), 0);
        QVERIFY(QDir(ImageLoader::shared().diskFolder()).path().startsWith(Paths::caches()));
    }

    // Unlike setImage, this call leaves the black picture standing while the download runs and
    // does not show the grey placeholder meanwhile. When the picture arrives the view starts a
    // dissolve that lasts fadeMs on the shared clock.
    void theFadingWayKeepsThePictureAndDissolves()
    {
        // With the clock in manual mode the dissolve stands still until advance() is called, so
        // the test can look at it halfway without racing it.
        Clock::instance().setManual(true, 1'700'000'000'000);
        ImageView view(solid(Qt::black));
        view.resize(40, 30);
        ImageLoader::setImageWithURL2(&view, m_base + "blue.png", solid(Qt::gray));
        QCOMPARE(centre(view), QColor(Qt::black));
        QTRY_VERIFY(view.isTransitioning());
        // The view already reports the new picture while the dissolve is still running.
        QCOMPARE(centre(view), QColor(Qt::blue));
        Clock::instance().advance(ImageLoader::fadeMs);
        QVERIFY(!view.isTransitioning());

        // No picture: the placeholder comes only then.
        ImageLoader::setImageWithURL2(&view, m_base + "missing.png", solid(Qt::gray));
        QCOMPARE(centre(view), QColor(Qt::blue));
        QTRY_COMPARE(centre(view), QColor(Qt::gray));
        Clock::instance().setManual(false);
    }

    // Where "asked" is true the name is joined to the server's address and one request is
    // expected. The other rows are used as they stand and must be turned down before any request
    // goes out.
    void pagesErrorsAndOtherAddressesLeaveNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("asked");
        QTest::newRow("html page") << "page.png" << true;
        QTest::newRow("404") << "missing.png" << true;
        QTest::newRow("file") << "file:///etc/hostname" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png" << false;
        QTest::newRow("empty") << "" << false;
    }
    void pagesErrorsAndOtherAddressesLeaveNothing()
    {
        QFETCH(QString, url);
        QFETCH(bool, asked);
        const QString address = asked ? m_base + url : url;
        // The spy is connected before the request, so a finish signal can't slip by unseen.
        QSignalSpy finished(&ImageLoader::shared(), &ImageLoader::downloadFinished);
        ImageView view;
        view.resize(40, 30);
        ImageLoader::setImage(&view, address, solid(Qt::gray));
        // Rows that are turned down have no download to wait for, so their checks run straight
        // after the call.
        if (asked)
            QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(centre(view), QColor(Qt::gray));
        QVERIFY(!ImageLoader::shared().isOnDisk(address));
        QCOMPARE(ImageLoader::shared().sizeInBytes(), 0);
        QCOMPARE(m_server->count(), asked ? 1 : 0);
    }

    void aPicturePastTheCapLeavesNothing()
    {
        // The cap belongs to the shared loader. It is put back right after the finish signal and
        // before the checks, because a failing QCOMPARE leaves the function at once and would
        // otherwise leave 1000 bytes in force for later tests.
        const qint64 cap = ImageLoader::shared().maxBytes();
        ImageLoader::shared().setMaxBytes(1000);
        QSignalSpy finished(&ImageLoader::shared(), &ImageLoader::downloadFinished);
        ImageView view;
        view.resize(40, 30);
        ImageLoader::setImage(&view, m_base + "big.png", solid(Qt::gray));
        QTRY_COMPARE(finished.size(), 1);
        ImageLoader::shared().setMaxBytes(cap);
        // The second signal argument is the success flag: a picture past the cap ends as a failed
        // download, not as a shortened one.
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(centre(view), QColor(Qt::gray));
        QVERIFY(!ImageLoader::shared().isOnDisk(m_base + "big.png"));
        QCOMPARE(ImageLoader::shared().pendingDownloads(), 0);
    }

    void aStalledDownloadTimesOut()
    {
        // Set before the request so that this download runs under the short limit and the test
        // need not sit out the usual 15000 ms.
        ImageLoader::shared().setTimeoutMs(300);
        QSignalSpy finished(&ImageLoader::shared(), &ImageLoader::downloadFinished);
        ImageView view;
        ImageLoader::setImageWithURL2(&view, m_base + "stall.png", solid(Qt::gray));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, testsupport::kWorkWaitMs);
        QCOMPARE(finished.first().at(1).toBool(), false);
        // The view had no picture of its own, so after the failure the placeholder is what
        // remains.
        QCOMPARE(centre(view), QColor(Qt::gray));
        ImageLoader::shared().setTimeoutMs(15000);
    }

    // Two requests for one view, the slow one first. Red comes in while yellow is still 300 ms
    // away, and the late yellow must not replace it.
    void aReusedViewTakesOnlyItsLastAddress()
    {
        ImageView view;
        view.resize(40, 30);
        ImageLoader::setImage(&view, m_base + "slow.png");
        ImageLoader::setImage(&view, m_base + "red.png");
        QTRY_COMPARE(centre(view), QColor(Qt::red));
        // Waits until both requests have reached the server, so the late answer is a real one and
        // not a request that was dropped unsent.
        QTRY_COMPARE(m_server->count(), 2);
        // Gives the yellow reply time to come in; checking for red only before that would prove
        // nothing.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(centre(view), QColor(Qt::red));
        // A view deleted while its picture loads is simply forgotten.
        auto *gone = new ImageView;
        ImageLoader::setImage(gone, m_base + "slow.png");
        delete gone;
        QVERIFY(testsupport::waitForIdleQueue());
    }

    // The guest header after a sign-out, a fresh crop: a picture the screen sets itself is
    // never replaced by a download asked for earlier.
    void aPictureSetDirectlyWinsOverALateDownload_data()
    {
        QTest::addColumn<bool>("fading");
        QTest::newRow("plain") << false;
        QTest::newRow("fading") << true;
    }
    void aPictureSetDirectlyWinsOverALateDownload()
    {
        QFETCH(bool, fading);
        ImageView view;
        view.resize(40, 30);
        const QString url = m_base + "held.png";
        if (fading)
            ImageLoader::setImageWithURL2(&view, url, solid(Qt::gray));
        else
            ImageLoader::setImage(&view, url, solid(Qt::gray));
        // The request must be at the server before the view gets its own picture, otherwise the
        // picture would not be set during a download.
        QVERIFY(m_server->waitForCount(1));
        view.setImage(solid(Qt::magenta));
        // A second view waits on the same download: once it shows the picture, the first
        // view's answer has come too.
        ImageView witness;
        witness.resize(40, 30);
        ImageLoader::setImage(&witness, url);
        m_server->release();
        QTRY_COMPARE(centre(witness), QColor(Qt::cyan));
        QCOMPARE(centre(view), QColor(Qt::magenta));
        // The fading row could also go wrong by starting a dissolve, which the centre pixel alone
        // need not show.
        QVERIFY(!view.isTransitioning());

        // Asked again, the loader sets the picture as before.
        ImageLoader::setImage(&view, url);
        QCOMPARE(centre(view), QColor(Qt::cyan));
    }

    // A view of 100 x 50 gets a picture of 200 x 100 pixels, two per point, and not the full 2000
    // x 1000. The picture still reports 2000 x 1000 as its device-independent size, so its pixel
    // ratio is 200 / 2000 = 0.1 and layout by natural size is unaffected.
    void picturesAreDecodedAtTheirShownSize()
    {
        ImageView view;
        view.resize(100, 50);
        ImageLoader::setImage(&view, m_base + "big.png");
        QTRY_VERIFY(!view.image().isNull());
        QCOMPARE(view.image().size(), QSize(200, 100));
        QCOMPARE(view.image().deviceIndependentSize(), QSizeF(2000, 1000));
        Button button;
        button.resize(40, 40);
        ImageLoader::setButtonBackgroundImage(&button, m_base + "blue.png");
        QTRY_VERIFY(!button.backgroundImage().isNull());
    }

    // Passes option maps to the shared cacher and waits for its finish signal after each. One spy
    // serves the whole test, so the expected count grows from 1 to 5 and must be raised when a
    // step is put in between.
    void theCacherStoresAPngAndShowsIt()
    {
        ImageCacher &cacher = ImageCacher::defaultCacher();
        QCOMPARE(&cacher, &ImageCacher::defaultCacher());
        QCOMPARE(cacher.type(), QString("oglFlip"));
        cacher.setCube();
        QCOMPARE(cacher.type(), QString("cube"));
        Button button;
        button.resize(40, 40);
        ImageView view;
        view.resize(40, 30);
        QSignalSpy finished(&cacher, &ImageCacher::finished);
        cacher.cacheImage({{"url", QUrl(m_base + "red.png")},
                           {"uibtton", QVariant::fromValue<QObject *>(&button)},
                           {"imageView", QVariant::fromValue<QObject *>(&view)},
                           {"type", true}});
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished.first().at(1).toBool());
        // The button shows plain red although "type" is true, so the grey option has no effect on
        // a button here.
        QCOMPARE(button.image().pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(button.property("transtionKey").toString(), QString("cube"));
        QVERIFY(view.image().isNull()); // only the button takes it
        const QString file = ImageCacher::cacheFileFor(m_base + "red.png");
        QVERIFY(QFileInfo(file).fileName().startsWith("cachedImage-"));
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // Checks the signature bytes that open a PNG file, so the stored file must really be PNG
        // data.
        QVERIFY(stored.readAll().startsWith("\x89PNG"));

        // Grey in an image view; framed wins over grey; empty switches are off.
        cacher.cacheImage({{"url", m_base + "red.png"},
                           {"imageView", QVariant::fromValue<QObject *>(&view)},
                           {"type", true},
                           {"propic", ""}});
        QTRY_COMPARE(finished.size(), 2);
        // Pure red turns into 0.299 x 255 = 76.2, cut to 76 in all three channels.
        QCOMPARE(view.image().pixelColor(5, 5), QColor(76, 76, 76));
        QCOMPARE(view.contentMode(), ContentMode::ScaleToFill);
        cacher.cacheImage({{"url", m_base + "red.png"},
                           {"imageView", QVariant::fromValue<QObject *>(&view)},
                           {"type", true},
                           {"hecheng", "1"}});
        QTRY_COMPARE(finished.size(), 3);
        QCOMPARE(view.contentMode(), ContentMode::ScaleAspectFit);
        QVERIFY(view.image().size() != QSize(40, 30));

        // The "imageView" option also accepts a plain View. It has no image of its own, so the
        // result is read from its contents, where "mohu1" turns the red picture black.
        View plain;
        plain.resize(60, 60);
        cacher.cacheImage({{"url", m_base + "red.png"},
                           {"imageView", QVariant::fromValue<QObject *>(&plain)},
                           {"mohu1", "1"}});
        QTRY_COMPARE(finished.size(), 4);
        QCOMPARE(plain.contents().pixelColor(5, 5), QColor(Qt::black));
        QCOMPARE(plain.contentsMode(), ContentMode::ScaleToFill);

        // A page is neither shown nor stored.
        cacher.cacheImage(
            {{"url", m_base + "page.png"}, {"uibtton", QVariant::fromValue<QObject *>(&button)}});
        QTRY_COMPARE(finished.size(), 5);
        QVERIFY(!finished.last().at(1).toBool());
        QVERIFY(!QFile::exists(ImageCacher::cacheFileFor(m_base + "page.png")));
        // The cacher is shared, so the cube type chosen above would otherwise carry over into
        // later tests.
        cacher.setFlip();
    }

    // The "NO" row is the telling one: QVariant::toBool() gives true for that text, since it takes
    // just an empty string, "0" and "false" as false. Reading the option with a bare toBool()
    // would therefore turn the picture grey.
    void theCachersGreyOptionIsReadAsABoolean_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<bool>("grey");
        QTest::newRow("YES") << QVariant("YES") << true;
        QTest::newRow("NO") << QVariant("NO") << false;
        QTest::newRow("text 0") << QVariant("0") << false;
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("missing") << QVariant() << false;
    }

    void theCachersGreyOptionIsReadAsABoolean()
    {
        QFETCH(QVariant, type);
        QFETCH(bool, grey);
        ImageCacher &cacher = ImageCacher::defaultCacher();
        ImageView view;
        view.resize(40, 30);
        QSignalSpy finished(&cacher, &ImageCacher::finished);
        QVariantMap options {{"url", m_base + "red.png"},
                             {"imageView", QVariant::fromValue<QObject *>(&view)}};
        // An invalid variant stands for the "missing" row, where the key is left out of the map
        // altogether instead of being passed with an empty value.
        if (type.isValid())
            options.insert("type", type);
        cacher.cacheImage(options);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(view.image().pixelColor(5, 5), grey ? QColor(76, 76, 76) : QColor(Qt::red));
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
