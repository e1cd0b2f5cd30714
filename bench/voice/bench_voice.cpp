// Each benchmark runs our path and the reference in the same iteration and reports both
// times and their ratio; the summary at the end lists every ratio against its limit.
#include "feed/voice/MyAudioPlayer.h"
#include "feed/voice/TaviPlayViewController.h"
#include "feed/voice/codec/SpeexCodec.h"
#include "feed/voice/codec/VoiceConverter.h"

#include "platform/core/Paths.h"

#include "ClipServer.h"
#include "VoiceFixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
#include <speex/speex_preprocess.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace voicefixtures;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Row
{
    QString name;
    double ours = 0;
    double reference = 0;
    QString limit;
    bool ok = false;
};
QList<Row> summary;

void record(benchmark::State &state, const QString &name, double ours, double reference,
            double maxRatio, const QString &limitText)
{
    const double n = double(state.iterations());
    const double ratio = ours / reference;
    state.counters["ours_ms"] = ours / n;
    state.counters["ref_ms"] = reference / n;
    state.counters["ratio"] = ratio;
    summary.append({name, ours / n, reference / n, limitText, ratio <= maxRatio});
}

QString scratch()
{
    static QTemporaryDir dir;
    return dir.path();
}

constexpr int minuteFrames = 60 * 50; // 60 s of 20-ms frames

const QByteArray &minuteAmr()
{
    static const QByteArray amr = toneAmr(minuteFrames, scratch() + "/make");
    return amr;
}

void BM_AmrToWav(benchmark::State &state)
{
    const QString in = scratch() + "/minute.amr";
    const QString out = scratch() + "/minute.wav";
    writeFile(in, minuteAmr());
    const QByteArray amr = minuteAmr();
    std::vector<short> pcm(size_t(minuteFrames) * 160);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(VoiceConverter::amrToWav(in, out));
        ours += msSince(t);

        t = Clock::now();
        void *decoder = Decoder_Interface_init();
        const auto *frame = reinterpret_cast<const unsigned char *>(amr.constData()) + 6;
        for (int i = 0; i < minuteFrames; ++i, frame += 32)
            Decoder_Interface_Decode(decoder, frame, pcm.data() + size_t(i) * 160, 0);
        Decoder_Interface_exit(decoder);
        benchmark::DoNotOptimize(pcm.data());
        bare += msSince(t);
    }
    record(state, "amrToWav 60 s vs bare decode loop", ours, bare, 1.2, "<= 1.2x");
}

void BM_AmrToWavVsFfmpeg(benchmark::State &state)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const QString in = scratch() + "/minute.amr";
    writeFile(in, minuteAmr());
    double ours = 0, tool = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(VoiceConverter::amrToWav(in, scratch() + "/ours.wav"));
        ours += msSince(t);

        t = Clock::now();
        QProcess::execute(
            ffmpeg, {"-nostdin", "-y", "-loglevel", "error", "-i", in, scratch() + "/ffmpeg.wav"});
        tool += msSince(t);
    }
    record(state, "amrToWav 60 s vs ffmpeg process", ours, tool, 1.0, "< 1x");
}

void BM_WavToAmr(benchmark::State &state)
{
    const QString in = scratch() + "/minute-in.wav";
    const QString out = scratch() + "/minute-out.amr";
    const QByteArray pcm = tonePcm(minuteFrames);
    writeFile(in, VoiceConverter::wavHeader(quint32(pcm.size())) + pcm);
    const auto *samples = reinterpret_cast<const short *>(pcm.constData());
    unsigned char coded[64];
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(VoiceConverter::wavToAmr(in, out));
        ours += msSince(t);

        t = Clock::now();
        void *encoder = Encoder_Interface_init(0);
        for (int i = 0; i < minuteFrames; ++i)
            benchmark::DoNotOptimize(
                Encoder_Interface_Encode(encoder, MR122, samples + size_t(i) * 160, coded, 0));
        Encoder_Interface_exit(encoder);
        bare += msSince(t);
    }
    record(state, "wavToAmr 60 s vs bare encode loop", ours, bare, 1.1, "<= 1.1x");
}

void BM_PreprocessPCM(benchmark::State &state)
{
    const QString in = scratch() + "/recording.pcm";
    const QByteArray pcm = tonePcm(minuteFrames);
    writeFile(in, pcm);
    SpeexPreprocessState *bareState = speex_preprocess_state_init(320, 8000);
    int on = 1, suppress = -15;
    speex_preprocess_ctl(bareState, SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(bareState, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    std::vector<spx_int16_t> work(size_t(pcm.size() / 2));
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(SpeexCodec::share()->preprocessPCM(in));
        ours += msSince(t);

        t = Clock::now();
        std::memcpy(work.data(), pcm.constData(), size_t(pcm.size()));
        for (size_t at = 0; at + 320 <= work.size(); at += 320)
            speex_preprocess_run(bareState, work.data() + at);
        benchmark::DoNotOptimize(work.data());
        bare += msSince(t);
    }
    speex_preprocess_state_destroy(bareState);
    record(state, "preprocessPCM 60 s vs bare preprocess loop", ours, bare, 1.1, "<= 1.1x");
}

double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Follow mode waiting on a recording that grows by one 20-ms step at a time for 5 s.
void BM_FollowModeWaiting(benchmark::State &state)
{
    const QString in = scratch() + "/growing.wav";
    const QString out = scratch() + "/growing.amr";
    const int steps = 250;
    const QByteArray step = tonePcm(1);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        writeFile(in, VoiceConverter::wavHeader(0));
        VoiceConverter::changeStu();
        double encoderCpu = 0;
        std::thread encoder([&] {
            const double start = threadCpuMs();
            VoiceConverter::encodeWaveFileToAmrFile(in, out, 1, 16);
            encoderCpu = threadCpuMs() - start;
        });
        const auto t = Clock::now();
        QFile file(in);
        file.open(QIODevice::Append);
        for (int i = 0; i < steps; ++i) {
            std::this_thread::sleep_until(t + std::chrono::milliseconds(20 * (i + 1)));
            file.write(step);
            file.flush();
        }
        file.close();
        VoiceConverter::changeStu();
        encoder.join();
        wall += msSince(t);
        cpu += encoderCpu;
    }
    const double share = cpu / wall;
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["core_share_percent"] = share * 100;
    summary.append({QString("follow mode, 5 s growing file: CPU ms vs wall ms (%1 %)")
                        .arg(share * 100, 0, 'f', 2),
                    cpu / double(state.iterations()), wall / double(state.iterations()), "< 5 %",
                    share < 0.05});
}

// ---- Tap to playback through the voice-clip player, with the real audio player ----

struct TapRow : TaviPlayViewControllerDelegate
{
    void audioPlayerDidFinish(platform::AudioPlayer *) override { }
};

// Longest stretch in which the GUI thread did not run its event loop.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_last.start();
        m_timer.start();
    }
    double stop()
    {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    void tick()
    {
        m_longest = std::max(m_longest, m_last.nsecsElapsed() / 1e6);
        m_last.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_last;
    double m_longest = 0;
};

bool waitForStart(TaviPlayViewController *player, int timeoutMs)
{
    QEventLoop loop;
    bool started = false;
    auto a = QObject::connect(player, &TaviPlayViewController::clipStarted, &loop, [&] {
        started = true;
        loop.quit();
    });
    auto b = QObject::connect(player, &TaviPlayViewController::clipFailed, &loop,
                              [&] { loop.quit(); });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    return started;
}

void BM_TapOnCachedClip(benchmark::State &state)
{
    qputenv("VELMORA_HOME", (scratch() + "/home-hit").toUtf8());
    platform::Paths::reload();
    TaviPlayViewController *player = TaviPlayViewController::share();
    QCoreApplication::processEvents(); // the idle moment in which the player readies its backend
    const QByteArray wav = toneWav(minuteFrames);
    QWidget soundView;
    QWidget icon(&soundView);
    TapRow row;
    double worst = 0, total = 0;
    int n = 0;
    for (auto _ : state) {
        // A new clip each time, so every tap is a start from the cache, not a resume.
        const QString url = QString("http://127.0.0.1:9/cached/%1.amr").arg(n++);
        writeFile(TaviPlayViewController::wavPath(url), wav);
        MyAudioPlayer::share()->stop();
        const auto t = Clock::now();
        player->toggleRow(&row, &soundView, &icon, url);
        const double ms = msSince(t);
        if (!player->isPlaying())
            state.SkipWithError("the cached clip did not start");
        worst = std::max(worst, ms);
        total += ms;
        QCoreApplication::processEvents();
    }
    MyAudioPlayer::share()->stop();
    const double mean = total / double(state.iterations());
    state.counters["mean_ms"] = mean;
    state.counters["worst_ms"] = worst;
    summary.append({"tap to playback, cached clip: mean (ours) and worst (ref)", mean, worst,
                    "<= 30 ms", worst <= 30});
}

void BM_TapOnLoopbackClip(benchmark::State &state)
{
    qputenv("VELMORA_HOME", (scratch() + "/home-miss").toUtf8());
    platform::Paths::reload();
    ClipServer server;
    ClipServer::Reply reply;
    reply.body = minuteAmr(); // 60 s: 96 KB
    reply.contentType = "audio/amr";
    int n = 0;
    TaviPlayViewController *player = TaviPlayViewController::share();
    QCoreApplication::processEvents();
    QWidget soundView;
    QWidget icon(&soundView);
    TapRow row;
    StallWatch watch;
    double worst = 0, worstStall = 0, total = 0;
    for (auto _ : state) {
        const QString path = QString("/clip/%1.amr").arg(n++);
        server.route(path, reply);
        const QString url = server.url(path);
        MyAudioPlayer::share()->stop();
        watch.start();
        const auto t = Clock::now();
        player->toggleRow(&row, &soundView, &icon, url);
        const bool started = waitForStart(player, 5000);
        const double ms = msSince(t);
        worstStall = std::max(worstStall, watch.stop());
        if (!started)
            state.SkipWithError("the downloaded clip did not start");
        worst = std::max(worst, ms);
        total += ms;
    }
    MyAudioPlayer::share()->stop();
    state.counters["bytes"] = double(reply.body.size());
    state.counters["worst_ms"] = worst;
    state.counters["longest_gui_stall_ms"] = worstStall;
    const double mean = total / double(state.iterations());
    state.counters["mean_ms"] = mean;
    summary.append({QString("tap to playback, %1 KB AMR over loopback: mean, worst")
                        .arg(reply.body.size() / 1024),
                    mean, worst, "<= 150 ms", worst <= 150});
    summary.append({"longest GUI-thread stall during those taps", worstStall, 16, "<= 16 ms",
                    worstStall <= 16});
}

} // namespace

BENCHMARK(BM_AmrToWav)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AmrToWavVsFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WavToAmr)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreprocessPCM)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FollowModeWaiting)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TapOnCachedClip)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TapOnLoopbackClip)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-58s %12s %12s %10s %s\n", "voice road", "ours", "reference", "limit", "");
    for (const Row &r : summary)
        std::printf("%-58s %12.3f %12.3f %10s %s\n", qPrintable(r.name), r.ours, r.reference,
                    qPrintable(r.limit), r.ok ? "ok" : "OVER");
    return 0;
}
