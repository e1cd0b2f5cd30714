/*
 * Starts a demo server on an empty folder, waits until its pictures, clips and voices are made,
 * then fetches what its replies name and checks the first bytes or the decoded image. The feed,
 * its comments, the banners' courses and two activities supply the addresses, gathered in sets so
 * that each is fetched once. The sample video is then read through the plain, range and faulty
 * download paths and compared with the file on disk. Last, a second server on the same folder must
 * become ready without rewriting a clip. The steps share one server and folder, so their order
 * matters.
 */
#include "DemoHome.h"
#include "DemoServerFixture.h"
#include "WallTime.h"

using namespace demoservertest;

// The pictures, videos and voice clips the demo server makes and serves.
class TestDemoMedia
    : public QObject
    , public DemoServerFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startFresh(); }
    void cleanup() { stop(); }

    void servesTheMediaItNames()
    {
        // A first start on an empty data folder makes its media before it listens, so no
        // reply ever names a file that is not there yet.
        server.reset();
        // Replacing the temporary folder deletes the old one with its contents, so the server that
        // used it is destroyed first.
        data = std::make_unique<QTemporaryDir>();
        server = std::make_unique<demo::DemoServer>(data->path());
        server->setCodePrinter([](const QString &) {});
        // The spy is connected before listening is asked for, so that an early signal is not
        // missed.
        QSignalSpy ready(server.get(), &demo::DemoServer::ready);
        server->listenOnLoopbackWhenReady(0);
        // Port 0 means that the server is not listening yet, since its media are still to be made.
        QCOMPARE(server->port(), quint16(0));
        const QString media = server->content().mediaDir();
        QVERIFY(testsupport::waitWhileItGoesOn(
            [&] { return !ready.isEmpty(); },
            [&] { return testsupport::DemoHome::mediaBytes(media); }));
        QCOMPARE(ready.first().first().toBool(), true);
        QVERIFY(server->port() != 0);
        QVERIFY2(server->content().failures().isEmpty(),
                 qPrintable(server->content().failures().join(", ")));
        // The new server has its own address, so the application's home is set up again before the
        // first call.
        testsupport::useFreshHome(server->baseUrl());

        QSet<QString> pictures;
        QSet<QString> videos;
        QSet<QString> voices;
        // The feed tells its end by a failed page, which is what ends this loop.
        for (int page = 1;; ++page) {
            const Reply feed = getCall(&M::V5Index, QString("user_id=0&page=%1").arg(page));
            if (!feed.success)
                break;
            for (const QVariant &row : feed.result.toList()) {
                const QVariantMap v = row.toMap();
                pictures << v.value("image").toString() << v.value("headportrait").toString();
                videos << v.value("video").toString();
                // A comment page that fails has no "info" list and so adds nothing.
                for (int commentPage = 1; commentPage <= 2; ++commentPage) {
                    const Reply comments = getCall(&M::V5pingX,
                                                   QString("user_id=0&demand_id=%1&page=%2")
                                                       .arg(v.value("demand_id").toString())
                                                       .arg(commentPage));
                    for (const QVariant &c : comments.result.toMap().value("info").toList()) {
                        pictures << c.toMap().value("headportrait").toString();
                        if (!c.toMap().value("voice").toString().isEmpty())
                            voices << c.toMap().value("voice").toString();
                    }
                }
            }
        }
        // The course and activity pictures are there as well.
        for (const QVariant &row : getCall(&M::V3getBanner, "").result.toList()) {
            const QString id = row.toMap().value("demand_id").toString();
            pictures << getCall(&M::V3getPre, QString("user_id=0&demand_id=%1").arg(id))
                            .result.toMap()
                            .value("image")
                            .toString();
        }
        for (const QString &id : {QString(), QStringLiteral("2")}) {
            const QVariantMap activity
                = getCall(&M::V3ActiveList, QString("user_id=&activity_id=%1").arg(id))
                      .result.toMap();
            pictures << activity.value("image").toString()
                     << activity.value("describe_image").toString();
        }
        // The set holds different addresses, so equality means that the feed uses as many
        // different clips as the catalogue counts.
        QCOMPARE(videos.size(),
                 demo::DemoCatalog::landscapeClips + demo::DemoCatalog::portraitClips);
        QVERIFY(!voices.isEmpty());
        for (const QString &url : std::as_const(pictures))
            QVERIFY2(!QImage::fromData(fetch(url)).isNull(), qPrintable(url));
        // An MP4 file begins with a four-byte box size, then the box type "ftyp" at bytes 4 to 7.
        for (const QString &url : std::as_const(videos))
            QVERIFY2(fetch(url).mid(4, 4) == "ftyp", qPrintable(url));
        for (const QString &url : std::as_const(voices))
            QVERIFY2(fetch(url).startsWith("#!AMR\n"), qPrintable(url));
        // Nothing outside the media folder is served.
        QVERIFY(fetch(server->baseUrl() + "media/..%2Fdemo.db").isEmpty());

        // The downloads' sample: a few megabytes, with ranges, and the same file served by
        // a server that ignores Range, stops half way or drops the connection half way.
        QFile sampleFile(server->content().mediaDir() + "/sample.mp4");
        QVERIFY(sampleFile.open(QIODevice::ReadOnly));
        const QByteArray sample = sampleFile.readAll();
        QVERIFY2(sample.size() > 2 * 1024 * 1024, QByteArray::number(sample.size()));
        const qint64 half = sample.size() / 2;
        const QString base = server->baseUrl();
        const Part whole = fetchPart(base + "media/sample.mp4", {});
        QCOMPARE(whole.status, 200);
        QVERIFY(whole.body == sample);
        // An open range runs to the last byte: for a sample of 3000000 bytes it gives 2999000
        // bytes and "bytes 1000-2999999/3000000".
        const Part rest = fetchPart(base + "media/sample.mp4", "bytes=1000-");
        QCOMPARE(rest.status, 206);
        QVERIFY(rest.body == sample.mid(1000));
        QCOMPARE(rest.contentRange,
                 "bytes 1000-" + QByteArray::number(sample.size() - 1) + '/'
                     + QByteArray::number(sample.size()));
        // Offsets end at size - 1, so a range that begins at size holds no byte and gets 416.
        const Part past = fetchPart(base + "media/sample.mp4",
                                    "bytes=" + QByteArray::number(sample.size()) + '-');
        QCOMPARE(past.status, 416);
        const Part noRange = fetchPart(base + "download/norange/sample.mp4", "bytes=1000-");
        QCOMPARE(noRange.status, 200);
        QVERIFY(noRange.body == sample);
        // The cut comes after half the file's size counted from the range's start, so the body is
        // bytes 10 to 10 + half - 1 and the transfer ends as failed.
        const Part cut = fetchPart(base + "download/cut/sample.mp4", "bytes=10-");
        QCOMPARE(cut.status, 206);
        QVERIFY(cut.failed);
        QVERIFY(cut.body == sample.mid(10, half));
        // A stalled reply does not end by itself, so fetchPart() is told how many bytes to expect.
        const Part stalled = fetchPart(base + "download/stall/sample.mp4", {}, half);
        QCOMPARE(stalled.status, 200);
        QVERIFY(!stalled.failed);
        QVERIFY(stalled.body == sample.left(half));
        QCOMPARE(fetchPart(base + "download/other/sample.mp4", {}).status, 404);
        // The test download of the live tab and the detail screen is the sample too.
        const Part test = fetchPart(base + "media/test.mp4", "bytes=1000-");
        QCOMPARE(test.status, 206);
        QVERIFY(test.body == sample.mid(1000));

        // The media are kept: a later start on the same folder listens without making them.
        const QString clip = server->content().mediaDir() + "/video-1.mp4";
        const QDateTime made = QFileInfo(clip).lastModified();
        server.reset();
        server = std::make_unique<demo::DemoServer>(data->path());
        server->setCodePrinter([](const QString &) {});
        QSignalSpy again(server.get(), &demo::DemoServer::ready);
        server->listenOnLoopbackWhenReady(0);
        // wait() counts a signal emitted while it waits, so ready must come from the event loop
        // and not from inside the call above.
        QVERIFY(again.wait(testsupport::kWorkWaitMs));
        QCOMPARE(again.first().first().toBool(), true);
        QCOMPARE(QFileInfo(clip).lastModified(), made);
    }
};

QTEST_GUILESS_MAIN(TestDemoMedia)
#include "tst_demomedia.moc"
