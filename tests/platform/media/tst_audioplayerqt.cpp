#include "common/voice/VoiceConverter.h"
#include "platform/core/Clock.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/qt/AudioPlayerQt.h"
#include "platform/media/qt/AudioPlayerWorker.h"

#include "PipeWriter.h"
#include "TestClips.h"
#include "TestHome.h"
#include "ThreadDrain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using pipewriter::openWriter;
using pipewriter::writeAll;

// How long the media backend may take to load, start or end a sound on a starved machine. A
// bound on waits for those, never a pause: a machine that keeps up ends each wait at once.
constexpr int backendMs = 60000;

// The real player on Qt Multimedia. The machines that run the tests may have no audio
// device: the sound must still load and either play through to its end or be refused with
// a decode error, never hang or crash.
class tst_AudioPlayerQt : public QObject
{
    Q_OBJECT

private:
    QString m_home;

    static QByteArray toneWav(int ms)
    {
        const int samples = 8 * ms;
        QByteArray pcm(samples * 2, '\0');
        for (int i = 0; i < samples; ++i)
            qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / 8000.0)),
                                    pcm.data() + 2 * i);
        return VoiceConverter::wavHeader(pcm.size()) + pcm;
    }

    QString writeTone(const QString &name, int ms)
    {
        const QString path = m_home + '/' + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(toneWav(ms));
        return path;
    }

    // How a played sound ended: through to its end, or refused by the media backend.
    struct Ends
    {
        explicit Ends(platform::AudioPlayer *player)
            : finished(player, &platform::AudioPlayer::didFinishPlaying)
            , failed(player, &platform::AudioPlayer::decodeErrorDidOccur)
        { }
        qsizetype count() const { return finished.count() + failed.count(); }
        // What the backend said when it refused the sound; empty when it played.
        QString refusal() const
        {
            return failed.isEmpty() ? QString() : failed.first().first().toString();
        }

        QSignalSpy finished;
        QSignalSpy failed;
    };

private Q_SLOTS:
    void initTestCase() { TESTCLIPS_LOAD_BACKEND(); }
    void init()
    {
        m_home = testsupport::useFreshHome();
        platform::AudioPlayer::setFactory({});
    }

    // Everything queued on the audio thread has run, and what it reported has been delivered
    // here: a second report of one end would have arrived by now.
    static void drainAudioThread()
    {
        testsupport::drainThread(platform::AudioPlayerWorker::thread());
    }

    void refusesWhatItCannotOpen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("amr") << QByteArray("#!AMR\n<\0\0\0\0", 11) << true;
        QTest::newRow("html page") << QByteArray("<html><body>404</body></html>") << true;
    }
    void refusesWhatItCannotOpen()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString path = m_home + "/x.wav";
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY(!platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
        QVERIFY(!platform::AudioPlayer::createWithData(content));
    }

    void playsRealWav()
    {
        const QString path = writeTone("tone.wav", 400);
        std::unique_ptr<platform::AudioPlayer> player(
            platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
        QVERIFY(player);
        QVERIFY(qobject_cast<platform::AudioPlayerQt *>(player.get()));
        QCOMPARE(player->url(), QUrl::fromLocalFile(path));
        QVERIFY(qAbs(player->duration() - 0.4) < 0.05);
        player->setVolume(0.5f);
        QCOMPARE(player->volume(), 0.5f);
        const Ends ends(player.get());
        QElapsedTimer t;
        t.start();
        QVERIFY(player->play());
        QVERIFY(player->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(ends.count() > 0, backendMs);
        qInfo() << "ended after" << t.elapsed() << "ms;"
                << (ends.failed.isEmpty() ? "played through" : "refused:") << ends.refusal();
        QVERIFY(!player->isPlaying());
        drainAudioThread();
        QCOMPARE(ends.count(), 1);
    }

    void pauseKeepsPosition()
    {
        const QString path = writeTone("long.wav", 3000);
        std::unique_ptr<platform::AudioPlayer> player(
            platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
        QVERIFY(player);
        player->play();
        player->pause();
        QVERIFY(!player->isPlaying());
        player->setCurrentTime(1.0);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->currentTime() - 1.0) < 0.1, backendMs);
        player->stop();
        QVERIFY(!player->isPlaying());
    }

    // Players are recycled between sounds; the next sound must start clean.
    void nextSoundStartsClean()
    {
        platform::AudioPlayer::warmUp();
        const QString first = writeTone("first.wav", 2000);
        const QString second = writeTone("second.wav", 300);
        std::unique_ptr<platform::AudioPlayer> player(
            platform::AudioPlayer::create(QUrl::fromLocalFile(first)));
        QVERIFY(player);
        player->setVolume(0.2f);
        player->play();
        player->setCurrentTime(1.5);
        player.reset(platform::AudioPlayer::create(QUrl::fromLocalFile(second)));
        QVERIFY(player);
        QCOMPARE(player->volume(), 1.0f);
        QVERIFY(player->currentTime() < 0.05);
        const Ends ends(player.get());
        QVERIFY(player->play());
        QTRY_VERIFY_WITH_TIMEOUT(ends.count() > 0, backendMs);
        QVERIFY(qAbs(player->duration() - 0.3) < 0.05);
        drainAudioThread();
        QCOMPARE(ends.count(), 1);

        // The replaced players, silenced when replaced and emptied once the event loop ran,
        // serve the next sound as clean as a new one.
        player.reset(platform::AudioPlayer::create(QUrl::fromLocalFile(first)));
        QVERIFY(player);
        QCOMPARE(player->volume(), 1.0f);
        QVERIFY(player->currentTime() < 0.05);
        QVERIFY(player->play());
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTime() > 0 || !player->isPlaying(), backendMs);
    }

    // The media backend readies a sound synchronously when given it and when told to play,
    // and may wait there on its own streaming threads. A sound whose source is slow to open
    // (here a pipe whose writer comes only once the GUI thread has been seen turning) holds up
    // the audio thread alone: the GUI thread answers all along and the sound still plays.
    void guiThreadNeverWaitsForTheBackend()
    {
        const QString path = m_home + "/late.wav";
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        const QByteArray wav = toneWav(200); // fits the smallest pipe buffer (a page)
        // A reader that only looks and closes makes the next write fail instead of ending us.
        const auto restorePipeAction = pipewriter::ignoreBrokenPipes();
        std::atomic<int> beats = 0;
        QTimer heartbeat;
        heartbeat.setInterval(5);
        connect(&heartbeat, &QTimer::timeout, this, [&beats] { ++beats; });
        heartbeat.start();
        std::atomic<bool> guiAnswered = false;
        std::atomic<bool> letIn = false;
        std::atomic<bool> done = false;
        std::thread writer([&] {
            using namespace std::chrono;
            const QByteArray name = QFile::encodeName(path);
            // First the player's look at the header,
            if (!pipewriter::feedFirstReader(name, wav))
                return;
            // then the backend's own readers (it opens the file more than once), let in only
            // once the GUI thread has turned its event loop again and again since (or after
            // 4 s, to end the test).
            const int from = beats;
            const auto deadline = steady_clock::now() + seconds(4);
            while (beats < from + 40 && steady_clock::now() < deadline)
                std::this_thread::sleep_for(milliseconds(1));
            guiAnswered = beats >= from + 40;
            letIn = true;
            while (!done) {
                const int body = openWriter(name, steady_clock::now() + milliseconds(50));
                if (body >= 0)
                    writeAll(body, wav);
            }
        });
        const auto joined = qScopeGuard([&] {
            done = true;
            writer.join();
        });
        std::unique_ptr<platform::AudioPlayer> player(
            platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
        QVERIFY(player);
        const Ends ends(player.get());
        QVERIFY(player->play());
        QTRY_VERIFY_WITH_TIMEOUT(letIn, backendMs);
        QVERIFY2(guiAnswered, "the GUI thread stopped while the backend opened the sound");
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTime() > 0 || ends.count() > 0, 60000);
        qInfo() << (ends.failed.isEmpty() ? "played" : "refused:") << ends.refusal();
    }

    // A sound whose pipeline never gets on (here its source is opened by the backend but
    // never gives a byte, as a pipeline that deadlocked while starting gives none) is reported
    // failed once the start limit has passed on the application's clock, not before. Its
    // media player, whose teardown would wait for the stuck source, holds up no later sound.
    void stuckStartIsReportedFailed()
    {
        platform::Clock::instance().setManual(true);
        const auto realClock = qScopeGuard([] { platform::Clock::instance().setManual(false); });
        const QString path = m_home + "/stuck.wav";
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        const auto restorePipeAction = pipewriter::ignoreBrokenPipes();
        std::atomic<bool> made = false;
        std::atomic<bool> held = false;
        std::atomic<bool> done = false;
        std::thread writer([&] {
            using namespace std::chrono;
            const QByteArray name = QFile::encodeName(path);
            // The player's look at the header gets a whole sound,
            if (!pipewriter::feedFirstReader(name, toneWav(200)))
                return;
            while (!made && !done)
                std::this_thread::sleep_for(milliseconds(1));
            // the backend's reader nothing, until the test ends.
            const int body = openWriter(name, steady_clock::now() + seconds(10));
            held = body >= 0;
            while (!done)
                std::this_thread::sleep_for(milliseconds(1));
            if (body >= 0)
                ::close(body);
        });
        const auto joined = qScopeGuard([&] {
            done = true;
            writer.join();
        });
        std::unique_ptr<platform::AudioPlayer> stuck(
            platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
        made = true;
        QVERIFY(stuck);
        QSignalSpy failed(stuck.get(), &platform::AudioPlayer::decodeErrorDidOccur);
        QVERIFY(stuck->play());
        QTRY_VERIFY_WITH_TIMEOUT(held, backendMs);
        drainAudioThread();
        platform::Clock::instance().advance(platform::AudioPlayerQt::startLimitMs - 1);
        QCOMPARE(failed.count(), 0);
        QVERIFY(stuck->isPlaying());
        QCOMPARE(stuck->currentTime(), 0.0);
        platform::Clock::instance().advance(1);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!stuck->isPlaying());
        QVERIFY(!stuck->play());

        // Not waited for: the audio thread may be held up, which is what is looked at here.
        stuck.reset();
        const QString next = writeTone("next.wav", 200);
        std::unique_ptr<platform::AudioPlayer> player(
            platform::AudioPlayer::create(QUrl::fromLocalFile(next)));
        QVERIFY(player);
        const Ends ends(player.get());
        QVERIFY(player->play());
        QTRY_VERIFY_WITH_TIMEOUT(ends.count() > 0, backendMs);
        qInfo() << (ends.failed.isEmpty() ? "the next sound played" : "the next sound was refused:")
                << ends.refusal();
    }

    // A start that takes nearly the limit is not given up, nor is a sound that has begun,
    // however long it then plays or when it is played again after a pause.
    void slowStartIsNotGivenUp()
    {
        platform::Clock::instance().setManual(true);
        const auto realClock = qScopeGuard([] { platform::Clock::instance().setManual(false); });
        const QString path = writeTone("slow.wav", 3000);
        std::unique_ptr<platform::AudioPlayer> player(
            platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
        QVERIFY(player);
        QSignalSpy failed(player.get(), &platform::AudioPlayer::decodeErrorDidOccur);
        QVERIFY(player->play());
        platform::Clock::instance().advance(platform::AudioPlayerQt::startLimitMs - 1);
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTime() > 0 || !failed.isEmpty(), backendMs);
        if (!failed.isEmpty())
            QSKIP("the media backend refused the sound on this machine");
        platform::Clock::instance().advance(10 * platform::AudioPlayerQt::startLimitMs);
        QVERIFY(failed.isEmpty());
        QVERIFY(player->isPlaying());
        // Paused and played again, it is heard at once where it was.
        player->pause();
        QVERIFY(player->play());
        platform::Clock::instance().advance(10 * platform::AudioPlayerQt::startLimitMs);
        QVERIFY(failed.isEmpty());
    }

    // Bytes read so far by one thread of this process (`tid`), or by all of them (0), gone
    // ones included.
    static qint64 bytesRead(pid_t tid = 0)
    {
        QFile io(tid ? QString("/proc/self/task/%1/io").arg(tid) : QString("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = io.readLine(); // "rchar: N"
        return line.startsWith("rchar:") ? line.mid(6).trimmed().toLongLong() : -1;
    }

    // The backend deadlocks when a decoder announces its stream while setSource is still
    // seeking the new pipeline to its start. A file's bytes therefore come through the audio
    // thread, which is inside setSource then: the backend's own threads never read the file.
    void aFileIsReadThroughTheAudioThread()
    {
        const QString path = writeTone("through.wav", 1500);
        const qint64 size = QFileInfo(path).size();
        // A sound played first, so that the backend's plugins are loaded before the count.
        {
            std::unique_ptr<platform::AudioPlayer> first(
                platform::AudioPlayer::createWithData(toneWav(100)));
            QVERIFY(first);
            const Ends ends(first.get());
            QVERIFY(first->play());
            QTRY_VERIFY_WITH_TIMEOUT(ends.count() > 0, backendMs);
        }
        pid_t audio = 0;
        auto *probe = new QObject;
        probe->moveToThread(platform::AudioPlayerWorker::thread());
        QMetaObject::invokeMethod(
            probe, [&audio] { audio = pid_t(::gettid()); }, Qt::BlockingQueuedConnection);
        probe->deleteLater();
        const pid_t gui = pid_t(::gettid());
        const qint64 allBefore = bytesRead();
        const qint64 audioBefore = bytesRead(audio);
        const qint64 guiBefore = bytesRead(gui);
        QVERIFY(allBefore >= 0 && audioBefore >= 0 && guiBefore >= 0);
        {
            std::unique_ptr<platform::AudioPlayer> player(
                platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
            QVERIFY(player);
            const Ends ends(player.get());
            QVERIFY(player->play());
            QTRY_VERIFY_WITH_TIMEOUT(ends.count() > 0, backendMs);
            QVERIFY(ends.failed.isEmpty());
        }
        drainAudioThread();
        const qint64 byAudio = bytesRead(audio) - audioBefore;
        // The header is looked at on the GUI thread before the sound is handed over.
        const qint64 byOthers = bytesRead() - allBefore - byAudio - (bytesRead(gui) - guiBefore);
        qInfo() << "file" << size << "bytes; read on the audio thread" << byAudio << "elsewhere"
                << byOthers;
        QVERIFY(byAudio >= size);
        QVERIFY(byOthers < size);
    }

    void playsBytesInMemory()
    {
        const QString path = writeTone("mem.wav", 200);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        std::unique_ptr<platform::AudioPlayer> player(
            platform::AudioPlayer::createWithData(f.readAll()));
        QVERIFY(player);
        QVERIFY(player->url().isEmpty());
        const Ends ends(player.get());
        QVERIFY(player->play());
        QTRY_VERIFY_WITH_TIMEOUT(ends.count() > 0, backendMs);
    }
};

QTEST_MAIN(tst_AudioPlayerQt)
#include "tst_audioplayerqt.moc"
