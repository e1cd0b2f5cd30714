#include "common/voice/VoiceConverter.h"
#include "platform/core/Clock.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/VideoThreads.h"
#include "platform/media/qt/AudioPlayerQt.h"
#include "platform/media/qt/AudioPlayerWorker.h"
#include "platform/media/qt/ThumbnailGeneratorQt.h"
#include "platform/media/qt/ThumbnailWorker.h"
#include "platform/media/qt/VideoBackendQt.h"

#include "PipeWriter.h"
#include "TestHome.h"
#include "ThreadDrain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

using pipewriter::openWriter;
using pipewriter::writeAll;

QByteArray silenceWav(int ms)
{
    const QByteArray pcm(16 * ms, '\0');
    return VoiceConverter::wavHeader(quint32(pcm.size())) + pcm;
}

// Writes `ms` of silence as a sound file at `path`.
bool writeSilence(const QString &path, int ms)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(silenceWav(ms)) > 0;
}

const char *childVariable = "VELMORA_AUDIO_EXIT_CHILD";

// The application that ends while its audio thread opens a sound.
std::atomic<bool> ending = false;
std::atomic<bool> done = false;
std::thread *writer = nullptr;
// Deleted once it has finished and been joined.
QPointer<QThread> audioThread;

// The first post routine to run: the sound's source lets the backend in only now.
void letTheSoundIn()
{
    ending = true;
}

// A child's verdict, given from a post routine as the media backend is about to go: `fault` on
// the error output, the process ended at once (what comes next may reach freed plugin data),
// or else `fine` on the output.
void judge(bool held, const char *fault, const char *fine)
{
    if (!held) {
        std::fprintf(stderr, "%s\n", fault);
        std::fflush(stderr);
        std::_Exit(3);
    }
    if (fine) {
        std::printf("%s\n", fine);
        std::fflush(stdout);
    }
}

// Called by the last post routine: by now the media backend is about to go with the rest of
// the process.
void requireTheAudioThreadEnded()
{
    judge(!audioThread || audioThread->isFinished(),
          "the audio thread still runs as the media backend goes", nullptr);
}

void lookAtTheAudioThread()
{
    done = true;
    if (writer)
        writer->join();
    requireTheAudioThreadEnded();
    std::printf("the audio thread ended first\n");
    std::fflush(stdout);
}

int runChild(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    // Registered before anything of the media module, so it runs after all of its routines.
    qAddPostRoutine(lookAtTheAudioThread);
    const QString path = testsupport::useFreshHome() + "/late.wav";
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return 2;
    const QByteArray wav = silenceWav(100); // fits the smallest pipe buffer (a page)
    writer = new std::thread([name = QFile::encodeName(path), wav] {
        using namespace std::chrono;
        // The player's look at the header, then, once the application ends, the backend's
        // readers, for as long as they come.
        pipewriter::feedFirstReader(name, wav);
        while (!ending && !done)
            std::this_thread::sleep_for(milliseconds(1));
        while (!done) {
            const int body = openWriter(name, steady_clock::now() + milliseconds(50));
            if (body >= 0)
                writeAll(body, wav);
        }
    });
    std::unique_ptr<platform::AudioPlayer> player(
        platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
    if (!player)
        return 2;
    audioThread = platform::AudioPlayerWorker::thread();
    // After the audio player's own routines, so it runs before them.
    qAddPostRoutine(letTheSoundIn);
    player->play();
    // Let go while its open is queued or under way on the audio thread.
    player.reset();
    return 0;
}

// The application that lets a sound go as it ends, while the audio thread is still busy.
std::unique_ptr<platform::AudioPlayer> lateSound;
QString lateSoundPath;
QSemaphore holding;
QSemaphore goOn;
QObject *holder = nullptr;

// Queues a hold on `thread` (the audio thread unless said) and returns once it holds; goOn
// lets it go on.
void holdTheAudioThread(QThread *thread = nullptr)
{
    holder = new QObject;
    holder->moveToThread(thread ? thread : audioThread.data());
    QMetaObject::invokeMethod(
        holder,
        [] {
            holding.release();
            goOn.acquire();
        },
        Qt::QueuedConnection);
    holding.acquire();
}

// The first post routine to run: the audio thread is held while the sound is let go, so its
// release waits in the queue together with the step that ends the thread, queued next. Both
// come once the hold runs, so that the thread takes them together, after it.
void holdTheAudioThreadAndLetGo()
{
    holdTheAudioThread();
    lateSound.reset();
}

// A step of the media threads' end added after the audio thread's own: runs once the audio
// thread's last step is queued, before the threads are joined.
void letTheHeldThreadGoOn()
{
    goOn.release();
}

bool isOpenHere(const QString &path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

// The last: the released player (with the file it reads) went while the backend stood.
void lookAtTheLateSound()
{
    requireTheAudioThreadEnded();
    // It would be torn down, if ever, after the backend has gone.
    judge(!isOpenHere(lateSoundPath), "the released player was never torn down",
          "the released player went first");
}

int runReleasingChild(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    qAddPostRoutine(lookAtTheLateSound);
    // However slow the start, the sound is not given up (which would let go of its player).
    platform::Clock::instance().setManual(true);
    lateSoundPath = testsupport::useFreshHome() + "/late.wav";
    QFile file(lateSoundPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(silenceWav(5000)) <= 0)
        return 2;
    file.close();
    lateSound.reset(platform::AudioPlayer::create(QUrl::fromLocalFile(lateSoundPath)));
    if (!lateSound)
        return 2;
    audioThread = platform::AudioPlayerWorker::thread();
    platform::VideoThreads::atEnd(letTheHeldThreadGoOn);
    // After the media threads' routine, so it runs before it.
    qAddPostRoutine(holdTheAudioThreadAndLetGo);
    lateSound->play();
    // Playing (or refused by this machine's backend): its pipeline is past its start.
    return QTest::qWaitFor([&] { return lateSound->currentTime() > 0 || !lateSound->isPlaying(); },
                           60000)
        ? 0
        : 2;
}

// The application that ends with a sound it never lets go, as its shared players are; its
// audio thread may have started before the application object.
void lookAtTheKeptSound()
{
    requireTheAudioThreadEnded();
    judge(!isOpenHere(lateSoundPath), "the kept player was never torn down",
          "the kept player went first");
}

int runKeptChild(int argc, char **argv, bool audioThreadFirst)
{
    // Before anything of the media module, so it runs after all of it.
    qAddPostRoutine(lookAtTheKeptSound);
    if (audioThreadFirst)
        audioThread = platform::AudioPlayerWorker::thread();
    QGuiApplication app(argc, argv);
    if (audioThreadFirst) {
        // Another media thread, started once there is an application object.
        QThread *other = platform::VideoThreads::start(QStringLiteral("other"));
        other->quit();
        platform::VideoThreads::retire(other);
    }
    platform::Clock::instance().setManual(true);
    lateSoundPath = testsupport::useFreshHome() + "/kept.wav";
    if (!writeSilence(lateSoundPath, 5000))
        return 2;
    platform::AudioPlayer *sound
        = platform::AudioPlayer::create(QUrl::fromLocalFile(lateSoundPath));
    if (!sound)
        return 2;
    audioThread = platform::AudioPlayerWorker::thread();
    sound->play();
    // Playing (or refused by this machine's backend): its pipeline is past its start.
    return QTest::qWaitFor([&] { return sound->currentTime() > 0 || !sound->isPlaying(); }, 60000)
        ? 0
        : 2;
}

// The application that ends with a sound that never got on, let go before its start limit.
std::atomic<bool> stuckMade = false;
std::atomic<bool> stuckHeld = false;

// The last: the stuck player, whose teardown would wait on its source for ever, was left
// alone, so the audio thread could end.
void lookAtTheStuckSound()
{
    requireTheAudioThreadEnded();
    std::printf("the stuck player was left alone\n");
    std::fflush(stdout);
    // Its pipeline still waits on the source and goes with the process.
    std::_Exit(0);
}

int runStuckChild(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    qAddPostRoutine(lookAtTheStuckSound);
    platform::Clock::instance().setManual(true);
    const QString path = testsupport::useFreshHome() + "/stuck.wav";
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return 2;
    writer = new std::thread([name = QFile::encodeName(path)] {
        using namespace std::chrono;
        // The player's look at the header gets a whole sound, the backend's reader nothing.
        if (!pipewriter::feedFirstReader(name, silenceWav(100)))
            return;
        while (!stuckMade)
            std::this_thread::sleep_for(milliseconds(1));
        stuckHeld = openWriter(name, steady_clock::now() + seconds(60)) >= 0;
        while (!done)
            std::this_thread::sleep_for(milliseconds(1));
    });
    writer->detach();
    std::unique_ptr<platform::AudioPlayer> player(
        platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
    stuckMade = true;
    if (!player)
        return 2;
    audioThread = platform::AudioPlayerWorker::thread();
    player->play();
    if (!QTest::qWaitFor([] { return stuckHeld.load(); }, 60000))
        return 2;
    testsupport::drainThread(audioThread);
    // Let go before the start limit passed here: from now on the audio thread counts it.
    player.reset();
    // The release, then its second step queued behind what was queued meanwhile.
    testsupport::drainThread(audioThread);
    testsupport::drainThread(audioThread);
    platform::Clock::instance().advance(platform::AudioPlayerQt::startLimitMs);
    testsupport::drainThread(audioThread);
    return 0;
}

// Notes every opening of one file from the time it is watched.
int openWatch = -1;

bool watchOpens(const QString &path)
{
    openWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return openWatch >= 0
        && ::inotify_add_watch(openWatch, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
}

bool openedSinceWatched()
{
    char events[4096];
    return ::read(openWatch, events, sizeof events) > 0;
}

// The application whose first media player meets the media backend's first load: on a machine
// with no plugin registry yet the backend builds one, through its plugin scanner, and that takes
// seconds. The application ends while it does: the scanner here goes on only once the end has
// begun.
const char *scannerMarkerVariable = "VELMORA_AUDIO_EXIT_SCANNER_MARKER";
const char *endMarkerVariable = "VELMORA_AUDIO_EXIT_END_MARKER";

void markTheEnd()
{
    QFile(qEnvironmentVariable(endMarkerVariable)).open(QIODevice::WriteOnly);
}

// Registered first thing in the child: runs after the static destruction of all that was made
// since, the media backend's included.
void sayTheProcessEnded()
{
    std::printf("the process ended\n");
    std::fflush(stdout);
}

// The last: a media player made as the end began was given no source, which it would still be
// loading as the end tore it down or the process went.
void lookAtTheFirstLoad()
{
    lookAtTheAudioThread();
    std::printf(openedSinceWatched() ? "the source was opened after the end had begun\n"
                                     : "no source was opened after the end had begun\n");
    std::fflush(stdout);
}

enum class FirstLoad { KeptSound, SoundLetGo, Video, Thumbnails };

int runSlowFirstLoadChild(int argc, char **argv, FirstLoad kind)
{
    std::atexit(sayTheProcessEnded);
    QGuiApplication app(argc, argv);
    qAddPostRoutine(lookAtTheFirstLoad);
    const QString path = testsupport::useFreshHome() + "/first.wav";
    if (!writeSilence(path, 300))
        return 2;
    const QUrl url = QUrl::fromLocalFile(path);
    // Kept for good, as the application's shared players are, unless let go below.
    platform::AudioPlayer *player = nullptr;
    switch (kind) {
    case FirstLoad::KeptSound:
    case FirstLoad::SoundLetGo:
        player = platform::AudioPlayer::create(url);
        if (!player)
            return 2;
        audioThread = platform::AudioPlayerWorker::thread();
        player->play();
        break;
    case FirstLoad::Video:
        (new platform::VideoBackendQt)->setSource(url);
        break;
    case FirstLoad::Thumbnails:
        (new platform::ThumbnailGeneratorQt(url))
            ->generateImagesAsynchronously({platform::VideoTime::fromMSecs(0)}, {});
        break;
    }
    platform::VideoThreads::atEnd(markTheEnd);
    // The scanner has started: a media thread is inside the backend's first load.
    const QString marker = qEnvironmentVariable(scannerMarkerVariable);
    if (!QTest::qWaitFor([&marker] { return QFile::exists(marker); }, 60000))
        return 2;
    if (!watchOpens(path))
        return 2;
    std::printf("the first load was under way as the application ended\n");
    std::fflush(stdout);
    if (kind == FirstLoad::SoundLetGo)
        delete player;
    return 0;
}

// Whether this process has loaded a media backend (Qt Multimedia's plugin), which the first
// media player or audio output does.
bool backendLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/multimedia/lib");
}

// The last: nothing the audio thread ran after the end had begun made a media player.
void lookAtTheBackendAfterTheEnd()
{
    requireTheAudioThreadEnded();
    std::printf(backendLoaded() ? "a media player was made after the end had begun\n"
                                : "no media player was made after the end had begun\n");
    std::fflush(stdout);
}

// The last: nothing the audio thread ran after the end had begun gave the sound's file to a
// player kept from before.
void lookAtTheSoundAfterTheEnd()
{
    requireTheAudioThreadEnded();
    std::printf(openedSinceWatched() ? "the sound was opened after the end had begun\n"
                                     : "no sound was opened after the end had begun\n");
    std::fflush(stdout);
}

enum class Unopened { LetGo, AtTheEnd, AtTheEndWithAPlayerKept };

// The application that lets a sound go, or ends, while the sound's open still waits behind
// other work on the audio thread; at the end, a player made ahead may wait for a sound.
int runUnopenedChild(int argc, char **argv, Unopened kind)
{
    QGuiApplication app(argc, argv);
    const QString path = testsupport::useFreshHome() + "/unopened.wav";
    if (!writeSilence(path, 300))
        return 2;
    const bool atTheEnd = kind != Unopened::LetGo;
    if (kind == Unopened::AtTheEnd)
        qAddPostRoutine(lookAtTheBackendAfterTheEnd);
    if (kind == Unopened::AtTheEndWithAPlayerKept)
        qAddPostRoutine(lookAtTheSoundAfterTheEnd);
    audioThread = platform::AudioPlayerWorker::thread();
    if (atTheEnd)
        platform::VideoThreads::atEnd(letTheHeldThreadGoOn);
    if (kind == Unopened::AtTheEndWithAPlayerKept) {
        platform::AudioPlayerWorker::warmUp();
        testsupport::drainThread(audioThread);
    }
    holdTheAudioThread();
    std::unique_ptr<platform::AudioPlayer> player(
        platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
    if (!player || !watchOpens(path))
        return 2;
    player->play();
    if (atTheEnd) {
        // Kept for good, as the application's shared players are.
        (void)player.release();
        return 0;
    }
    player.reset();
    goOn.release();
    // The release, then its second step.
    testsupport::drainThread(audioThread);
    testsupport::drainThread(audioThread);
    std::printf(backendLoaded() ? "a media player was made for the sound let go\n"
                                : "no media player was made for the sound let go\n");
    // A sound kept does make one: what is looked at shows it.
    std::unique_ptr<platform::AudioPlayer> kept(
        platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
    if (!kept)
        return 2;
    testsupport::drainThread(audioThread);
    if (backendLoaded())
        std::printf("a sound kept made one\n");
    std::fflush(stdout);
    return 0;
}

// The application that ends while a play waits on the audio thread for a sound loaded before.
std::atomic<bool> loadedToPlay = false;
std::atomic<bool> startedAfterTheEnd = false;

void lookAtThePlayAfterTheEnd()
{
    requireTheAudioThreadEnded();
    std::printf(startedAfterTheEnd ? "the sound was started after the end had begun\n"
                                   : "no sound was started after the end had begun\n");
    std::fflush(stdout);
}

int runPlayedAtTheEndChild(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    qAddPostRoutine(lookAtThePlayAfterTheEnd);
    const QString path = testsupport::useFreshHome() + "/played.wav";
    if (!writeSilence(path, 5000))
        return 2;
    audioThread = platform::AudioPlayerWorker::thread();
    platform::VideoThreads::atEnd(letTheHeldThreadGoOn);
    auto *worker = new platform::AudioPlayerWorker;
    worker->moveToThread(audioThread);
    // A player that starts tells so at once, before it returns.
    QObject::connect(
        worker, &platform::AudioPlayerWorker::statusReported, worker,
        [](int status, qint64) {
            if (platform::VideoThreads::ending())
                startedAfterTheEnd = startedAfterTheEnd || status == QMediaPlayer::BufferingMedia
                    || status == QMediaPlayer::BufferedMedia;
            else if (status == QMediaPlayer::LoadedMedia)
                loadedToPlay = true;
        },
        Qt::DirectConnection);
    QMetaObject::invokeMethod(
        worker, [worker, path] { worker->open(QUrl::fromLocalFile(path), {}); },
        Qt::QueuedConnection);
    if (!QTest::qWaitFor([] { return loadedToPlay.load(); }, 60000))
        return 2;
    testsupport::drainThread(audioThread);
    holdTheAudioThread();
    // Kept for good, as the application's shared players are.
    QMetaObject::invokeMethod(worker, &platform::AudioPlayerWorker::play, Qt::QueuedConnection);
    return 0;
}

// The applications whose thumbnail worker is asked for a picture while its thread is held: the
// worker is let go meanwhile, or the application ends.
void lookAtTheThumbnailsAfterTheEnd()
{
    std::printf(backendLoaded() ? "a media player was made for thumbnails after the end\n"
                                : "no media player was made for thumbnails after the end\n");
    std::fflush(stdout);
}

std::atomic<bool> keptAnswered = false;

platform::ThumbnailWorker *askForAPicture(QThread *thread, const QUrl &url)
{
    auto *worker = new platform::ThumbnailWorker(url);
    worker->moveToThread(thread);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->request(1, platform::VideoTime::fromMSecs(0), QSize(64, 64)); },
        Qt::QueuedConnection);
    return worker;
}

int runUnaskedThumbnailsChild(int argc, char **argv, bool atTheEnd)
{
    QGuiApplication app(argc, argv);
    const QString path = testsupport::useFreshHome() + "/unasked.wav";
    if (!writeSilence(path, 300))
        return 2;
    const QUrl url = QUrl::fromLocalFile(path);
    if (atTheEnd)
        qAddPostRoutine(lookAtTheThumbnailsAfterTheEnd);
    QThread *thread = platform::VideoThreads::start(QStringLiteral("thumbnails"));
    if (atTheEnd) {
        // Kept for good, its thread never retired: what is queued to it once the end has begun
        // never runs, but the work under way goes on, and this work asks for a picture.
        auto *worker = new platform::ThumbnailWorker(url);
        worker->moveToThread(thread);
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                holding.release();
                goOn.acquire();
                worker->request(1, platform::VideoTime::fromMSecs(0), QSize(64, 64));
            },
            Qt::QueuedConnection);
        holding.acquire();
        platform::VideoThreads::atEnd(letTheHeldThreadGoOn);
        return 0;
    }
    holdTheAudioThread(thread);
    platform::ThumbnailWorker *worker = askForAPicture(thread, url);
    // Let go as its generator goes.
    worker->markLetGo();
    QMetaObject::invokeMethod(worker, &platform::ThumbnailWorker::shutdown, Qt::QueuedConnection);
    platform::VideoThreads::retire(thread);
    goOn.release();
    if (!platform::VideoThreads::waitForAll(60000))
        return 2;
    std::printf(backendLoaded() ? "a media player was made for thumbnails let go\n"
                                : "no media player was made for thumbnails let go\n");
    // A worker kept does make one: what is looked at shows it.
    QThread *kept = platform::VideoThreads::start(QStringLiteral("kept thumbnails"));
    platform::ThumbnailWorker *keptWorker = askForAPicture(kept, url);
    QObject::connect(
        keptWorker, &platform::ThumbnailWorker::answered, keptWorker, [] { keptAnswered = true; },
        Qt::DirectConnection);
    // Its answer (a picture, or none from a sound) comes once its player has settled, which
    // then goes before the application does.
    if (!QTest::qWaitFor([] { return keptAnswered.load(); }, 60000))
        return 2;
    if (backendLoaded())
        std::printf("thumbnails kept made one\n");
    std::fflush(stdout);
    QMetaObject::invokeMethod(keptWorker, &platform::ThumbnailWorker::shutdown,
                              Qt::QueuedConnection);
    platform::VideoThreads::retire(kept);
    return platform::VideoThreads::waitForAll(60000) ? 0 : 2;
}

// The application with a media thread it never retired, busy as the application ends; the
// thread may have started before the application object.
QThread *busyThread = nullptr;
QSemaphore looked;

void lookAtTheBusyThread()
{
    const bool finished = busyThread && busyThread->isFinished();
    looked.release();
    judge(finished, "a media thread never retired still runs as the media backend goes",
          "the media thread never retired ended first");
}

int runUnretiredChild(int argc, char **argv, bool beforeTheApplication)
{
    // Before anything of the media module, so it runs after all of it.
    qAddPostRoutine(lookAtTheBusyThread);
    if (beforeTheApplication)
        busyThread = platform::VideoThreads::start(QStringLiteral("busy"));
    QGuiApplication app(argc, argv);
    if (!beforeTheApplication)
        busyThread = platform::VideoThreads::start(QStringLiteral("busy"));
    auto *work = new QObject;
    work->moveToThread(busyThread);
    QMetaObject::invokeMethod(
        work,
        [] {
            // Busy from before the end to a while after it; done sooner once it has been
            // looked at, as the end waited for nothing.
            while (!platform::VideoThreads::ending())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            looked.tryAcquire(1, 1000);
        },
        Qt::QueuedConnection);
    return 0;
}

QByteArray runChildOf(const char *kind)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, kind);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    const QByteArray out = child.readAllStandardOutput();
    const QByteArray err = child.readAllStandardError();
    qInfo().noquote() << out.trimmed() << err.trimmed();
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? out : QByteArray();
}

struct ChildRun
{
    QByteArray out;
    QByteArray err;
    bool finished = false;
};

// Runs a child for what it prints, whatever its exit status: a crash on the way out often
// still ends with status 0.
ChildRun runChildFor(const char *kind, const QProcessEnvironment &extra = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, kind);
    env.insert(extra);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ChildRun run;
    run.finished = child.waitForFinished(120000);
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.out = child.readAllStandardOutput();
    run.err = child.readAllStandardError();
    qInfo().noquote() << run.out.trimmed() << run.err.trimmed();
    return run;
}

bool showsACrash(const ChildRun &run)
{
    for (const char *sign : {"AddressSanitizer", "runtime error", "SEGV", "Segmentation fault"}) {
        if (run.out.contains(sign) || run.err.contains(sign))
            return true;
    }
    return false;
}

// Runs a child that must end, print each of `expected` and show no crash.
void requireChildSays(const char *kind, const QByteArrayList &expected)
{
    const ChildRun run = runChildFor(kind);
    QVERIFY(run.finished);
    for (const QByteArray &line : expected)
        QVERIFY2(run.out.contains(line), line.constData());
    QVERIFY(!showsACrash(run));
}

// The media backend's plugin scanner of this machine; empty when there is none.
QString findPluginScanner()
{
    QStringList candidates;
    QProcess pkgConfig;
    pkgConfig.start(
        QStringLiteral("pkg-config"),
        {QStringLiteral("--variable=pluginscannerdir"), QStringLiteral("gstreamer-1.0")});
    if (pkgConfig.waitForFinished(10000) && pkgConfig.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(pkgConfig.readAllStandardOutput()).trimmed();
        if (!dir.isEmpty())
            candidates << dir + QStringLiteral("/gst-plugin-scanner");
    }
    for (const QString &lib :
         {QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64"), QStringLiteral("/usr/libexec"),
          QStringLiteral("/usr/local/lib"), QStringLiteral("/usr/local/libexec")}) {
        candidates << lib + QStringLiteral("/gstreamer-1.0/gst-plugin-scanner");
        const QDir dir(lib);
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            candidates << dir.filePath(
                sub + QStringLiteral("/gstreamer1.0/gstreamer-1.0/gst-plugin-scanner"))
                       << dir.filePath(sub + QStringLiteral("/gstreamer-1.0/gst-plugin-scanner"));
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

} // namespace

// The audio thread opens and empties its players while the application ends. The media backend
// goes once the application has gone: whatever the audio thread does after that reaches freed
// plugin data and crashes the process on its way out. So the audio thread must have finished
// (its queued work done, its players gone) before the application's last post routine.
class tst_AudioExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void audioThreadEndsBeforeTheBackend()
    {
        QVERIFY(runChildOf("opening").contains("the audio thread ended first"));
    }

    // A sound let go just as the application ends: its release and the audio thread's last
    // step wait in the queue together. The player is still torn down before the backend goes;
    // and so is that of a sound never let go, as the application's shared players are, even
    // with an audio thread started before the application object.
    void aSoundsPlayerGoesBeforeTheBackend_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("let go at the end")
            << QByteArray("releasing") << QByteArray("the released player went first");
        QTest::newRow("never let go")
            << QByteArray("kept") << QByteArray("the kept player went first");
        QTest::newRow("never let go, audio thread before the application")
            << QByteArray("kept-early") << QByteArray("the kept player went first");
    }
    void aSoundsPlayerGoesBeforeTheBackend()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, expected);
        QVERIFY(runChildOf(kind.constData()).contains(expected));
    }

    // A play that comes to the audio thread after the application's end has begun starts
    // nothing: the end would tear the player down while it starts.
    void aPlayAfterTheEndStartsNothing()
    {
        const ChildRun run = runChildFor("played-at-end");
        QVERIFY(run.finished);
        QVERIFY(run.out.contains("no sound was started after the end had begun"));
        QVERIFY(!showsACrash(run));
    }

    // A media thread never retired (its player outlives the application) is waited for as the
    // application ends, after what it is doing, whether it started before the application
    // object or after.
    void aThreadNeverRetiredEndsBeforeTheBackend_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("started with the application") << QByteArray("unretired");
        QTest::newRow("started before the application") << QByteArray("unretired-early");
    }
    void aThreadNeverRetiredEndsBeforeTheBackend()
    {
        QFETCH(QByteArray, kind);
        QVERIFY(
            runChildOf(kind.constData()).contains("the media thread never retired ended first"));
    }

    // A sound let go before it got on counts as stuck once its start limit has passed on the
    // application's clock, and is left alone as the application ends: tearing it down would
    // wait on its source for ever, and so would the end of the audio thread.
    void aSoundStuckPastItsLimitIsLeftAtTheEnd()
    {
        QVERIFY(runChildOf("stuck").contains("the stuck player was left alone"));
    }

    // A first media player of a machine with no plugin registry: the backend's first load
    // scans every plugin, for seconds (here a scanner that goes on only once the end has begun
    // makes it so), and the application ends meanwhile. The load ends before the process does
    // its static destruction, whether the sound is kept (as the application's shared players
    // are) or let go while it loads; and the player it made, come too late, is given no source.
    void theFirstLoadEndsBeforeTheProcess_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("kept") << QByteArray("slow-kept");
        QTest::newRow("let go") << QByteArray("slow-released");
        QTest::newRow("video") << QByteArray("slow-video");
        QTest::newRow("thumbnails") << QByteArray("slow-thumbnails");
    }
    void theFirstLoadEndsBeforeTheProcess()
    {
        QFETCH(QByteArray, kind);
        const QString scanner = findPluginScanner();
        if (scanner.isEmpty())
            QSKIP("this machine has no GStreamer plugin scanner to make a first load slow");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString marker = dir.filePath(QStringLiteral("scanner-started"));
        const QString endMarker = dir.filePath(QStringLiteral("end-begun"));
        const QString slowScanner = dir.filePath(QStringLiteral("slow-scanner"));
        QFile script(slowScanner);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n: > '%1'\nuntil [ -e '%2' ]; do sleep 0.05; done\n"
                                    "exec '%3' \"$@\"\n")
                         .arg(marker, endMarker, scanner)
                         .toLocal8Bit());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env;
        env.insert(QStringLiteral("GST_REGISTRY"), dir.filePath(QStringLiteral("registry.bin")));
        env.insert(QStringLiteral("GST_PLUGIN_SCANNER"), slowScanner);
        env.insert(QStringLiteral("GST_REGISTRY_FORK"), QStringLiteral("yes"));
        env.insert(QStringLiteral("GST_REGISTRY_UPDATE"), QStringLiteral("yes"));
        env.insert(QString::fromLatin1(scannerMarkerVariable), marker);
        env.insert(QString::fromLatin1(endMarkerVariable), endMarker);
        const ChildRun run = runChildFor(kind.constData(), env);
        QVERIFY(run.finished);
        QVERIFY(run.out.contains("the first load was under way as the application ended"));
        QVERIFY(run.out.contains("the audio thread ended first"));
        QVERIFY(run.out.contains("no source was opened after the end had begun"));
        QVERIFY(run.out.contains("the process ended"));
        QVERIFY(!showsACrash(run));
    }

    // A sound let go before its open ran, or whose open comes after the application's end
    // has begun, makes no media player: nothing of the media backend is loaded for it. Nor
    // does it take a player made ahead of it.
    void aSoundNotOpenedMakesNoMediaPlayer_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::newRow("let go") << QByteArray("unopened-released")
                                << QByteArrayList {"no media player was made for the sound let go",
                                                   "a sound kept made one"};
        QTest::newRow("after the end")
            << QByteArray("unopened-at-end")
            << QByteArrayList {"no media player was made after the end had begun"};
        QTest::newRow("after the end, a player kept")
            << QByteArray("unopened-at-end-kept-player")
            << QByteArrayList {"no sound was opened after the end had begun"};
    }
    void aSoundNotOpenedMakesNoMediaPlayer()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArrayList, expected);
        requireChildSays(kind.constData(), expected);
    }

    // A thumbnail worker let go before its first request ran, or asked after the application's
    // end has begun, opens no media player: nothing of the media backend is loaded for it.
    void thumbnailsNotAskedInTimeMakeNoMediaPlayer_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::newRow("let go") << QByteArray("thumbnails-released")
                                << QByteArrayList {"no media player was made for thumbnails let go",
                                                   "thumbnails kept made one"};
        QTest::newRow("after the end")
            << QByteArray("thumbnails-at-end")
            << QByteArrayList {"no media player was made for thumbnails after the end"};
    }
    void thumbnailsNotAskedInTimeMakeNoMediaPlayer()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArrayList, expected);
        requireChildSays(kind.constData(), expected);
    }
};

int main(int argc, char **argv)
{
    const QByteArray child = qgetenv(childVariable);
    if (child == "opening")
        return runChild(argc, argv);
    if (child == "releasing")
        return runReleasingChild(argc, argv);
    if (child == "kept" || child == "kept-early")
        return runKeptChild(argc, argv, child == "kept-early");
    if (child == "played-at-end")
        return runPlayedAtTheEndChild(argc, argv);
    if (child == "unretired" || child == "unretired-early")
        return runUnretiredChild(argc, argv, child == "unretired-early");
    if (child == "thumbnails-released" || child == "thumbnails-at-end")
        return runUnaskedThumbnailsChild(argc, argv, child == "thumbnails-at-end");
    if (child == "stuck")
        return runStuckChild(argc, argv);
    if (child == "slow-kept")
        return runSlowFirstLoadChild(argc, argv, FirstLoad::KeptSound);
    if (child == "slow-released")
        return runSlowFirstLoadChild(argc, argv, FirstLoad::SoundLetGo);
    if (child == "slow-video")
        return runSlowFirstLoadChild(argc, argv, FirstLoad::Video);
    if (child == "slow-thumbnails")
        return runSlowFirstLoadChild(argc, argv, FirstLoad::Thumbnails);
    if (child == "unopened-released")
        return runUnopenedChild(argc, argv, Unopened::LetGo);
    if (child == "unopened-at-end")
        return runUnopenedChild(argc, argv, Unopened::AtTheEnd);
    if (child == "unopened-at-end-kept-player")
        return runUnopenedChild(argc, argv, Unopened::AtTheEndWithAPlayerKept);
    QGuiApplication app(argc, argv);
    tst_AudioExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audioexit.moc"
