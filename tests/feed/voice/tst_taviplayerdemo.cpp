/*
 * Runs the shared row player against two real clips fetched over HTTP from the demo server, with
 * only the audio output replaced by a fake. Each Row hands its own views and address to toggleRow
 * and is also the delegate told when playback ends. The player, its two spinners and the fake are
 * process-wide, so what a tap does depends on the taps before it, and the steps of the test cannot
 * be reordered.
 */
#include "DemoHome.h"
#include "WallTime.h"
#include "demoserver/DemoContent.h"
#include "feed/voice/MyAudioPlayer.h"
#include "feed/voice/TaviPlayViewController.h"
#include "feed/voice/TaviSpinnerView.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/ui/ImageView.h"

#include "TestHome.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::AudioPlayerFake;

namespace {
// A minimal feed row whose icon doubles as its state: shown when idle, hidden while its clip
// plays.
class Row
    : public QWidget
    , public TaviPlayViewControllerDelegate
{
public:
    explicit Row(const QString &url)
        : clipUrl(url)
    {
        soundView = new QWidget(this);
        icon = new QLabel(soundView);
        // Registered before any tap, because the test expects the first row's icon to return on a
        // tap that passes only the second row's views.
        TaviPlayViewController::observeStopImg(icon);
    }
    void tap() { TaviPlayViewController::share()->toggleRow(this, soundView, icon, clipUrl); }
    void audioPlayerDidFinish(platform::AudioPlayer *) override { icon->show(); }
    // The row is never shown on screen, so isVisible() would be false throughout; isHidden() looks
    // at the icon's own flag.
    bool idle() const { return !icon->isHidden(); }

    QString clipUrl;
    QWidget *soundView = nullptr;
    QLabel *icon = nullptr;
};
} // namespace

// The row toggle on the voice clips that the local demo server speaks and serves.
class tst_TaviPlayerDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::DemoHome> m_demo;
    // Borrowed from m_demo, which owns the server.
    demo::DemoServer *m_server = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        AudioPlayerFake::install();
        m_demo = std::make_unique<testsupport::DemoHome>();
        QVERIFY(m_demo->isListening());
        m_server = &m_demo->server();
        QVERIFY(m_demo->makeContent());
    }
    void cleanupTestCase()
    {
        // Stops while the fake is still installed.
        MyAudioPlayer::share()->stop();
        AudioPlayerFake::uninstall();
    }

    void twoRowsOfDemoClips()
    {
        TaviPlayViewController *player = TaviPlayViewController::share();
        // Created before the first tap and kept for both rows, so the counts below add up across
        // clips.
        QSignalSpy started(player, &TaviPlayViewController::clipStarted);
        Row first(m_server->baseUrl() + "media/" + demo::DemoContent::voiceFile(1));
        Row second(m_server->baseUrl() + "media/" + demo::DemoContent::voiceFile(2));

        first.tap();
        QVERIFY(TaviPlayViewController::sharex()->isAnimating());
        // wait() needs a signal that arrives after it is called, so the clip must start from the
        // event loop and not inside tap().
        QVERIFY(started.wait(testsupport::kWorkWaitMs));
        QVERIFY(player->isPlaying());
        QVERIFY(TaviPlayViewController::shareimg()->isAnimating());
        const QString wav = TaviPlayViewController::wavPath(first.clipUrl);
        QFile file(wav);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(48);
        // A spoken phrase: about a second or more of 8 kHz samples in the application's form.
        QCOMPARE(head.left(4), QByteArray("RIFF"));
        // 16000 bytes are 8000 samples of two bytes, one second of sound, beyond the 48 bytes read
        // above.
        QVERIFY(file.size() > 48 + 16000);
        QCOMPARE(AudioPlayerFake::last()->url(), QUrl::fromLocalFile(wav));

        first.tap(); // pause
        QVERIFY(first.idle());
        QVERIFY(!player->isPlaying());
        first.tap(); // resume from the cache
        QVERIFY(player->isPlaying());
        // Still 1: resuming does not announce a new clip.
        QCOMPARE(started.count(), 1);

        // The other row: its tap pauses what plays; its next tap fetches its own clip.
        second.tap();
        QVERIFY(first.idle());
        QVERIFY(second.idle());
        QVERIFY(!player->isPlaying());
        second.tap();
        QVERIFY(started.wait(testsupport::kWorkWaitMs));
        QCOMPARE(started.last().first().toString(), second.clipUrl);
        QVERIFY(!second.idle());
        QCOMPARE(TaviPlayViewController::shareimg()->parentWidget(), second.soundView);
        // Plays the natural end of the clip, which reaches the row through audioPlayerDidFinish.
        AudioPlayerFake::last()->finish();
        QVERIFY(second.idle());
    }
};

QTEST_MAIN(tst_TaviPlayerDemo)
#include "tst_taviplayerdemo.moc"
