/*
 * Checks how MyAudioPlayer moves through its states and when it tells its delegate that a clip is
 * over, with AudioPlayerFake producing no real sound. Before a test runs, init() writes a short
 * WAV into a fresh home directory; the tests start it by URL, file or path text and then make the
 * fake end or fail. Results are read from the state number, the fake's call log and a recording
 * delegate. The fake is installed once for the whole run, and AudioPlayerFake::last() reaches the
 * player made most recently.
 */
#include "feed/voice/MyAudioPlayer.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/media/AudioSession.h"

#include "TestHome.h"
#include "VoiceFixtures.h"

#include <QFile>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

using platform::AudioPlayerFake;
using namespace voicefixtures;

namespace {
// Keeps the reported pointers in order, so a test can check both how often a report came and which
// player it named. The pointers are only compared, since a player may be gone by then.
struct Recorder : MyAudioPlayerDelegate
{
    QList<platform::AudioPlayer *> finished;
    void audioPlayerDidFinish(platform::AudioPlayer *player) override { finished.append(player); }
};
} // namespace

class tst_MyAudioPlayer : public QObject
{
    Q_OBJECT

private:
    QString m_home;
    QString m_wav;

private Q_SLOTS:
    void initTestCase() { AudioPlayerFake::install(); }
    void cleanupTestCase() { AudioPlayerFake::uninstall(); }
    // Runs before every test function and every data row. toneWav(50) makes 50 frames of 20 ms,
    // which is the 1.0 s that statesOfAClip() expects from getDuration().
    void init()
    {
        m_home = testsupport::useFreshHome();
        m_wav = m_home + "/clip.wav";
        QVERIFY(writeFile(m_wav, toneWav(50)));
    }

    // Walks one clip through the state numbers: 0 before a start and after a stop, 1 once started,
    // 2 while paused.
    void statesOfAClip()
    {
        MyAudioPlayer player;
        Recorder delegate;
        player.setDelegate(&delegate);
        QCOMPARE(player.getPlayStu(), 0);
        QVERIFY(player.playWihtUrl(QUrl::fromLocalFile(m_wav)));
        QCOMPARE(platform::AudioSession::sharedInstance().category(),
                 platform::AudioSession::Category::Playback);
        AudioPlayerFake *fake = AudioPlayerFake::last();
        QVERIFY(fake);
        QCOMPARE(player.player(), fake);
        QVERIFY(fake->isMeteringEnabled());
        QCOMPARE(fake->calls(), QStringList {"play"});
        QCOMPARE(player.getPlayStu(), 1);
        QVERIFY(player.isPlaying());
        QCOMPARE(player.getDuration(), 1.0);

        player.pause();
        QCOMPARE(player.getPlayStu(), 2);
        QVERIFY(!player.isPlaying());
        // The seek happens while paused, and the position must survive the resume: repause() adds
        // a plain "play" to the log, with no second seek and no restart from 0.
        player.seekToTime(0.5);
        QCOMPARE(player.getNowtime(), 0.5);
        player.repause();
        QCOMPARE(player.getPlayStu(), 1);
        QCOMPARE(player.getNowtime(), 0.5);
        // The volume line goes to the console at the default level.
        QTest::ignoreMessage(QtInfoMsg, "1声音大小0.250000");
        // The expected message has to be registered before this call, and the test fails if it
        // never comes. 0.25 is exact in binary, so the float comparison below needs no tolerance.
        player.setVoluem(0.25);
        QCOMPARE(fake->volume(), 0.25f);
        QCOMPARE(fake->calls(), (QStringList {"play", "pause", "seek:0.5", "play", "volume:0.25"}));

        player.stop();
        QCOMPARE(player.getPlayStu(), 0);
        QCOMPARE(delegate.finished, QList<platform::AudioPlayer *> {fake});
    }

    // The end of a clip is told once, however often the platform says so, and leaves
    // the state as it was.
    void endIsReportedOnce()
    {
        // The running total is the point here: 1 after two end signals, 2 and 3 after two stops, 4
        // after a replay ends, 5 after the next stop, and still 5 after the late signals.
        MyAudioPlayer player;
        Recorder delegate;
        player.setDelegate(&delegate);
        QVERIFY(player.playWihtUrl(QUrl::fromLocalFile(m_wav)));
        AudioPlayerFake *fake = AudioPlayerFake::last();
        Q_EMIT fake->didFinishPlaying(true);
        Q_EMIT fake->didFinishPlaying(true);
        QCOMPARE(delegate.finished.size(), 1);
        // State 1 after the end means that the number alone does not tell a sounding clip from a
        // finished one.
        QCOMPARE(player.getPlayStu(), 1);
        // A stop is told every time, also after the end and a second time.
        player.stop();
        QCOMPARE(delegate.finished.size(), 2);
        player.stop();
        QCOMPARE(delegate.finished.size(), 3);
        // Played again, it ends again.
        player.repause();
        // The pointer taken at the start is still the live player, because repause() reuses it
        // instead of making another.
        fake->finish();
        QCOMPARE(delegate.finished.size(), 4);
        // A stopped clip's own end or error that still comes is not told on top of the stop.
        player.repause();
        player.stop();
        QCOMPARE(delegate.finished.size(), 5);
        Q_EMIT fake->didFinishPlaying(true);
        Q_EMIT fake->decodeErrorDidOccur(QString());
        QCOMPARE(delegate.finished.size(), 5);
    }

    // With no player made yet, stop() still reports, and the report carries nullptr, so a delegate
    // has to accept null. Pausing and seeking do nothing: the time stays 0.0 after a seek to 3.
    void stopBeforeAnything()
    {
        MyAudioPlayer player;
        Recorder delegate;
        player.setDelegate(&delegate);
        player.stop();
        QCOMPARE(player.getPlayStu(), 0);
        QCOMPARE(delegate.finished, QList<platform::AudioPlayer *> {nullptr});
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.getDuration(), 0.0);
        player.pause();
        player.seekToTime(3);
        QCOMPARE(player.getNowtime(), 0.0);
    }

    // A file that cannot be played is a failure, not a clip that plays.
    void unplayableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        // The first two rows have the same empty content; only the exists flag separates an absent
        // file from one of zero bytes.
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("amr") << QByteArray("#!AMR\n") << true;
        QTest::newRow("html") << ClipHtml() << true;
    }
    void unplayableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString path = m_home + "/bad.wav";
        if (exists)
            QVERIFY(writeFile(path, content));
        MyAudioPlayer player;
        Recorder delegate;
        player.setDelegate(&delegate);
        // A good clip is started first, so that the failed start has a player to drop and cannot
        // leave the old one running.
        QVERIFY(player.playWihtUrl(QUrl::fromLocalFile(m_wav)));
        QVERIFY(!player.playWihtUrl(QUrl::fromLocalFile(path)));
        QCOMPARE(player.getPlayStu(), 0);
        QVERIFY(!player.isPlaying());
        QVERIFY(!player.player());
        QVERIFY(!player.playWihtfile(path));
        QCOMPARE(player.getPlayStu(), 0);
        // The replaced clip ended without a report.
        QVERIFY(delegate.finished.isEmpty());
        // Resuming with no player left must not move the state to 1.
        player.repause();
        QCOMPARE(player.getPlayStu(), 0);
    }

    // An error while playing sets the state back to 0, unlike a natural end, which leaves it at 1.
    // The delegate hears of both in the same way.
    void decodeErrorAfterStart()
    {
        MyAudioPlayer player;
        Recorder delegate;
        player.setDelegate(&delegate);
        QVERIFY(player.playWihtUrl(QUrl::fromLocalFile(m_wav)));
        AudioPlayerFake::last()->failDecode();
        QCOMPARE(player.getPlayStu(), 0);
        QVERIFY(!player.isPlaying());
        QCOMPARE(delegate.finished.size(), 1);
    }

    void newStartReplacesSilently()
    {
        MyAudioPlayer player;
        Recorder delegate;
        player.setDelegate(&delegate);
        QVERIFY(player.playWihtUrl(QUrl::fromLocalFile(m_wav)));
        // QPointer turns null when its object is destroyed. No event loop runs before the check,
        // so the old player must be gone by the time the second start returns.
        QPointer<AudioPlayerFake> first = AudioPlayerFake::last();
        QVERIFY(player.playWihtUrl(QUrl::fromLocalFile(m_wav)));
        QVERIFY(!first);
        QVERIFY(delegate.finished.isEmpty());
    }

    // Both instances play at once, and stopping one leaves the other running. They outlive this
    // test, so both are stopped before it ends.
    void sharedInstancesAreIndependent()
    {
        QVERIFY(MyAudioPlayer::share() != MyAudioPlayer::share1());
        QCOMPARE(MyAudioPlayer::share(), MyAudioPlayer::share());
        QVERIFY(MyAudioPlayer::share()->playWihtUrl(QUrl::fromLocalFile(m_wav)));
        QVERIFY(MyAudioPlayer::share1()->playWihtUrl(QUrl::fromLocalFile(m_wav)));
        QVERIFY(MyAudioPlayer::share()->isPlaying());
        QVERIFY(MyAudioPlayer::share1()->isPlaying());
        MyAudioPlayer::share1()->stop();
        QVERIFY(MyAudioPlayer::share()->isPlaying());
        MyAudioPlayer::share()->stop();
    }

    void isThisMp3ComparesText()
    {
        MyAudioPlayer player;
        QVERIFY(player.playWihtUrl(QUrl::fromLocalFile(m_wav)));
        // A start by URL stores a QUrl, and neither the path nor the URL's text matches it. In
        // playByPath() the stored source is text, and the same check succeeds.
        QVERIFY(!player.isThisMp3(m_wav));
        QVERIFY(!player.isThisMp3(QUrl::fromLocalFile(m_wav).toString()));
        // playWihtfile leaves the stored source alone.
        QVERIFY(player.playWihtfile(m_wav));
        QCOMPARE(player.mymp3url(), QVariant(QUrl::fromLocalFile(m_wav)));
        QCOMPARE(AudioPlayerFake::last()->data(), readFile(m_wav));
    }

    // The Recorder leaves its scope without being taken off the player. The player's pointer must
    // then read null, because both finish() and stop() would otherwise call into a destroyed
    // object.
    void delegateThatGoesAwayIsNotCalled()
    {
        MyAudioPlayer player;
        {
            Recorder delegate;
            player.setDelegate(&delegate);
            QVERIFY(player.playWihtUrl(QUrl::fromLocalFile(m_wav)));
        }
        QVERIFY(!player.delegate());
        AudioPlayerFake::last()->finish();
        player.stop();
    }

    // The text-path start decodes an AMR file beside itself and plays the WAV, on the
    // prompt-sound instance whichever instance was asked.
    void playByPath()
    {
        const QString amr = m_home + "/语音.amr";
        QVERIFY(writeFile(amr, toneAmr(25, m_home + "/scratch")));
        MyAudioPlayer player;
        MyAudioPlayer *share1 = MyAudioPlayer::share1();
        // share1 may have been used before; stopping it ensures that isPlaying() below can only
        // become true through this start.
        share1->stop();
        player.playByUrlStr(amr);
        QVERIFY(player.isThisMp3(amr));
        // The start completes later, through the event loop, so it is polled for. The asked
        // instance already knows the address but never gets a player of its own.
        QTRY_VERIFY(share1->isPlaying());
        QVERIFY(!player.isPlaying());
        QVERIFY(!player.player());
        QCOMPARE(share1->mymp3url(), QVariant(QUrl::fromLocalFile(amr + ".wav")));
        QVERIFY(!QFile::exists(amr));
        // ".wav" is appended to the full name, giving "语音.amr.wav", and the AMR source is removed.
        // 25 frames at 320 bytes plus 48 make 8048 bytes.
        QCOMPARE(readFile(amr + ".wav").size(), 48 + 25 * 320);
        QCOMPARE(AudioPlayerFake::last()->url(), QUrl::fromLocalFile(amr + ".wav"));
        QCOMPARE(AudioPlayerFake::last()->playThread(), QThread::currentThread());
        QVERIFY(platform::AudioSession::sharedInstance().defaultsToSpeaker());
        QVERIFY(platform::AudioSession::sharedInstance().isActive());

        // Not an AMR file: no WAV is left behind and nothing plays.
        const QString bad = m_home + "/bad.amr";
        QVERIFY(writeFile(bad, "<html>oops</html>"));
        Recorder delegate;
        share1->setDelegate(&delegate);
        player.playByUrlStr(bad);
        // Unlike a playWihtUrl() that returns false, a failed start by path text is reported,
        // since its caller has no return value to look at.
        QTRY_COMPARE(delegate.finished.size(), 1);
        QVERIFY(!QFile::exists(bad + ".wav"));
        QCOMPARE(share1->getPlayStu(), 0);
        share1->setDelegate(nullptr);
    }

    // A start asked for on another thread happens on the GUI thread.
    void startFromWorkerThread()
    {
        MyAudioPlayer player;
        const QUrl url = QUrl::fromLocalFile(m_wav);
        bool accepted = false;
        // join() blocks the GUI thread, so playWihtUrl() must return without waiting for that
        // thread, or both would hang. True therefore means accepted, not yet playing; the start
        // itself runs once QTRY_VERIFY turns the event loop.
        std::thread worker([&] { accepted = player.playWihtUrl(url); });
        worker.join();
        QVERIFY(accepted);
        QTRY_VERIFY(player.isPlaying());
        QCOMPARE(AudioPlayerFake::last()->playThread(), QThread::currentThread());
    }

private:
    static QByteArray ClipHtml() { return "<!DOCTYPE html><html><body>404</body></html>"; }
};

// No widget is used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_MyAudioPlayer)
#include "tst_myaudioplayer.moc"
