#include "common/voice/VoiceConverter.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/qt/AudioPlayerWorker.h"

#include "PipeWriter.h"
#include "TestHome.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using pipewriter::openWriter;
using pipewriter::writeAll;

QByteArray silenceWav(int ms)
{
    const QByteArray pcm(16 * ms, '\0');
    return VoiceConverter::wavHeader(quint32(pcm.size())) + pcm;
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

// The last: by now the media backend is about to go with the rest of the process.
void lookAtTheAudioThread()
{
    done = true;
    if (writer)
        writer->join();
    if (audioThread && !audioThread->isFinished()) {
        std::fprintf(stderr, "the audio thread still runs as the media backend goes\n");
        std::fflush(stderr);
        // What it does next may reach freed plugin data: the verdict is given before that.
        std::_Exit(3);
    }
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
    // Let go while its source is still being opened on the audio thread.
    player.reset();
    return 0;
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
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childVariable, "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        qInfo().noquote() << out.trimmed();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, err.constData());
        QVERIFY2(child.exitCode() == 0, err.constData());
        QVERIFY(out.contains("the audio thread ended first"));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childVariable))
        return runChild(argc, argv);
    QGuiApplication app(argc, argv);
    tst_AudioExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audioexit.moc"
