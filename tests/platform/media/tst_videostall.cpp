#include "LoopbackServer.h"
#include "TestClips.h"
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/media/qt/VideoBackendQt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace platform;
using testsupport::LoopbackServer;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a backend showed: its pictures, and how long after the last picture (or the last play)
// it said it was waiting for data.
struct Watch
{
    explicit Watch(VideoBackendQt &backend)
        : backend(backend)
        , ended(&backend, &VideoBackend::didPlayToEndTime)
        , failed(&backend, &VideoBackend::failed)
    {
        sinceShown.start();
        QObject::connect(&backend, &VideoBackend::frameChanged, &context, [this] {
            pictures << this->backend.currentFrameTime().toMSecs();
            sinceShown.restart();
        });
        QObject::connect(&backend, &VideoBackend::waitingForDataChanged, &context, [this] {
            if (this->backend.isWaitingForData())
                waitGapMs = sinceShown.elapsed();
        });
    }
    // Plays `url`, its pictures made small.
    void start(const QUrl &url)
    {
        backend.setFrameSizeHint(QSize(160, 120));
        backend.setSource(url);
        play();
    }
    void play()
    {
        sinceShown.restart();
        backend.play();
    }
    QString describe() const
    {
        QStringList times;
        for (qint64 ms : pictures)
            times << QString::number(ms);
        return QString("waiting for data %1 ms after the last of the pictures at %2")
            .arg(waitGapMs)
            .arg(times.join(' '));
    }

    VideoBackendQt &backend;
    QSignalSpy ended;
    QSignalSpy failed;
    QObject context;
    QList<qint64> pictures;
    QElapsedTimer sinceShown;
    qint64 waitGapMs = -1;
};

} // namespace

// The Qt Multimedia backend against a server that stalls: it keeps the connection open and
// sends nothing more. A playing video says it waits for data soon after its pictures stop,
// goes on from there when the data comes again, and fails once when it waited too long; one
// play after that loads it anew.
class TestVideoStall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        testclips::refuseSoundServer();
        TESTCLIPS_LOAD_BACKEND();
    }
    void init()
    {
        testsupport::useFreshHome();
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
        Clock::instance().setManual(true);
    }
    void cleanup() { Clock::instance().setManual(false); }

    // The data stops half way through and comes again on the same connection before the limit:
    // the wait shows, then the video goes on from where it stopped, not from where its clock
    // would have run to, and plays to its end. (Going on from there reads the file anew from
    // that point, which the server answers.)
    void aStalledStreamGoesOnWhenItsDataComesAgain()
    {
        const QString clip = testclips::makeStreamingClip(6);
        QVERIFY(!clip.isEmpty());
        const QByteArray bytes = contents(clip);
        LoopbackServer http;
        http.setHandler([&](const wire::WireRequest &) {
            LoopbackServer::Reply reply = LoopbackServer::fileReply(clip);
            if (http.count() == 1) {
                reply = LoopbackServer::raw(bytes, "video/mp4");
                reply.trickle = true;
            }
            return reply;
        });

        VideoBackendQt backend;
        Watch watch(backend);
        watch.start(QUrl(http.baseUrl() + "videos/clip.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(http.tricklingCount(), 1, 60000);
        http.trickle(bytes.left(bytes.size() / 2));

        // A machine busy enough may hold up the first pictures past the watch: that wait ends
        // with them, and the one that counts comes after many.
        QTRY_VERIFY2_WITH_TIMEOUT(backend.isWaitingForData() && watch.pictures.size() > 10,
                                  qPrintable(watch.describe()), 60000);
        QVERIFY2(testclips::waitSaidInTime(watch.waitGapMs), qPrintable(watch.describe()));
        QVERIFY(backend.isPlaying());
        QCOMPARE(backend.status(), VideoBackend::Status::ReadyToPlay);
        const qint64 lastBefore = watch.pictures.last();
        QVERIFY2(lastBefore < 5000, qPrintable(watch.describe()));
        // Short of the limit the wait goes on.
        Clock::instance().advance(VideoBackend::kDataWaitLimitMs - 1000);
        QVERIFY(backend.isWaitingForData());
        QCOMPARE(watch.failed.count(), 0);

        const qsizetype before = watch.pictures.size();
        http.trickle(bytes.mid(bytes.size() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(!backend.isWaitingForData(), 60000);
        QVERIFY(backend.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(watch.ended.count(), 1, 60000);
        // In order and without a skip, to the end: however many a busy machine drops, the
        // pictures of the three seconds after the wait are shown there.
        QVERIFY2(testclips::goesOnFrom(watch.pictures, before), qPrintable(watch.describe()));
        QVERIFY2(watch.pictures.last() >= 5800, qPrintable(watch.describe()));
        // The limit no longer counts once the data came.
        Clock::instance().advance(VideoBackend::kDataWaitLimitMs);
        QCOMPARE(watch.failed.count(), 0);
        QCOMPARE(backend.status(), VideoBackend::Status::ReadyToPlay);
    }

    // Held for data, the video gets some of it, less than the player counts as a full buffer,
    // and then the data stops again (a server that stalls, or a busy machine whose pictures
    // fell behind though their data was there): it plays what came rather than wait for a full
    // buffer that never comes, then says it waits again.
    void aHeldVideoPlaysWhatCameWhenTheDataStopsAgain()
    {
        const QString clip = testclips::makeStreamingClip(8);
        QVERIFY(!clip.isEmpty());
        const QByteArray bytes = contents(clip);
        LoopbackServer http;
        http.setHandler([&](const wire::WireRequest &) {
            LoopbackServer::Reply reply = LoopbackServer::raw(bytes, "video/mp4");
            reply.trickle = true;
            return reply;
        });
        VideoBackendQt backend;
        Watch watch(backend);
        watch.start(QUrl(http.baseUrl() + "videos/clip.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(http.tricklingCount(), 1, 60000);
        const qsizetype eighth = bytes.size() / 8;
        http.trickle(bytes.left(3 * eighth));
        QTRY_VERIFY2_WITH_TIMEOUT(backend.isWaitingForData() && !watch.pictures.isEmpty(),
                                  qPrintable(watch.describe()), 60000);
        const qint64 lastBefore = watch.pictures.last();
        const qsizetype before = watch.pictures.size();

        // About a second more of the clip, then nothing.
        http.trickle(bytes.mid(3 * eighth, eighth));
        QTRY_VERIFY2_WITH_TIMEOUT(!watch.pictures.isEmpty()
                                      && watch.pictures.last() > lastBefore + 500,
                                  qPrintable(watch.describe()), 60000);
        QTRY_VERIFY2_WITH_TIMEOUT(backend.isWaitingForData(), qPrintable(watch.describe()), 60000);
        QVERIFY(backend.isPlaying());
        QVERIFY2(testclips::goesOnFrom(watch.pictures, before), qPrintable(watch.describe()));
        QCOMPARE(watch.failed.count(), 0);
        QCOMPARE(watch.ended.count(), 0);
        QCOMPARE(http.count(), 1);
    }

    // The server cuts the answer part way, and the answer to the player's request for the
    // rest is garbage (a proxy or cache that spoils it): the stream cannot be read on from
    // there, and the player's backend takes that as the clip's end. It is a broken stream,
    // started anew from its last picture: played on if the server then answers whole, told
    // as a failure once if it stays spoiled; never an end before the clip's last second,
    // which would show the video as played whole.
    void aSpoiledRestIsNotTheEnd_data()
    {
        QTest::addColumn<bool>("spoiledOnce");
        QTest::newRow("spoiled once") << true;
        QTest::newRow("spoiled every time") << false;
    }
    void aSpoiledRestIsNotTheEnd()
    {
        QFETCH(bool, spoiledOnce);
        const QString clip = testclips::makeStreamingClip(5);
        QVERIFY(!clip.isEmpty());
        const QByteArray bytes = contents(clip);
        const qsizetype cut = bytes.size() * 2 / 5;
        QByteArray spoiled = bytes.left(cut);
        for (qsizetype i = cut; i < bytes.size(); ++i)
            spoiled.append(char((i * 131 + 7) & 0xff));
        QTemporaryDir dir;
        const QString spoiledPath = dir.filePath("spoiled.mp4");
        {
            QFile f(spoiledPath);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(spoiled) == spoiled.size());
        }
        LoopbackServer http;
        http.setHandler([&](const wire::WireRequest &) {
            if (http.count() == 1) {
                LoopbackServer::Reply reply = LoopbackServer::fileReply(clip);
                reply.cutAfter = cut;
                return reply;
            }
            return LoopbackServer::fileReply(spoiledOnce && http.count() > 2 ? clip : spoiledPath);
        });
        VideoBackendQt backend;
        Watch watch(backend);
        watch.start(QUrl(http.baseUrl() + "videos/clip.mp4"));
        QTRY_VERIFY2_WITH_TIMEOUT(watch.ended.count() > 0 || watch.failed.count() > 0,
                                  qPrintable(watch.describe()), 60000);
        if (spoiledOnce) {
            QCOMPARE(watch.failed.count(), 0);
            QVERIFY2(testclips::goesOnFrom(watch.pictures, 1), qPrintable(watch.describe()));
            QVERIFY2(watch.pictures.last() >= 5000 - VideoBackend::kDataWatchMs,
                     qPrintable(watch.describe()));
        } else {
            QCOMPARE(watch.ended.count(), 0);
            QCOMPARE(backend.status(), VideoBackend::Status::Failed);
            QVERIFY(!backend.isPlaying());
        }
    }

    // A server that sends the clip slower than it plays, from about 10 KB/s on: the pictures
    // fall behind the clock, and the player waits for its data rather than run its clock over
    // a frozen picture to the end. It says it waits, and goes on once enough has come, each
    // time: the pictures go on in order, skip at most about the data watch at a wait, and
    // reach the end. A seek made while it loads goes where it was asked, and stays there.
    void aSourceSlowerThanItsClipWaitsForItsPictures_data()
    {
        QTest::addColumn<int>("bytesPerSecond");
        QTest::addColumn<int>("seekMs");
        // The clip needs about 47 KB a second.
        QTest::newRow("12 KB/s") << 12000 << -1;
        QTest::newRow("35 KB/s") << 35000 << -1;
        QTest::newRow("15 KB/s, a seek while loading") << 15000 << 1500;
    }
    void aSourceSlowerThanItsClipWaitsForItsPictures()
    {
        QFETCH(int, bytesPerSecond);
        QFETCH(int, seekMs);
        const QString clip = testclips::makeStreamingClip(3);
        QVERIFY(!clip.isEmpty());
        LoopbackServer http;
        http.setHandler([&](const wire::WireRequest &) {
            LoopbackServer::Reply reply = LoopbackServer::fileReply(clip);
            reply.bytesPerSecond = bytesPerSecond;
            return reply;
        });

        VideoBackendQt backend;
        Watch watch(backend);
        int waits = 0;
        connect(&backend, &VideoBackend::waitingForDataChanged, this,
                [&] { waits += backend.isWaitingForData(); });
        watch.start(QUrl(http.baseUrl() + "videos/clip.mp4"));
        qsizetype before = 0;
        if (seekMs >= 0) {
            QTRY_COMPARE_WITH_TIMEOUT(backend.status(), VideoBackend::Status::ReadyToPlay, 30000);
            before = watch.pictures.size();
            backend.seekToTime(VideoTime::fromMSecs(seekMs));
        }
        // Where the slider stands, as the page reads it, until the end: never back before the
        // seek.
        qint64 lowest = backend.currentTime().toMSecs();
        QDeadlineTimer deadline(120000);
        while (watch.ended.count() == 0 && watch.failed.count() == 0 && !deadline.hasExpired()) {
            QTest::qWait(10);
            if (watch.ended.count() == 0)
                lowest = std::min(lowest, backend.currentTime().toMSecs());
        }
        QCOMPARE(watch.ended.count(), 1);
        QCOMPARE(watch.failed.count(), 0);
        const QList<qint64> shown = watch.pictures.mid(before);
        QVERIFY2(shown.size() > 10, qPrintable(watch.describe()));
        QVERIFY2(testclips::goesOnFrom(shown, 1), qPrintable(watch.describe()));
        QVERIFY2(shown.last() >= 2800, qPrintable(watch.describe()));
        // Far slower than the clip, its pictures stop for seconds, and it says it waits; a
        // little slower, brief holds may keep it going unseen.
        if (bytesPerSecond < 20000)
            QVERIFY2(waits >= 1, qPrintable(watch.describe()));
        QVERIFY(!backend.isWaitingForData());
        if (seekMs >= 0) {
            // The first pictures of its start may come still, but nothing before the seek.
            for (qint64 ms : shown)
                QVERIFY2(ms <= 200 || ms >= seekMs - 100, qPrintable(watch.describe()));
            QVERIFY2(lowest >= seekMs - 100, qPrintable(QString("back to %1").arg(lowest)));
        }
    }

    // The stream breaks while playing on a link a little faster than the clip: started anew,
    // it reads the clip again from its one keyframe, longer than the data watch. It waits for
    // that data (and says so) rather than count it as another breakage: a source that answers
    // is never told failed. It goes on from its last picture and plays to the end.
    void aRestartOnASlowLinkWaitsForItsData()
    {
        const QString clip = testclips::makeStreamingClip(6, 6);
        QVERIFY(!clip.isEmpty());
        LoopbackServer http;
        http.setHandler([&](const wire::WireRequest &) {
            LoopbackServer::Reply reply = LoopbackServer::fileReply(clip);
            reply.bytesPerSecond = 60000;
            return reply;
        });
        // The hand-over of picture 100 (four seconds in) outlasts the sink's wait, which breaks
        // the stream.
        VideoPipelineWorker::Hooks hooks;
        hooks.handOver = [](int number) {
            if (number == 100)
                QThread::msleep(400);
        };
        VideoBackendQt backend(nullptr, hooks);
        Watch watch(backend);
        int waits = 0;
        connect(&backend, &VideoBackend::waitingForDataChanged, this,
                [&] { waits += backend.isWaitingForData(); });
        watch.start(QUrl(http.baseUrl() + "videos/clip.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(watch.ended.count() == 1 || watch.failed.count() > 0, 120000);
        QCOMPARE(watch.failed.count(), 0);
        QCOMPARE(watch.ended.count(), 1);
        // It read the clip anew at least once: the stream broke.
        QVERIFY2(http.count() > 1, qPrintable(watch.describe()));
        QVERIFY2(waits >= 1, qPrintable(watch.describe()));
        for (qsizetype i = 1; i < watch.pictures.size(); ++i)
            QVERIFY2(watch.pictures.at(i) >= watch.pictures.at(i - 1) - 100,
                     qPrintable(watch.describe()));
        QVERIFY2(watch.pictures.last() >= 5800, qPrintable(watch.describe()));
    }

    // A server that stops sending half way through the first play, or a quarter of the way
    // into the range request of a replay: the wait shows, and at the limit it fails, once, and
    // stops playing. Once the server answers again one play loads the video anew, from where it
    // was, and plays it to its end. (The rewind at the end reads the replay's first picture
    // from that request, so it is answered; a rewind whose request gets no answer at all
    // waits for the backend's own time-out first.)
    void aStreamThatStaysStalledFailsAndOnePlayLoadsItAgain_data()
    {
        QTest::addColumn<bool>("replay");
        QTest::newRow("half way through the first play") << false;
        QTest::newRow("on the replay's range request") << true;
    }
    void aStreamThatStaysStalledFailsAndOnePlayLoadsItAgain()
    {
        QFETCH(bool, replay);
        const QString clip = testclips::makeStreamingClip(4);
        QVERIFY(!clip.isEmpty());
        const qint64 size = QFileInfo(clip).size();
        LoopbackServer http;
        // First the whole clip, or half of it; for a replay, a quarter of the clip on its
        // request; then nothing until the server answers again.
        bool answering = false;
        int requests = 0;
        http.setHandler([&](const wire::WireRequest &) {
            LoopbackServer::Reply reply = LoopbackServer::fileReply(clip);
            if (++requests == 1 && !replay)
                reply.stallAfter = size / 2;
            else if (requests == 2 && replay && !answering)
                reply.stallAfter = size / 4;
            else if (requests > 1 && !answering)
                reply.stall = true;
            return reply;
        });

        VideoBackendQt backend;
        Watch watch(backend);
        watch.start(QUrl(http.baseUrl() + "videos/clip.mp4"));
        if (replay) {
            QTRY_COMPARE_WITH_TIMEOUT(watch.ended.count(), 1, 60000);
            bool rewound = false;
            backend.seekToTime(VideoTime::zero(), [&](bool) { rewound = true; });
            backend.pause();
            // The rewind may wait for the backend's own time-out on the stream it ends: a
            // bound against a hang, not a speed.
            QTRY_VERIFY_WITH_TIMEOUT(rewound, 60000);
            watch.play();
        }

        QTRY_VERIFY2_WITH_TIMEOUT(backend.isWaitingForData(), qPrintable(watch.describe()), 60000);
        QVERIFY2(testclips::waitSaidInTime(watch.waitGapMs), qPrintable(watch.describe()));
        QVERIFY(backend.isPlaying());
        const qint64 stoppedAt = backend.currentTime().toMSecs();
        Clock::instance().advance(VideoBackend::kDataWaitLimitMs - 1);
        QCOMPARE(watch.failed.count(), 0);
        Clock::instance().advance(1);
        QCOMPARE(watch.failed.count(), 1);
        QCOMPARE(backend.status(), VideoBackend::Status::Failed);
        QVERIFY(!backend.isPlaying());
        QVERIFY(!backend.isWaitingForData());

        answering = true;
        const qsizetype before = watch.pictures.size();
        watch.play();
        QCOMPARE(backend.status(), VideoBackend::Status::Unknown);
        QTRY_COMPARE_WITH_TIMEOUT(backend.status(), VideoBackend::Status::ReadyToPlay, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(watch.ended.count(), replay ? 2 : 1, 60000);
        QCOMPARE(watch.failed.count(), 1);
        const QList<qint64> after = watch.pictures.mid(before);
        QVERIFY2(after.size() > 5, qPrintable(watch.describe()));
        QVERIFY2(after.first() >= stoppedAt - 1000, qPrintable(watch.describe()));
        QVERIFY2(after.last() >= 3800, qPrintable(watch.describe()));
    }
};

QTEST_MAIN(TestVideoStall)
#include "tst_videostall.moc"
