#include "LoopbackServer.h"
#include "TestClips.h"
#include "TestHome.h"
#include "ThreadDrain.h"
#include "WallTime.h"
#include "platform/core/Clock.h"

#include "platform/media/ApplicationVolume.h"
#include "platform/media/ThumbnailGenerator.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/media/VideoThreads.h"
#include "platform/media/qt/VideoBackendQt.h"
#include "platform/media/qt/VideoFrameConverter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Threads that keep every core busy while they live, as other programs do on a loaded machine.
class BusyLoops
{
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) { }
            });
    }
    ~BusyLoops()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop {false};
    std::vector<std::thread> m_threads;
};

// Hooks that play a starved machine: each conversion takes `convertMs` longer, and the
// hand-over of pictures `lateFirst` to `lateFirst + lateCount - 1` of each pipeline keeps the
// sink waiting `lateMs` longer.
VideoPipelineWorker::Hooks starved(int convertMs, int lateMs = 0, int lateFirst = 0,
                                   int lateCount = 0)
{
    VideoPipelineWorker::Hooks hooks;
    if (convertMs > 0)
        hooks.conversion = [convertMs] {
            QThread::msleep(convertMs);
        };
    if (lateMs > 0)
        hooks.handOver = [=](int number) {
            if (number >= lateFirst && number < lateFirst + lateCount)
                QThread::msleep(lateMs);
        };
    return hooks;
}

// What one play of a clip showed, from its start until it ended, failed or ran out of time.
struct Play
{
    int pictures = 0;
    qint64 lastPictureMs = -1;
    qint64 clockMs = 0;
    qint64 worstLagMs = 0;
    // The longest stretch of the video between two pictures shown one after the other.
    qint64 longestSkipMs = 0;
    // The same within the first pictures after each breakage of the stream: a busy machine
    // drops late pictures anywhere, but a stream started anew shows its first ones.
    qint64 restartSkipMs = 0;
    bool ended = false;
    bool failed = false;
    VideoBackend::Status status = VideoBackend::Status::Unknown;
    // How often the backend said it had stopped playing.
    int stops = 0;
    bool playingAtTheEnd = false;

    QString describe() const
    {
        return QString("%1 pictures, the last at %2 ms, the clock at %3 ms, %4 ms behind at "
                       "worst, %5 ms skipped at most, %6%7%8")
            .arg(pictures)
            .arg(lastPictureMs)
            .arg(clockMs)
            .arg(worstLagMs)
            .arg(QString("%1 (%2 after a breakage)").arg(longestSkipMs).arg(restartSkipMs))
            .arg(ended ? "ended" : "not ended")
            .arg(failed ? ", failed" : "")
            .arg(stops == 1 ? QString() : QString(", stopped %1 times").arg(stops));
    }
};

Play playToTheEnd(const QString &clip, int timeoutMs, const VideoPipelineWorker::Hooks &hooks)
{
    Play p;
    auto errors = std::make_shared<std::atomic<int>>(0);
    VideoPipelineWorker::Hooks counted = hooks;
    counted.streamError = [errors, next = hooks.streamError] {
        ++*errors;
        if (next)
            next();
    };
    VideoBackendQt backend(nullptr, counted);
    QObject context;
    int errorsSeen = 0;
    int afterError = 0;
    QObject::connect(&backend, &VideoBackend::frameChanged, &context, [&] {
        ++p.pictures;
        const qint64 ms = backend.currentFrameTime().toMSecs();
        if (errors->load() > errorsSeen) {
            errorsSeen = errors->load();
            afterError = 3;
        }
        if (p.lastPictureMs >= 0) {
            p.longestSkipMs = qMax(p.longestSkipMs, ms - p.lastPictureMs);
            if (afterError > 0)
                p.restartSkipMs = qMax(p.restartSkipMs, ms - p.lastPictureMs);
        }
        afterError = qMax(0, afterError - 1);
        p.lastPictureMs = ms;
    });
    QObject::connect(&backend, &VideoBackend::didPlayToEndTime, &context, [&] { p.ended = true; });
    QObject::connect(&backend, &VideoBackend::failed, &context, [&] { p.failed = true; });
    QObject::connect(&backend, &VideoBackend::rateChanged, &context, [&] {
        if (!backend.isPlaying())
            ++p.stops;
    });
    backend.setFrameSizeHint(QSize(480, 270));
    backend.setSource(QUrl::fromLocalFile(clip));
    backend.play();
    QDeadlineTimer deadline(timeoutMs);
    while (!p.ended && !p.failed && !deadline.hasExpired()) {
        QTest::qWait(20);
        if (p.pictures > 0 && !p.ended && !p.failed)
            p.worstLagMs = qMax(p.worstLagMs, backend.currentTime().toMSecs() - p.lastPictureMs);
    }
    p.clockMs = backend.currentTime().toMSecs();
    p.status = backend.status();
    p.playingAtTheEnd = backend.isPlaying();
    return p;
}

} // namespace

// The media layer on its own: the Qt Multimedia backend with real clips, the thumbnail
// generator, and the rules every backend shares.
class TestVideoMedia : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        testclips::refuseSoundServer();
        TESTCLIPS_LOAD_BACKEND();
    }
    // The application's clock stands still: the data-wait limit never ends a play here, so a
    // failure seen comes from the pipeline itself, whenever a busy machine lets it come.
    void init()
    {
        testsupport::useFreshHome();
        Clock::instance().setManual(true);
    }
    void cleanup()
    {
        Clock::instance().setManual(false);
        ApplicationVolume::share().setVolume(1.0f);
    }

    void fittedSizeKeepsTheShape_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("width only") << QSize(1280, 720) << QSize(200, 0) << QSize(200, 113);
        QTest::newRow("height only") << QSize(1280, 720) << QSize(0, 90) << QSize(160, 90);
        QTest::newRow("both, width binds")
            << QSize(1280, 720) << QSize(200, 200) << QSize(200, 113);
        QTest::newRow("both, height binds")
            << QSize(720, 1280) << QSize(200, 200) << QSize(113, 200);
        QTest::newRow("never enlarged") << QSize(160, 120) << QSize(200, 0) << QSize(160, 120);
        QTest::newRow("no limit") << QSize(1280, 720) << QSize(0, 0) << QSize(1280, 720);
    }
    void fittedSizeKeepsTheShape()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, maximum);
        QFETCH(QSize, expected);
        QCOMPARE(ThumbnailGenerator::fittedSize(source, maximum), expected);
    }

    void framesAreConvertedAtTheSizeTheyAreShown_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QSize>("expected");
        const int i420 = int(QVideoFrameFormat::Format_YUV420P);
        const int nv12 = int(QVideoFrameFormat::Format_NV12);
        QTest::newRow("I420 shrunk") << i420 << QSize(160, 160) << QSize(160, 90);
        QTest::newRow("I420 kept") << i420 << QSize() << QSize(320, 180);
        QTest::newRow("I420 never enlarged") << i420 << QSize(1280, 720) << QSize(320, 180);
        QTest::newRow("NV12 shrunk") << nv12 << QSize(100, 100) << QSize(100, 56);
    }
    void framesAreConvertedAtTheSizeTheyAreShown()
    {
        QFETCH(int, format);
        QFETCH(QSize, maximum);
        QFETCH(QSize, expected);
        const auto pf = QVideoFrameFormat::PixelFormat(format);
        // Left half pure red, right half pure blue, in studio-range BT.601.
        QVideoFrame frame(QVideoFrameFormat(QSize(320, 180), pf));
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x)
                frame.bits(0)[y * frame.bytesPerLine(0) + x] = x < 160 ? 81 : 41;
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 160; ++x) {
                const uchar u = x < 80 ? 90 : 240;
                const uchar v = x < 80 ? 240 : 110;
                if (pf == QVideoFrameFormat::Format_NV12) {
                    frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x] = u;
                    frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x + 1] = v;
                } else {
                    frame.bits(1)[y * frame.bytesPerLine(1) + x] = u;
                    frame.bits(2)[y * frame.bytesPerLine(2) + x] = v;
                }
            }
        }
        frame.unmap();
        const QImage image = VideoFrameConverter::toImage(frame, maximum);
        QCOMPARE(image.size(), expected);
        auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6
                && qAbs(a.blue() - b.blue()) <= 6;
        };
        const QColor left = image.pixelColor(2, image.height() / 2);
        const QColor right = image.pixelColor(image.width() - 3, image.height() / 2);
        QVERIFY2(near(left, QColor(255, 0, 0)), qPrintable(left.name()));
        QVERIFY2(near(right, QColor(0, 0, 255)), qPrintable(right.name()));
    }

    void heardVolumeIsPlayerVolumeTimesApplicationVolume()
    {
        VideoBackendFake fake;
        fake.setVolume(0.5f);
        QCOMPARE(fake.heardVolume(), 0.5f);
        ApplicationVolume::share().setVolume(0.5f);
        QCOMPARE(fake.heardVolume(), 0.25f);
        fake.setVolume(2.0f);
        QCOMPARE(fake.volume(), 1.0f);
        QCOMPARE(fake.heardVolume(), 0.5f);
        ApplicationVolume::share().setVolume(-1.0f);
        QCOMPARE(ApplicationVolume::share().volume(), 0.0f);
        QCOMPARE(fake.heardVolume(), 0.0f);
    }

    void qtBackendPlaysPausesSeeksAndEnds()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        const QString clip = testclips::makeClip(3, 320, 240, 25);
        QVERIFY(!clip.isEmpty());

        VideoBackendQt backend;
        QSignalSpy frames(&backend, &VideoBackend::frameChanged);
        QSignalSpy ended(&backend, &VideoBackend::didPlayToEndTime);
        QSignalSpy rate(&backend, &VideoBackend::rateChanged);
        backend.setFrameSizeHint(QSize(160, 120));
        backend.setSource(QUrl::fromLocalFile(clip));
        backend.play();
        QVERIFY(backend.isPlaying());
        QCOMPARE(backend.rate(), 1.0f);
        QTRY_COMPARE_WITH_TIMEOUT(backend.status(), VideoBackend::Status::ReadyToPlay, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5, 60000);
        QCOMPARE(backend.naturalSize(), QSize(320, 240));
        // Pictures reach the GUI thread already scaled to the size they are shown at.
        QCOMPARE(backend.currentFrame().size(), QSize(160, 120));
        QVERIFY(qAbs(backend.duration().seconds() - 3.0) < 0.2);
        QTRY_VERIFY_WITH_TIMEOUT(backend.currentTime().seconds() > 0.2, 60000);

        backend.pause();
        QVERIFY(!backend.isPlaying());
        QCOMPARE(backend.rate(), 0.0f);
        // Qt keeps its rate setting at 1 while paused; the state must win over a late report,
        // which has arrived once the pipeline's thread has run the pause.
        testsupport::drainThread(backend.pipelineThread());
        QVERIFY(!backend.isPlaying());

        bool done = false;
        backend.seekToTime(VideoTime(1500, 1000), [&](bool) { done = true; });
        QCOMPARE(backend.currentTime().toMSecs(), 1500);
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        QVERIFY(qAbs(backend.currentTime().toMSecs() - 1500) < 100);

        backend.play();
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1, 60000);
        QVERIFY(!backend.isPlaying());

        // Back to the start after the end, paused, as the overlay does.
        done = false;
        backend.seekToTime(VideoTime::zero(), [&](bool) { done = true; });
        backend.pause();
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        testsupport::drainThread(backend.pipelineThread());
        QVERIFY(!backend.isPlaying());
        QVERIFY(backend.currentTime().toMSecs() < 100);
        QVERIFY(backend.framesProduced() > 0);
    }

    // Several plays in a row, each of which must show its pictures to the end, never far
    // behind the clock: with a conversion slower than the sink's hand-over wait, with one
    // picture of each play handed over too late for the sink (as a thread starved for a
    // moment does), and on a machine whose every core is busy, all without sound.
    void picturesKeepPaceWithTheClock_data()
    {
        QTest::addColumn<int>("convertMs");
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("busyLoops");
        QTest::addColumn<int>("plays");
        // A play that starts its stream anew goes on from the picture it showed last, not
        // from where its clock had run to: the most its first pictures after it may skip.
        QTest::addColumn<int>("maxSkipMs");
        QTest::newRow("slow conversion") << 400 << 0 << 0 << 3 << 3000;
        QTest::newRow("one late hand-over a play") << 0 << 400 << 0 << 4 << 500;
        QTest::newRow("busy machine") << 0 << 0 << QThread::idealThreadCount() << 6 << 3000;
    }
    void picturesKeepPaceWithTheClock()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        QFETCH(int, convertMs);
        QFETCH(int, lateMs);
        QFETCH(int, busyLoops);
        QFETCH(int, plays);
        QFETCH(int, maxSkipMs);
        const QString clip = testclips::makeClip(5, 480, 270, 25);
        QVERIFY(!clip.isEmpty());
        const VideoPipelineWorker::Hooks hooks = starved(convertMs, lateMs, 8, 1);
        BusyLoops busy(busyLoops);
        for (int play = 1; play <= plays; ++play) {
            const Play p = playToTheEnd(clip, 30000, hooks);
            const QString state = QString("play %1: %2").arg(play).arg(p.describe());
            qInfo().noquote() << state;
            // A stream that stopped never ends, while its clock runs on.
            QVERIFY2(p.ended, qPrintable(state));
            QVERIFY2(!p.failed, qPrintable(state));
            // The pictures reach the last moments of the clip.
            QVERIFY2(p.lastPictureMs >= 4000, qPrintable(state));
            // A loaded machine drops pictures to keep up, but never shows one far behind.
            QVERIFY2(p.worstLagMs <= 3000, qPrintable(state));
            QVERIFY2(p.longestSkipMs <= 3000, qPrintable(state));
            QVERIFY2(p.restartSkipMs <= maxSkipMs, qPrintable(state));
            // Getting over a broken stream is the player's own affair: it plays throughout and
            // stops once, at the end.
            QCOMPARE(p.stops, 1);
        }
    }

    // A stream that breaks again each time it is started anew is given up and reported as a
    // source that cannot be played, as one that never loaded; its clock does not run on.
    void aStreamThatKeepsBreakingIsReportedAsFailed()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        const QString clip = testclips::makeClip(5, 480, 270, 25);
        QVERIFY(!clip.isEmpty());
        const VideoPipelineWorker::Hooks hooks = starved(0, 400, 8, 1000000);
        for (int play = 1; play <= 2; ++play) {
            const Play p = playToTheEnd(clip, 30000, hooks);
            const QString state = QString("play %1: %2").arg(play).arg(p.describe());
            qInfo().noquote() << state;
            QVERIFY2(p.failed, qPrintable(state));
            QCOMPARE(p.status, VideoBackend::Status::Failed);
            QVERIFY2(!p.ended, qPrintable(state));
            // It no longer plays: its clock stops with the picture.
            QVERIFY2(!p.playingAtTheEnd, qPrintable(state));
        }
    }

    // The user seeks while the stream is breaking, before the player has started it anew:
    // the new start goes on from where the user asked, not from the picture shown before.
    void aSeekDuringABreakageIsKept()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        const QString clip = testclips::makeClip(5, 480, 270, 25);
        QVERIFY(!clip.isEmpty());
        // The hand-over of picture 8 waits for the seek to be asked, then outlasts the sink's
        // wait, which breaks the stream.
        std::atomic<bool> held {false};
        std::atomic<bool> asked {false};
        VideoPipelineWorker::Hooks hooks;
        hooks.handOver = [&](int number) {
            if (number != 8)
                return;
            held = true;
            QDeadlineTimer deadline(10000);
            while (!asked && !deadline.hasExpired())
                QThread::msleep(5);
            QThread::msleep(400);
        };
        VideoBackendQt backend(nullptr, hooks);
        QSignalSpy ended(&backend, &VideoBackend::didPlayToEndTime);
        QSignalSpy failed(&backend, &VideoBackend::failed);
        QList<qint64> afterSeek;
        connect(&backend, &VideoBackend::frameChanged, this, [&] {
            if (asked)
                afterSeek << backend.currentFrameTime().toMSecs();
        });
        backend.setFrameSizeHint(QSize(240, 135));
        backend.setSource(QUrl::fromLocalFile(clip));
        backend.play();
        QTRY_VERIFY_WITH_TIMEOUT(held, 60000);
        backend.seekToTime(VideoTime(3000, 1000));
        asked = true;
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
        QCOMPARE(failed.count(), 0);
        QStringList times;
        for (qint64 ms : std::as_const(afterSeek))
            times << QString::number(ms);
        const QString seen = QString("pictures after the seek at %1").arg(times.join(' '));
        // Nothing of what the seek skipped is shown; the play goes on to the end from there.
        const bool skippedShown = std::any_of(afterSeek.cbegin(), afterSeek.cend(),
                                              [](qint64 ms) { return ms >= 1000 && ms < 2900; });
        QVERIFY2(!skippedShown, qPrintable(seen));
        QVERIFY2(!afterSeek.isEmpty() && afterSeek.last() >= 4800, qPrintable(seen));
    }

    // A source that cannot be loaded is reported once as failed, before it was ever ready.
    void qtBackendReportsASourceItCannotLoad_data()
    {
        QTest::addColumn<bool>("overHttp");
        QTest::newRow("a file that is no video") << false;
        QTest::newRow("an address the server does not have") << true;
    }
    void qtBackendReportsASourceItCannotLoad()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        QFETCH(bool, overHttp);
        testsupport::LoopbackServer server;
        server.setDefaultReply(testsupport::LoopbackServer::html("<h1>Not Found</h1>", 404));
        QUrl source = QUrl(server.baseUrl() + "videos/missing.mp4");
        if (!overHttp) {
            const QString path = QDir(testsupport::useFreshHome()).filePath("not-a-video.mp4");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
            f.close();
            source = QUrl::fromLocalFile(path);
        }
        VideoBackendQt backend;
        QSignalSpy failed(&backend, &VideoBackend::failed);
        QSignalSpy ended(&backend, &VideoBackend::didPlayToEndTime);
        bool everReady = false;
        connect(&backend, &VideoBackend::statusChanged, this,
                [&] { everReady |= backend.status() == VideoBackend::Status::ReadyToPlay; });
        backend.setSource(source);
        backend.play();
        QTRY_COMPARE_WITH_TIMEOUT(backend.status(), VideoBackend::Status::Failed, 60000);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!everReady);
        QCOMPARE(ended.count(), 0);
        if (overHttp)
            QVERIFY(!server.requestsTo("videos/missing.mp4").isEmpty());
    }

    // A stream played to its end is put back to its start, paused, as the overlay does, and
    // played again. While its server still answers it plays to the end once more; when the
    // server went away meanwhile, the rewind cannot read the start, and the play is reported
    // failed, as a load that failed, instead of ending at once on the last picture again.
    void aReplayWhoseServerWentAwayIsReportedAsFailed_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("still serving") << "serving";
        QTest::newRow("gone") << "gone";
        QTest::newRow("dropping every connection") << "dropping";
    }
    void aReplayWhoseServerWentAwayIsReportedAsFailed()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        QFETCH(QString, server);
        const QString clip = testclips::makeClip(2, 320, 240, 25);
        QVERIFY(!clip.isEmpty());
        auto http = std::make_unique<testsupport::LoopbackServer>();
        http->setReply("videos/clip.mp4", testsupport::LoopbackServer::fileReply(clip));

        VideoBackendQt backend;
        QSignalSpy ended(&backend, &VideoBackend::didPlayToEndTime);
        QSignalSpy failed(&backend, &VideoBackend::failed);
        QSignalSpy frames(&backend, &VideoBackend::frameChanged);
        backend.setFrameSizeHint(QSize(160, 120));
        backend.setSource(QUrl(http->baseUrl() + "videos/clip.mp4"));
        backend.play();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
        QVERIFY(frames.count() > 0);

        if (server == "gone") {
            http.reset();
        } else if (server == "dropping") {
            testsupport::LoopbackServer::Reply drop;
            drop.close = true;
            http->setReply("videos/clip.mp4", drop);
        }
        bool rewound = false;
        backend.seekToTime(VideoTime::zero(), [&](bool) { rewound = true; });
        backend.pause();
        QTRY_VERIFY_WITH_TIMEOUT(rewound, 60000);
        frames.clear();
        backend.play();

        if (server == "serving") {
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 60000);
            QVERIFY(frames.count() > 5);
            QCOMPARE(failed.count(), 0);
            QCOMPARE(backend.status(), VideoBackend::Status::ReadyToPlay);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(backend.status(), VideoBackend::Status::Failed, 60000);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(ended.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!backend.isPlaying(), 60000);
    }

    // A play whose stream cannot be read since its server went away fails; a play after
    // that loads the source anew, the last picture shown meanwhile. Once the server is back
    // it goes on from where the play was, sees new pictures and ends as any play does; while
    // the server stays away it fails again, and says so again.
    void aPlayAfterAFailureLoadsAgain_data()
    {
        QTest::addColumn<bool>("serverBack");
        QTest::newRow("server back") << true;
        QTest::newRow("server still away") << false;
    }
    void aPlayAfterAFailureLoadsAgain()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        QFETCH(bool, serverBack);
        const QString clip = testclips::makeClip(3, 320, 240, 25);
        QVERIFY(!clip.isEmpty());
        auto http = std::make_unique<testsupport::LoopbackServer>();
        const quint16 port = http->port();
        http->setReply("videos/clip.mp4", testsupport::LoopbackServer::fileReply(clip));

        VideoBackendQt backend;
        QSignalSpy ended(&backend, &VideoBackend::didPlayToEndTime);
        QSignalSpy failed(&backend, &VideoBackend::failed);
        QList<qint64> pictures;
        connect(&backend, &VideoBackend::frameChanged, this,
                [&] { pictures << backend.currentFrameTime().toMSecs(); });
        backend.setFrameSizeHint(QSize(160, 120));
        backend.setSource(QUrl(http->baseUrl() + "videos/clip.mp4"));
        backend.play();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);

        // Away while paused at a second in: the play after it cannot read on.
        http.reset();
        bool moved = false;
        backend.seekToTime(VideoTime(1000, 1000), [&](bool) { moved = true; });
        backend.pause();
        QTRY_VERIFY_WITH_TIMEOUT(moved, 60000);
        backend.play();
        QTRY_COMPARE_WITH_TIMEOUT(backend.status(), VideoBackend::Status::Failed, 60000);
        QCOMPARE(failed.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!backend.isPlaying(), 60000);

        if (serverBack) {
            http = std::make_unique<testsupport::LoopbackServer>(port);
            QCOMPARE(http->port(), port);
            http->setReply("videos/clip.mp4", testsupport::LoopbackServer::fileReply(clip));
        }
        pictures.clear();
        backend.play();
        QCOMPARE(backend.status(), VideoBackend::Status::Unknown);
        QVERIFY(backend.isPlaying());
        QCOMPARE(backend.currentTime().toMSecs(), 1000);
        if (!serverBack) {
            QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 60000);
            QCOMPARE(backend.status(), VideoBackend::Status::Failed);
            QCOMPARE(ended.count(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!backend.isPlaying(), 60000);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(backend.status(), VideoBackend::Status::ReadyToPlay, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 60000);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!backend.isPlaying());
        const QString seen = QString("pictures at %1").arg([&] {
            QStringList out;
            for (qint64 ms : pictures)
                out << QString::number(ms);
            return out.join(' ');
        }());
        // It went on from a second in, not from the start, and ran to the end.
        QVERIFY2(pictures.size() > 5, qPrintable(seen));
        QVERIFY2(pictures.first() >= 900, qPrintable(seen));
        QVERIFY2(pictures.last() >= 2800, qPrintable(seen));
    }

    void destroyingAConnectingPlayerDoesNotBlock()
    {
        // A server that takes the connection and never answers keeps the pipeline connecting.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        connect(&server, &QTcpServer::newConnection, this,
                [&] { held.append(server.nextPendingConnection()); });
        auto *backend = new VideoBackendQt;
        backend->setSource(QUrl(QString("http://127.0.0.1:%1/clip.mp4").arg(server.serverPort())));
        backend->play();
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 60000);
        QCOMPARE(backend->status(), VideoBackend::Status::Unknown);
        QElapsedTimer t;
        t.start();
        delete backend;
        if (testsupport::wallTimesHold)
            QVERIFY2(t.elapsed() < 100, qPrintable(QString::number(t.elapsed())));
        for (QTcpSocket *s : held)
            s->close();
        QVERIFY(VideoThreads::waitForAll(10000));
    }

    void destroyingAPlayingPlayerDoesNotBlock()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        const QString clip = testclips::makeClip(3, 320, 240, 25);
        auto *backend = new VideoBackendQt;
        QSignalSpy frames(backend, &VideoBackend::frameChanged);
        backend->setSource(QUrl::fromLocalFile(clip));
        backend->play();
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, 60000);
        QElapsedTimer t;
        t.start();
        delete backend;
        if (testsupport::wallTimesHold)
            QVERIFY2(t.elapsed() < 100, qPrintable(QString::number(t.elapsed())));
        QVERIFY(VideoThreads::waitForAll(10000));
    }

    void thumbnailsArriveOnTheGuiThreadAtTheirTimes()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        const QString clip = testclips::makeClip(10, 640, 360, 25, false);
        std::unique_ptr<ThumbnailGenerator> gen(
            ThumbnailGenerator::create(QUrl::fromLocalFile(clip)));
        gen->setMaximumSize(QSize(200, 0));
        QList<ThumbnailGenerator::Answer> answers;
        bool offThread = false;
        const QList<VideoTime> times {{1200, 600}, {3000, 600}, {4500, 600},
                                      {5999, 600}, {6000, 600}, {9000, 600}};
        gen->generateImagesAsynchronously(times, [&](const ThumbnailGenerator::Answer &a) {
            offThread |= QThread::currentThread() != qApp->thread();
            answers.append(a);
        });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), times.size(), 60000);
        QVERIFY(!offThread);
        for (int i = 0; i < answers.size(); ++i) {
            const auto &a = answers[i];
            QVERIFY2(a.succeeded, qPrintable(QString("%1: %2").arg(i).arg(a.error)));
            QCOMPARE(a.requestedTime, times[i]);
            QCOMPARE(a.image.size(), QSize(200, 113));
            // Times past the end give the last frame; decoders may shift frames by a few
            // frames' length when the file's first frame does not start at 0.
            const double expected = qMin(times[i].seconds(), 10.0);
            QVERIFY2(qAbs(a.actualTime.seconds() - expected) <= 0.15,
                     qPrintable(QString::number(a.actualTime.seconds())));
        }
    }

    void thumbnailsOfAFileThatIsNoVideoFailEach()
    {
        const QString path = QDir(testsupport::useFreshHome()).filePath("broken.mp4");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, '\0'));
        f.close();
        std::unique_ptr<ThumbnailGenerator> gen(
            ThumbnailGenerator::create(QUrl::fromLocalFile(path)));
        int failures = 0;
        gen->generateImagesAsynchronously({{1, 1}, {2, 1}, {3, 1}},
                                          [&](const ThumbnailGenerator::Answer &a) {
                                              failures += a.succeeded ? 0 : 1;
                                              QVERIFY(!a.error.isEmpty());
                                          });
        QTRY_COMPARE_WITH_TIMEOUT(failures, 3, 60000);
    }

    void aGeneratorThatIsGoneAnswersNothing()
    {
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        const QString clip = testclips::makeClip(10, 640, 360, 25, false);
        int answers = 0;
        {
            std::unique_ptr<ThumbnailGenerator> gen(
                ThumbnailGenerator::create(QUrl::fromLocalFile(clip)));
            gen->generateImagesAsynchronously(
                {{1, 1}, {2, 1}, {3, 1}}, [&](const ThumbnailGenerator::Answer &) { ++answers; });
        }
        QVERIFY(VideoThreads::waitForAll(15000));
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
    }
};

QTEST_MAIN(TestVideoMedia)
#include "tst_videomedia.moc"
