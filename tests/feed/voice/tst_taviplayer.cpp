/*
 * Drives TaviPlayViewController the way a list of comment rows does, with a local ClipServer for
 * downloads and AudioPlayerFake for sound. A tap looks for the decoded WAV under a name made from
 * the clip's address; if there is none, the clip is downloaded, decoded, stored and then played
 * through MyAudioPlayer. The end, a stop or a failure comes back to the row as
 * audioPlayerDidFinish(). The spinner and speaker views are static and lent to whichever row was
 * tapped last, so init() resets state that would carry over from one test to the next.
 */
#include "QueueIdle.h"
#include "feed/voice/MyAudioPlayer.h"
#include "feed/voice/TaviPlayViewController.h"
#include "feed/voice/TaviSpinnerView.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ImageView.h"

#include "ClipServer.h"
#include "TestHome.h"
#include "VoiceFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using platform::AudioPlayerFake;
using namespace voicefixtures;

namespace {

// A comment row as the screens build it: a sound view with an idle speaker icon, driven
// through the player's row toggle.
class Row
    : public QWidget
    , public TaviPlayViewControllerDelegate
{
public:
    Row(const QString &url, QWidget *parent = nullptr)
        : QWidget(parent)
        , clipUrl(url)
    {
        soundView = new QWidget(this);
        soundView->setObjectName("soundView");
        soundView->setGeometry(10, 10, 60, 24);
        icon = new QLabel(soundView);
        icon->setObjectName("idleIcon");
        // Registers the icon for the "StopImg" notice, which shows it again when another row takes
        // over the player. That path does not go through audioPlayerDidFinish().
        TaviPlayViewController::observeStopImg(icon);
    }
    void tap(TaviPlayViewController *player) { player->toggleRow(this, soundView, icon, clipUrl); }
    // The player argument is ignored because a row is also told about clips that never got a
    // player, such as failed downloads.
    void audioPlayerDidFinish(platform::AudioPlayer *) override
    {
        ++finishes;
        icon->show();
    }
    // isHidden() reflects only the icon's own show and hide calls. isVisible() would be false for
    // as long as the row itself is not on screen.
    bool idle() const { return !icon->isHidden(); }

    QString clipUrl;
    QWidget *soundView = nullptr;
    QLabel *icon = nullptr;
    int finishes = 0;
};

// Lists paths relative to dir, including hidden files, so temporary leftovers and a file named
// just ".wav" are found too. The list is sorted because QDirIterator promises no order. A missing
// directory gives an empty list.
QStringList filesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class tst_TaviPlayer : public QObject
{
    Q_OBJECT

private:
    QString m_home;
    QByteArray m_amr; // one second of voice
    std::unique_ptr<ClipServer> m_server;
    std::unique_ptr<MyAudioPlayer> m_audio;
    // Works on m_audio through a plain pointer, so it is created after m_audio and has to be
    // released before it.
    std::unique_ptr<TaviPlayViewController> m_player;

    QString cacheDir() const { return platform::Paths::documents() + "/TaviAmr"; }
    ClipServer::Reply amrReply() const
    {
        ClipServer::Reply r;
        r.body = m_amr;
        return r;
    }
    // Looks only at the player created last and gives null when there is none or when it is not
    // playing.
    AudioPlayerFake *playing() const
    {
        AudioPlayerFake *fake = AudioPlayerFake::last();
        return fake && fake->isPlaying() ? fake : nullptr;
    }
    // Waits for a total since the spy was made, not for new signals, so waitFor(started, 2) means
    // the second start overall. It returns at once if the signals have already come, where
    // QSignalSpy::wait() would wait for another one.
    bool waitFor(QSignalSpy &spy, int count = 1)
    {
        return QTest::qWaitFor([&] { return spy.count() >= count; }, testsupport::kWorkWaitMs);
    }

private Q_SLOTS:
    // The AMR clip is encoded once and kept in memory, because init() moves to a new home for each
    // test. Its size is the 6-byte magic plus 50 frames of 32 bytes, 1606 in all; at 20 ms a frame
    // that is one second.
    void initTestCase()
    {
        AudioPlayerFake::install();
        m_home = testsupport::useFreshHome();
        m_amr = toneAmr(50, m_home + "/scratch");
        QCOMPARE(m_amr.size(), 6 + 50 * 32);
    }
    void cleanupTestCase() { AudioPlayerFake::uninstall(); }
    void init()
    {
        m_home = testsupport::useFreshHome();
        QDir().mkpath(cacheDir());
        m_server = std::make_unique<ClipServer>();
        m_audio = std::make_unique<MyAudioPlayer>();
        m_player = std::make_unique<TaviPlayViewController>(m_audio.get());
        // Proximity monitoring and the shared views belong to the process, not to m_player, so a
        // new controller does not reset them.
        platform::AudioSession::sharedInstance().setProximityMonitoringEnabled(false);
        TaviPlayViewController::sharex()->stopAnimating();
        TaviPlayViewController::shareimg()->stopAnimating();
    }
    // Runs after failed tests too, so a clock left in manual mode cannot stall the next one. The
    // controller goes first, as it uses the audio player and may still be downloading from the
    // server.
    void cleanup()
    {
        m_player.reset();
        m_audio.reset();
        m_server.reset();
        platform::Clock::instance().setManual(false);
    }

    // The key is "TaviAmr/" followed by the Base64 of the address. The characters "mr?" encode to
    // "bXI/", so this name holds a slash: the WAV becomes eD0x.wav in a folder called
    // aHR0cDovL2gvYS5hbXI.
    void cacheNames()
    {
        const QString url = "http://h/a.amr?x=1";
        QCOMPARE(TaviPlayViewController::keyName(url), "TaviAmr/aHR0cDovL2gvYS5hbXI/eD0x");
        QCOMPARE(TaviPlayViewController::wavPath(url),
                 platform::Paths::documents() + "/TaviAmr/aHR0cDovL2gvYS5hbXI/eD0x.wav");
        QCOMPARE(TaviPlayViewController::clipPath(url),
                 platform::Paths::documents() + "/TaviAmr/aHR0cDovL2gvYS5hbXI/eD0x");
        // Only the end of the address decides, so a query after ".mp3" makes the clip count as a
        // voice clip.
        QVERIFY(TaviPlayViewController::isMp3Clip("http://h/q.mp3"));
        QVERIFY(!TaviPlayViewController::isMp3Clip("http://h/q.mp3?x"));
    }

    void sharedObjects()
    {
        QCOMPARE(TaviPlayViewController::share(), TaviPlayViewController::share());
        QCOMPARE(TaviPlayViewController::share()->audioPlayer(), MyAudioPlayer::share());
        QVERIFY(platform::AudioSession::sharedInstance().defaultsToSpeaker());
        // m_player is not the shared controller, yet it works with the same static views. Two
        // controllers would therefore move the same spinner and speaker about.
        QCOMPARE(m_player->loading(), TaviPlayViewController::sharex());
        QCOMPARE(m_player->myImgView(), TaviPlayViewController::shareimg());
        QCOMPARE(m_player->myImgView2(), TaviPlayViewController::shareimg2());
        QCOMPARE(TaviPlayViewController::sharex()->objectName(), "loading");
        QCOMPARE(TaviPlayViewController::shareimg()->geometry(), QRect(9, 6, 12, 12));
        QCOMPARE(TaviPlayViewController::shareimg2()->geometry(), QRect(0, 0, 47, 47));
    }

    // An empty address is dropped before anything is stored, animated or fetched.
    void emptyAddressDoesNothing()
    {
        m_player->playByUrlStr2(QString());
        QVERIFY(m_player->mymp3url().isNull());
        QVERIFY(!TaviPlayViewController::sharex()->isAnimating());
        QCOMPARE(m_player->fetchCount(), 0);
    }

    // First tap downloads, decodes and plays; the second pauses; the third resumes; after
    // the end a tap plays the cached clip again without a download.
    void missThenToggle()
    {
        const QString url = m_server->url("/clips/1.amr");
        m_server->route("/clips/1.amr", amrReply());
        Row row(url);
        QSignalSpy started(m_player.get(), &TaviPlayViewController::clipStarted);
        // The count belongs to the process, so the test compares with its value before the tap,
        // not with a fixed number.
        const int speakerRules = platform::AudioSession::sharedInstance().speakerOverrideCount();

        row.tap(m_player.get());
        QCOMPARE(platform::AudioSession::sharedInstance().speakerOverrideCount(), speakerRules + 1);
        QVERIFY(TaviPlayViewController::sharex()->isAnimating());
        QCOMPARE(TaviPlayViewController::sharex()->parentWidget(), row.soundView);
        QCOMPARE(TaviPlayViewController::shareimg()->parentWidget(), row.soundView);
        QVERIFY(!row.idle());
        // The event loop has not run since the tap, so the download cannot have finished. The
        // spinner, the lent speaker view and the hidden icon must all be in place already.
        QVERIFY(!playing());
        QVERIFY(m_player->isFetching(url));

        QVERIFY(waitFor(started));
        QCOMPARE(m_server->hits("/clips/1.amr"), 1);
        QVERIFY(!TaviPlayViewController::sharex()->isAnimating());
        QVERIFY(TaviPlayViewController::shareimg()->isAnimating());
        // Only the decoded clip stays, under the Base64 of the address.
        QCOMPARE(filesUnder(cacheDir()),
                 QStringList {TaviPlayViewController::keyName(url).mid(8) + ".wav"});
        AudioPlayerFake *fake = playing();
        QVERIFY(fake);
        QCOMPARE(fake->url(), QUrl::fromLocalFile(TaviPlayViewController::wavPath(url)));
        QCOMPARE(fake->playThread(), QThread::currentThread());
        QCOMPARE(m_player->getTaviStu(), 1);
        QVERIFY(platform::AudioSession::sharedInstance().isActive());
        // Each 20 ms AMR frame becomes 160 samples of two bytes, 320 bytes. With 50 frames and 48
        // bytes in front the WAV has 16048.
        QCOMPARE(readFile(TaviPlayViewController::wavPath(url)).size(), 48 + 50 * 320);
        row.resize(120, 44);
        QVERIFY(QFile::exists(testsupport::saveScreen(&row, "voice-row-playing")));

        row.tap(m_player.get()); // pause
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->getTaviStu(), 2);
        QVERIFY(row.idle());
        QVERIFY(!TaviPlayViewController::shareimg()->isAnimating());

        row.tap(m_player.get()); // resume, same player, no download
        QVERIFY(m_player->isPlaying());
        QCOMPARE(AudioPlayerFake::last(), fake);
        QVERIFY(!row.idle());
        QVERIFY(TaviPlayViewController::shareimg()->isAnimating());
        QCOMPARE(fake->calls(), (QStringList {"play", "pause", "play"}));

        fake->finish();
        QCOMPARE(row.finishes, 1);
        QVERIFY(row.idle());
        QVERIFY(!TaviPlayViewController::shareimg()->isAnimating());
        // The state stays 1 after the end, so the next tap cannot rely on it to choose between
        // pausing and playing again.
        QCOMPARE(m_player->getTaviStu(), 1);

        row.tap(m_player.get()); // ended by itself: plays again from the cache
        QVERIFY(m_player->isPlaying());
        // The finished player is used again, so a replay creates no new one and sends no request.
        QCOMPARE(AudioPlayerFake::last(), fake);
        QCOMPARE(m_server->hits("/clips/1.amr"), 1);
    }

    void hitPlaysAtOnce()
    {
        const QString url = m_server->url("/clips/2.amr");
        // Placing a WAV under the expected name is all it takes to make the clip count as cached.
        // The start then happens inside the tap itself, which is why the spy is checked without
        // waiting.
        QVERIFY(writeFile(TaviPlayViewController::wavPath(url), toneWav(10)));
        QSignalSpy started(m_player.get(), &TaviPlayViewController::clipStarted);
        Row row(url);
        row.tap(m_player.get());
        QCOMPARE(started.count(), 1);
        QVERIFY(playing());
        QVERIFY(!TaviPlayViewController::sharex()->isAnimating());
        QVERIFY(TaviPlayViewController::shareimg()->isAnimating());
        QCOMPARE(TaviPlayViewController::shareimg()->animationImages().size(), 3);
        QVERIFY(!TaviPlayViewController::shareimg()->animationImages().first().isNull());
        QCOMPARE(m_server->totalHits(), 0);
        // The stored address and its WAV make the clip "this one".
        QVERIFY(m_player->isThisMp3(url));
        QVERIFY(!m_player->isThisMp3(url + "x"));
        // After the cache is emptied the same address is no longer ready.
        QDir(cacheDir()).removeRecursively();
        // The address is still the stored one; the answer changes because the WAV is looked for on
        // disk at each call.
        QVERIFY(!m_player->isThisMp3(url));
    }

    // An MP3 is stored as received under clipPath(), without ".wav", and isThisMp3() stays false
    // for it. A second request for the same address therefore downloads it again.
    void mp3IsFetchedEveryTime()
    {
        const QString url = m_server->url("/q/1.mp3");
        ClipServer::Reply r;
        r.contentType = "audio/mpeg";
        // The length is given explicitly because the bytes contain zeros, which would end a plain
        // string early. The body has 10 + 2000 bytes.
        r.body = QByteArray("ID3\x03\0\0\0\0\0\0", 10) + QByteArray(2000, '\x11');
        m_server->route("/q/1.mp3", r);
        QSignalSpy started(m_player.get(), &TaviPlayViewController::clipStarted);
        m_player->playByUrlStr2(url);
        QVERIFY(waitFor(started));
        QCOMPARE(AudioPlayerFake::last()->url(),
                 QUrl::fromLocalFile(TaviPlayViewController::clipPath(url)));
        QCOMPARE(readFile(TaviPlayViewController::clipPath(url)), r.body);
        QVERIFY(!m_player->isThisMp3(url));
        m_player->playByUrlStr2(url);
        QVERIFY(waitFor(started, 2));
        QCOMPARE(m_server->hits("/q/1.mp3"), 2);
    }

    // Base64 names may hold "/": the exact name still works and stays inside TaviAmr.
    void namesWithSlashes_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("inside") << false;
        QTest::newRow("at the end") << true;
    }
    void namesWithSlashes()
    {
        QFETCH(bool, atEnd);
        QString path;
        // The server's own address is part of the encoded text, so a fixed path could not
        // guarantee where a slash falls. The loop varies the number of "a" characters (0 to 2) to
        // shift the grouping and the number after "x=" to change the content: i = 4 gives
        // "/ca.amr?x=1~?". A "?" that is the third byte of a group ends in six one bits and
        // encodes to "/".
        for (int i = 0; i < 100000 && path.isEmpty(); ++i) {
            // "~" and "?" are mostly one bits; shifting them by a few characters moves
            // them across the Base64 groups.
            const QString candidate
                = QString("/c%1.amr?x=%2~?").arg(QString(i % 3, 'a')).arg(i / 3);
            // mid(8) cuts off "TaviAmr/", whose own slash would satisfy the search every time.
            const QString key = TaviPlayViewController::keyName(m_server->url(candidate)).mid(8);
            if (atEnd ? key.endsWith('/') : (key.contains('/') && !key.endsWith('/')))
                path = candidate;
        }
        QVERIFY(!path.isEmpty());
        const QString url = m_server->url(path);
        m_server->route(path, amrReply());
        QSignalSpy started(m_player.get(), &TaviPlayViewController::clipStarted);
        m_player->playByUrlStr2(url);
        QVERIFY(waitFor(started));
        const QString wav = TaviPlayViewController::wavPath(url);
        // Base64 may put two slashes side by side, and cleanPath() folds them into one, so
        // wavPath() has to return the folded form. With a slash at the end of the key the file is
        // named just ".wav" inside a folder.
        QCOMPARE(wav,
                 QDir::cleanPath(platform::Paths::documents() + '/'
                                 + TaviPlayViewController::keyName(url) + ".wav"));
        QVERIFY(QFile::exists(wav));
        QVERIFY(m_player->isThisMp3(url));
        // The whole home is searched, not just the cache, so a name that led out of TaviAmr would
        // show up here.
        for (const QString &f : filesUnder(platform::Paths::home()))
            QVERIFY2(f.startsWith("Documents/TaviAmr/") || f.startsWith("Library/"), qPrintable(f));
    }

    // Whatever goes wrong with a download, the spinner stops, the row is idle again, no
    // WAV counts as cached, and the next tap tries again.
    void failedDownloads_data()
    {
        // The server mode travels as an int and is cast back in the test.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("mode");

        const QByteArray html = ClipServer::htmlPage(404);
        QTest::newRow("404 page") << 404 << QByteArray("text/html") << html
                                  << int(ClipServer::Mode::Whole);
        QTest::newRow("500 page") << 500 << QByteArray("text/html") << ClipServer::htmlPage(500)
                                  << int(ClipServer::Mode::Whole);
        // A success status does not prove that a clip came. This row and the next send a page with
        // status 200, the second one under a neutral content type, so the content itself has to be
        // judged.
        QTest::newRow("200 html page") << 200 << QByteArray("text/html; charset=utf-8") << html
                                       << int(ClipServer::Mode::Whole);
        QTest::newRow("200 html as octets") << 200 << QByteArray("application/octet-stream") << html
                                            << int(ClipServer::Mode::Whole);
        // The reverse case: the body begins like a clip, but the status is an error.
        QTest::newRow("404 with amr body") << 404 << QByteArray("application/octet-stream")
                                           << QByteArray("#!AMR\n") << int(ClipServer::Mode::Whole);
        QTest::newRow("not an amr file")
            << 200 << QByteArray("audio/amr") << QByteArray(3000, '\x42')
            << int(ClipServer::Mode::Whole);
        QTest::newRow("magic only") << 200 << QByteArray("audio/amr") << QByteArray("#!AMR\n")
                                    << int(ClipServer::Mode::Whole);
        QTest::newRow("empty") << 200 << QByteArray("audio/amr") << QByteArray()
                               << int(ClipServer::Mode::Whole);
        QTest::newRow("closed connection")
            << 200 << QByteArray("audio/amr") << QByteArray() << int(ClipServer::Mode::Close);
        // The body here is empty because failedDownloads() puts m_amr in its place. The clip is
        // thus valid as far as it goes, and only the missing rest makes it fail.
        QTest::newRow("cut short")
            << 200 << QByteArray("audio/amr") << QByteArray() << int(ClipServer::Mode::CutShort);
    }
    void failedDownloads()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, mode);
        ClipServer::Reply r;
        r.status = status;
        r.contentType = contentType;
        r.body = mode == int(ClipServer::Mode::CutShort) ? m_amr : body;
        r.mode = ClipServer::Mode(mode);
        m_server->route("/bad.amr", r);
        const QString url = m_server->url("/bad.amr");
        Row row(url);
        QSignalSpy failed(m_player.get(), &TaviPlayViewController::clipFailed);
        const int playersBefore = AudioPlayerFake::createdCount();
        // With this setting the tap switches proximity monitoring on, which lets the test see that
        // a failure switches it off again.
        platform::UserDefaults::standard().setObject("1", "TingTong");
        row.tap(m_player.get());
        QVERIFY(platform::AudioSession::sharedInstance().isProximityMonitoringEnabled());
        QVERIFY(TaviPlayViewController::sharex()->isAnimating());
        QVERIFY(waitFor(failed));
        QVERIFY(!TaviPlayViewController::sharex()->isAnimating());
        QVERIFY(!TaviPlayViewController::shareimg()->isAnimating());
        QVERIFY(!platform::AudioSession::sharedInstance().isProximityMonitoringEnabled());
        QVERIFY(row.idle());
        QCOMPARE(row.finishes, 1);
        QVERIFY(!m_player->isFetching(url));
        // Neither the raw download nor a partly written WAV may remain, because a leftover WAV
        // would count as a cached clip on the next tap.
        QCOMPARE(filesUnder(cacheDir()), QStringList());
        QVERIFY(!playing());
        // The count of created players is unchanged, so the failure was caught before any playback
        // was tried.
        QCOMPARE(AudioPlayerFake::createdCount(), playersBefore);

        // The next tap asks again; this time the server has the clip. (Qt's HTTP client
        // itself sends a request once more when a connection closes before any answer.)
        const int asked = m_server->hits("/bad.amr");
        m_server->route("/bad.amr", amrReply());
        QSignalSpy started(m_player.get(), &TaviPlayViewController::clipStarted);
        row.tap(m_player.get());
        QVERIFY(waitFor(started));
        QCOMPARE(m_server->hits("/bad.amr"), asked + 1);
        QVERIFY(playing());
        platform::UserDefaults::standard().removeObjectForKey("TingTong");
    }

    void stalledDownloadTimesOut()
    {
        // The clock goes manual before the tap, so that the download's time limit is measured on
        // it and the test need not wait in real time.
        platform::Clock::instance().setManual(true);
        ClipServer::Reply r = amrReply();
        r.mode = ClipServer::Mode::Hold;
        m_server->route("/slow.amr", r);
        Row row(m_server->url("/slow.amr"));
        QSignalSpy failed(m_player.get(), &TaviPlayViewController::clipFailed);
        row.tap(m_player.get());
        // The request has to reach the server before the clock moves; otherwise the test would not
        // show a download that stalls after being sent.
        QTRY_COMPARE(m_server->hits("/slow.amr"), 1);
        // Stops 100 ms short of the limit, and the later step of 200 ms ends 100 ms past it.
        // Posted events are delivered in between, so a timeout that came too early would be
        // counted.
        platform::Clock::instance().advance(TaviPlayViewController::downloadTimeoutMs - 100);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(failed.count(), 0);
        QVERIFY(TaviPlayViewController::sharex()->isAnimating());
        platform::Clock::instance().advance(200);
        QVERIFY(waitFor(failed));
        QVERIFY(row.idle());
        QVERIFY(!TaviPlayViewController::sharex()->isAnimating());
    }

    void oversizedDownloadIsRefused()
    {
        ClipServer::Reply r = amrReply();
        // Only the announced length is one byte over the limit; the body is the usual one-second
        // clip, so no large amount of data has to be made.
        r.declaredLength = TaviPlayViewController::maxClipBytes + 1;
        m_server->route("/huge.amr", r);
        Row row(m_server->url("/huge.amr"));
        QSignalSpy failed(m_player.get(), &TaviPlayViewController::clipFailed);
        row.tap(m_player.get());
        QVERIFY(waitFor(failed));
        QVERIFY(row.idle());
        QCOMPARE(filesUnder(cacheDir()), QStringList());
    }

    void addressesThatAreNotWebAddresses()
    {
        Row row("ftp://127.0.0.1/x.amr");
        // The scheme is refused within the tap, so the failure is counted without waiting and no
        // request is made.
        QSignalSpy failed(m_player.get(), &TaviPlayViewController::clipFailed);
        row.tap(m_player.get());
        QCOMPARE(failed.count(), 1);
        QVERIFY(row.idle());
        QVERIFY(!TaviPlayViewController::sharex()->isAnimating());
    }

    // Taps during one download start one download; the clip tapped last is the one that
    // plays, and the other stays cached.
    void tapsDuringADownload()
    {
        // The first clip is held back by the server until release(), which gives the second one
        // time to be tapped, fetched and started.
        ClipServer::Reply held = amrReply();
        held.mode = ClipServer::Mode::Hold;
        m_server->route("/a.amr", held);
        m_server->route("/b.amr", amrReply());
        Row a(m_server->url("/a.amr"));
        Row b(m_server->url("/b.amr"));
        QSignalSpy started(m_player.get(), &TaviPlayViewController::clipStarted);
        a.tap(m_player.get());
        a.tap(m_player.get());
        QTRY_COMPARE(m_server->hits("/a.amr"), 1);
        b.tap(m_player.get());
        QVERIFY(a.idle()); // "StopImg" reached row a
        QCOMPARE(TaviPlayViewController::sharex()->parentWidget(), b.soundView);
        QVERIFY(waitFor(started));
        QCOMPARE(started.first().first().toString(), b.clipUrl);
        // A QPointer shows whether the first clip's late arrival replaced this player, since a
        // replaced player is destroyed.
        QPointer<AudioPlayerFake> bPlayer = playing();
        QVERIFY(bPlayer);

        QSignalSpy failed(m_player.get(), &TaviPlayViewController::clipFailed);
        m_server->release("/a.amr");
        // The end of the fetch alone is not enough: work queued behind it might still start the
        // wrong clip. Only once the queue is idle do the unchanged counts mean anything.
        QTRY_VERIFY(!m_player->isFetching(a.clipUrl));
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(started.count(), 1);
        QCOMPARE(failed.count(), 0);
        QVERIFY(bPlayer && bPlayer->isPlaying());
        QCOMPARE(m_server->hits("/a.amr"), 1);
        QVERIFY(QFile::exists(TaviPlayViewController::wavPath(a.clipUrl)));
    }

    // The lent views are the player's: a row that goes away never takes them along.
    void rowDestroyedWhilePlaying()
    {
        const QString url = m_server->url("/d.amr");
        QVERIFY(writeFile(TaviPlayViewController::wavPath(url), toneWav(10)));
        // Built on the heap so that deleting the list destroys the row and its sound view. Qt
        // deletes child widgets with their parent, so the lent views survive only if they are
        // detached in time.
        auto *list = new QWidget;
        auto *row = new Row(url, list);
        row->tap(m_player.get());
        QVERIFY(playing());
        QPointer<TaviSpinnerView> spinner = TaviPlayViewController::sharex();
        QPointer<platform::ImageView> speaker = TaviPlayViewController::shareimg();
        QCOMPARE(speaker->parentWidget(), row->soundView);
        delete list; // the row goes with its table
        QVERIFY(spinner);
        QVERIFY(speaker);
        // The speaker has no parent now, and the controller has dropped the row as its delegate,
        // so the finish below reaches no destroyed object.
        QCOMPARE(speaker->parentWidget(), nullptr);
        QCOMPARE(m_player->delegate(), nullptr);
        AudioPlayerFake::last()->finish(); // nobody left to tell
        QVERIFY(!speaker->isAnimating());

        Row next(url);
        next.tap(m_player.get());
        // The next row receives the very same view object, not a new one.
        QCOMPARE(TaviPlayViewController::shareimg(), speaker.data());
        QCOMPARE(speaker->parentWidget(), next.soundView);
        QVERIFY(m_player->isPlaying());
    }

    void proximityRule_data()
    {
        QTest::addColumn<QVariant>("tingTong");
        QTest::addColumn<bool>("on");
        QTest::newRow("missing") << QVariant() << false;
        // An empty text counts the same as a missing setting; only a text with content switches
        // monitoring on.
        QTest::newRow("empty") << QVariant(QString("")) << false;
        QTest::newRow("set") << QVariant(QString("1")) << true;
    }
    void proximityRule()
    {
        QFETCH(QVariant, tingTong);
        QFETCH(bool, on);
        // An invalid QVariant marks the row in which the key is not written at all.
        if (tingTong.isValid())
            platform::UserDefaults::standard().setObject(tingTong, "TingTong");
        const QString url = m_server->url("/p.amr");
        QVERIFY(writeFile(TaviPlayViewController::wavPath(url), toneWav(10)));
        auto &session = platform::AudioSession::sharedInstance();
        m_player->playByUrlStr2(url);
        QCOMPARE(session.isProximityMonitoringEnabled(), on);
        // Monitoring follows the sound, not the clip: it goes off on pause, is decided anew from
        // the setting on play(), and goes off again at the end.
        m_player->pause();
        QVERIFY(!session.isProximityMonitoringEnabled());
        m_player->play();
        QCOMPARE(session.isProximityMonitoringEnabled(), on);
        AudioPlayerFake::last()->finish();
        QVERIFY(!session.isProximityMonitoringEnabled());
        platform::UserDefaults::standard().removeObjectForKey("TingTong");
    }

    void stopTellsTheRow()
    {
        const QString url = m_server->url("/s.amr");
        QVERIFY(writeFile(TaviPlayViewController::wavPath(url), toneWav(10)));
        Row row(url);
        int tavis = 0;
        // This second way of hearing about the stop is independent of the delegate. It receives an
        // empty text, and one stop() must call it exactly once.
        m_player->setTavi([&](const QString &text) {
            QCOMPARE(text, QString(""));
            ++tavis;
        });
        row.tap(m_player.get());
        // The second animation is started by hand, so that stop() has both of them to halt.
        m_player->playImg2();
        QVERIFY(TaviPlayViewController::shareimg2()->isAnimating());
        m_player->stop();
        QCOMPARE(row.finishes, 1);
        QCOMPARE(tavis, 1);
        QVERIFY(row.idle());
        QVERIFY(m_player->isOver());
        QVERIFY(!TaviPlayViewController::shareimg()->isAnimating());
        QVERIFY(!TaviPlayViewController::shareimg2()->isAnimating());
    }

    // playByUrlStr3() together with pause2() and play2() drives shareimg2 and leaves shareimg
    // still, so the two kinds of screen do not animate each other's view.
    void secondAnimationForPlayByUrlStr3()
    {
        const QString url = m_server->url("/m.amr");
        QVERIFY(writeFile(TaviPlayViewController::wavPath(url), toneWav(10)));
        m_player->playByUrlStr3(url);
        QVERIFY(TaviPlayViewController::shareimg2()->isAnimating());
        QVERIFY(!TaviPlayViewController::shareimg()->isAnimating());
        m_player->pause2();
        QVERIFY(!TaviPlayViewController::shareimg2()->isAnimating());
        m_player->play2();
        QVERIFY(TaviPlayViewController::shareimg2()->isAnimating());
        // Ten frames of 20 ms are 0.2 s, and the seek to 0.1 lands in the middle of the clip.
        QCOMPARE(m_player->getDuraTime(), 0.2);
        m_player->seekToTime(0.1);
        QCOMPARE(m_player->getNowTime(), 0.1);
        m_player->setVoluem(0.5);
        QCOMPARE(AudioPlayerFake::last()->volume(), 0.5f);
    }

    // A clip whose sound fails once it was started (the backend gave up on it, or it never got
    // on) sends the row back to idle; the row's next tap starts the clip anew instead of
    // showing it playing over the failed player, and the resume of playByUrlStr3's clip
    // shows no animation.
    void failedClipStartsAnewOnTheNextTap()
    {
        const QString url = m_server->url("/f.amr");
        QVERIFY(writeFile(TaviPlayViewController::wavPath(url), toneWav(10)));
        Row row(url);
        row.tap(m_player.get());
        AudioPlayerFake *failing = playing();
        QVERIFY(failing);
        failing->failDecode("The sound did not start within 8 s.");
        QCOMPARE(row.finishes, 1);
        QVERIFY(row.idle());
        QVERIFY(!m_player->isPlaying());
        QVERIFY(m_player->isOver());
        QVERIFY(!TaviPlayViewController::shareimg()->isAnimating());

        const int made = AudioPlayerFake::createdCount();
        row.tap(m_player.get());
        // After a natural end the old player is played again, but after an error exactly one new
        // player is made. The cached WAV is still used, so the server sees no request.
        QCOMPARE(AudioPlayerFake::createdCount(), made + 1);
        QVERIFY(playing());
        QVERIFY(playing() != failing);
        QVERIFY(!row.idle());
        QVERIFY(TaviPlayViewController::shareimg()->isAnimating());
        QCOMPARE(m_server->totalHits(), 0);

        playing()->failDecode();
        QVERIFY(row.idle());
        // play2() has only a failed player to resume here, so it must leave both the animation and
        // the finished state as they are.
        m_player->play2();
        QVERIFY(!TaviPlayViewController::shareimg2()->isAnimating());
        QVERIFY(m_player->isOver());
    }

    // A cached WAV that turns out unplayable sends the row back to idle.
    void unplayableCachedClip()
    {
        const QString url = m_server->url("/u.amr");
        // The cache check asks only whether the file exists, so a bad WAV is noticed at playback.
        // That happens within the tap, and the row gets its one finish call although the clip
        // never began.
        QVERIFY(writeFile(TaviPlayViewController::wavPath(url), "not a sound"));
        Row row(url);
        row.tap(m_player.get());
        QVERIFY(row.idle());
        QCOMPARE(row.finishes, 1);
        QVERIFY(!m_player->isPlaying());
        QVERIFY(!TaviPlayViewController::shareimg()->isAnimating());
    }
};

// The rows and the lent views are widgets, so this test needs a full application object.
QTEST_MAIN(tst_TaviPlayer)
#include "tst_taviplayer.moc"
