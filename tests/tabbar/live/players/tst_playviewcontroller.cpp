/*
 * Drives the audio play controller against a fake player and a hand-moved clock, so resume seeks,
 * progress reports and item ends can be checked without sound or real waiting. A test starts an
 * item with playWithUrl, then plays the stream's part itself by setting a duration, a progress or
 * a failure on the fake. What the controller does in answer shows in the fake's recorded seeks and
 * calls, in the recording delegate and in the progress list. The fake has to be installed before
 * the controller is built. The last test covers the upload client's access point and uses local
 * services instead.
 */
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/media/AudioSession.h"
#include "platform/media/StreamingAudioPlayerFake.h"
#include "platform/services/CloudUploadClient.h"
#include "platform/services/LocalCloudUploadClient.h"
#include "platform/services/ServiceJournal.h"
#include "platform/services/Services.h"
#include "tabbar/live/players/PlayViewController.h"
#include "tabbar/live/players/PlayViewControllerDelegate.h"
#include "tabbar/live/players/core/QiniuManager.h"

#include <QtTest>
#include <memory>

using platform::StreamingAudioPlayer;
using platform::StreamingAudioPlayerFake;

namespace {

const QString kUrl = QStringLiteral("http://127.0.0.1:9/programme.mp3");
// Differs from kUrl so a test can tell which of two items ended, since an item's id is its URL
// string.
const QString kOther = QStringLiteral("http://127.0.0.1:9/other.mp3");

} // namespace

// Writes down what the controller forwarded.
class RecordingDelegate : public PlayViewControllerDelegate
{
public:
    struct Stop
    {
        QString itemId;
        double progress;
        double duration;
    };
    // Kept in order of arrival, so the index tells which item ended first.
    QList<Stop> stops;
    QList<bool> finished;
    void audioPlayerStopByItemId(const QString &itemId, double progress, double duration) override
    {
        stops.append({itemId, progress, duration});
    }
    void audioPlayerDidFinishPlaying(platform::AudioPlayer *, bool successfully) override
    {
        finished.append(successfully);
    }
};

class TestPlayViewController : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayViewController> controller;
    // Members are destroyed in reverse order, so this would go before the controller that points
    // to it. cleanup() resets the controller first to prevent that.
    RecordingDelegate delegate;
    QList<QPair<double, double>> progress;

    StreamingAudioPlayerFake *player() const
    {
        // Gives null if the controller holds some other kind of player.
        return qobject_cast<StreamingAudioPlayerFake *>(controller->audioPlayer());
    }
    // Timers under test run on this clock, so they fire only when a test moves it.
    static void advance(qint64 ms) { platform::Clock::instance().advance(ms); }

private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
        StreamingAudioPlayerFake::install();
        // Assigned in place: the address handed to setDelegate below stays the same from test to
        // test.
        delegate = {};
        progress.clear();
        controller = std::make_unique<PlayViewController>();
        controller->setDelegate(&delegate);
        controller->setPlayPro([this](double at, double of) { progress.append({at, of}); });
    }
    void cleanup()
    {
        // The controller goes first, while the fake is still installed and the clock still manual,
        // so its timers never run on real time.
        controller.reset();
        StreamingAudioPlayerFake::uninstall();
        platform::Clock::instance().setManual(false);
    }

    // The resume second is sought once, as soon as the duration is known; a seek before
    // that is ignored.
    void resumesOnceTheDurationIsKnown()
    {
        // The audio session is shared by the whole process, so the test compares with an earlier
        // count instead of expecting 1.
        const int speakerBefore = platform::AudioSession::sharedInstance().speakerOverrideCount();
        controller->playWithUrl(kUrl, 42.5);
        QCOMPARE(platform::AudioSession::sharedInstance().speakerOverrideCount(),
                 speakerBefore + 1);
        QVERIFY(player());
        QCOMPARE(player()->delegate(),
                 static_cast<platform::StreamingAudioPlayerDelegate *>(controller.get()));
        QCOMPARE(player()->url(), QUrl(kUrl));
        QCOMPARE(player()->currentItemId(), kUrl);
        QVERIFY(controller->kjTimer()->isActive());
        QCOMPARE(controller->kjTimer()->interval(), 16);
        QCOMPARE(controller->timer()->interval(), 33);

        // The duration is still unknown, so this seek is dropped, not queued: the first seek
        // recorded below is 42.5, not 10.
        controller->seekToTime(10);
        advance(500);
        QVERIFY(player()->seeks().isEmpty());
        player()->setDuration(300);
        // One 16 ms tick of kjTimer is enough to notice the duration and seek.
        advance(16);
        QCOMPARE(player()->seeks(), QList<double> {42.5});
        QVERIFY(!controller->kjTimer()->isActive());
        // Room for about 62 more ticks, so a timer left running would show up as repeated seeks.
        advance(1000);
        QCOMPARE(player()->seeks(), QList<double> {42.5});
        controller->seekToTime(10);
        QCOMPARE(player()->seeks(), (QList<double> {42.5, 10}));
    }

    // A second play while a second still waits: its own second replaces the waiting one,
    // and 0 cancels it, so the new item is never sought to the old call's point.
    void secondPlayReplacesTheWaitingSecond_data()
    {
        QTest::addColumn<double>("second");
        QTest::addColumn<QList<double>>("seeks");
        // With 42.5 waiting from the first call, a second call at 0 must give no seek at all, and
        // one at 7 must give 7 alone.
        QTest::newRow("from the start") << 0.0 << QList<double> {};
        QTest::newRow("at its own second") << 7.0 << QList<double> {7.0};
    }
    void secondPlayReplacesTheWaitingSecond()
    {
        QFETCH(double, second);
        QFETCH(QList<double>, seeks);
        controller->playWithUrl(kUrl, 42.5);
        // Several ticks pass without a duration, so 42.5 is still waiting when the second call
        // comes.
        advance(100);
        StreamingAudioPlayerFake *first = player();
        controller->playWithUrl(kOther, second);
        QCOMPARE(player(), first); // one player for the controller's life
        QCOMPARE(controller->kjTimer()->isActive(), second > 0);
        player()->setDuration(120);
        advance(1000);
        QCOMPARE(player()->seeks(), seeks);
    }

    // Thirty reports a second once the duration is known, none before.
    void progressThirtyTimesASecond()
    {
        controller->playWithUrl(kUrl, 0);
        // Starting at 0 leaves nothing to seek, so the resume timer is not started.
        QVERIFY(!controller->kjTimer()->isActive());
        advance(1000);
        QVERIFY(progress.isEmpty());
        player()->setDuration(100);
        player()->setProgress(5);
        advance(1000);
        // The report timer's 33 ms fits 30 times into 1000 ms, at 990 ms.
        QCOMPARE(progress.size(), 30);
        QCOMPARE(progress.first(), qMakePair(5.0, 100.0));
    }

    // Both timers stop with stop() and with the controller.
    void timersEndWithStopAndWithTheController()
    {
        // A start second above 0 sets the resume timer going too, so stop() has both timers to
        // end.
        controller->playWithUrl(kUrl, 9);
        player()->setProgress(1);
        controller->stop();
        QVERIFY(!controller->timer()->isActive());
        QVERIFY(!controller->kjTimer()->isActive());
        QVERIFY(player()->calls().contains("stop"));
        // The duration is what both the waiting seek and the reports depend on. Setting it after
        // stop() would bring out either timer if it still ran.
        player()->setDuration(50);
        advance(1000);
        QVERIFY(progress.isEmpty());
        QVERIFY(player()->seeks().isEmpty());

        controller->playWithUrl(kUrl, 0);
        player()->setDuration(50);
        // Clears itself when the player is destroyed, which shows below that the player goes with
        // its controller.
        QPointer<StreamingAudioPlayerFake> held = player();
        controller.reset();
        advance(1000);
        QVERIFY(progress.isEmpty());
        QVERIFY(held.isNull());
    }

    // The end of an item reaches the delegate with its id, progress and duration, whatever
    // the reason; a stream error ends the item the same way.
    void itemEndsAreForwarded()
    {
        controller->playWithUrl(kUrl, 0);
        player()->setDuration(80);
        player()->setProgress(12);
        controller->playWithUrl(kOther, 0); // replaces the first item
        player()->setDuration(60);
        // No progress was set for this item, yet its stop reports 60: finishing puts the progress
        // at the full duration.
        player()->finishItem();
        controller->playWithUrl(kUrl, 0);
        // The failure comes before any duration is set, so only the item id is checked for this
        // third stop.
        player()->fail(StreamingAudioPlayer::DataSourceError);
        QCOMPARE(delegate.stops.size(), 3);
        QCOMPARE(delegate.stops.at(0).itemId, kUrl);
        QCOMPARE(delegate.stops.at(0).progress, 12.0);
        QCOMPARE(delegate.stops.at(0).duration, 80.0);
        QCOMPARE(delegate.stops.at(1).itemId, kOther);
        QCOMPARE(delegate.stops.at(1).progress, 60.0);
        QCOMPARE(delegate.stops.at(2).itemId, kUrl);
        QCOMPARE(controller->getState(), int(StreamingAudioPlayer::Error));
        QVERIFY(!controller->isPlaying());

        // Called directly, as the streaming player does not take this path. The recorder ignores
        // the player argument, so null will do.
        controller->audioPlayerDidFinishPlaying(nullptr, true);
        QCOMPARE(delegate.finished, QList<bool> {true});
    }

    // Playing is 3 and paused is 5; buffering and stopped are neither.
    void playingAndPausedStates()
    {
        QCOMPARE(controller->getState(), int(StreamingAudioPlayer::Ready));
        controller->playWithUrl(kUrl, 0);
        QCOMPARE(controller->getState(), int(StreamingAudioPlayer::Buffering));
        QVERIFY(!controller->isPlaying() && !controller->isPause());
        // Learning the duration is what moves the fake from buffering to playing.
        player()->setDuration(30);
        QCOMPARE(controller->getState(), 3);
        QVERIFY(controller->isPlaying() && !controller->isPause());
        controller->pause();
        QCOMPARE(controller->getState(), 5);
        QVERIFY(!controller->isPlaying() && controller->isPause());
        controller->repause();
        QVERIFY(controller->isPlaying());
        player()->startBuffering();
        QVERIFY(!controller->isPlaying() && !controller->isPause());
        controller->stop();
        // Stopped is not paused, so code that reads !isPlaying() as paused would be wrong here.
        QVERIFY(!controller->isPlaying() && !controller->isPause());
    }

    // A player set from outside takes the place of the old one, which hears no more.
    void replacingThePlayer()
    {
        controller->playWithUrl(kUrl, 0);
        QPointer<StreamingAudioPlayerFake> old = player();
        auto *mine = new StreamingAudioPlayerFake(controller.get());
        controller->setAudioPlayer(mine);
        QCOMPARE(controller->audioPlayer(), mine);
        // The old player may be deleted later by the event loop, so this retries. Either outcome
        // passes: the player is gone, or it no longer has a delegate.
        QTRY_VERIFY(old.isNull() || old->delegate() == nullptr);
    }

    // The cloud upload access point is the registry's one client.
    void cloudUploadAccessPoint()
    {
        // Has to come before the first share() call here, so that the local client is the one
        // registered.
        const platform::LocalServices local = platform::Services::installLocal();
        // Compares addresses: share() must hand out the registered object itself, not a copy.
        QCOMPARE(&QiniuManager::share(),
                 static_cast<platform::CloudUploadClient *>(local.cloudUpload));
        QCOMPARE(&QiniuManager::share(), &QiniuManager::share());
        QString answeredKey;
        int status = 0;
        // The callback holds references to the two locals above, so it has to be answered before
        // this test returns.
        QiniuManager::share().putFile(
            "/tmp/x.mp3", "key1", "token",
            [&](const platform::CloudUploadInfo &info, const QString &key, const QVariantMap &) {
                answeredKey = key;
                status = info.statusCode;
            });
        QCOMPARE(platform::ServiceJournal::shared().labels("cloudUpload"),
                 QStringList {"cloudUpload.putFile"});
        // putFile only records the request; the callback waits for answer().
        QVERIFY(answeredKey.isEmpty());
        QVERIFY(local.cloudUpload->answer({200, {}}));
        QCOMPARE(answeredKey, QString("key1"));
        QCOMPARE(status, 200);
        // The first answer used up the one pending upload, so a second finds nothing and returns
        // false.
        QVERIFY(!local.cloudUpload->answer({200, {}}));
    }
};

QTEST_MAIN(TestPlayViewController)
#include "tst_playviewcontroller.moc"
