// Each benchmark runs our path and the reference in the same run and reports both and their
// ratio; the summary at the end lists every figure against its limit.
#include "TestClips.h"

#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"

#include "platform/media/ThumbnailGenerator.h"
#include "platform/media/VideoBackendQt.h"
#include "platform/media/VideoThreads.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

struct Row
{
    QString name;
    QString ours;
    QString reference;
    QString limit;
    bool ok;
};
QList<Row> summary;

// Times the GUI thread spends handling events while `measuring` is set (outermost only).
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!measuring || depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        const auto start = SteadyClock::now();
        const bool result = QApplication::notify(receiver, event);
        busyMs += msSince(start);
        --depth;
        return result;
    }
    bool measuring = false;
    double busyMs = 0;

private:
    int depth = 0;
};

TimingApplication *timingApp()
{
    return static_cast<TimingApplication *>(QCoreApplication::instance());
}

// Runs the event loop until `signal` of `sender` fires or `timeoutMs` passes; true if fired.
template<typename Sender, typename Signal>
bool waitFor(Sender *sender, Signal signal, int timeoutMs)
{
    QEventLoop loop;
    bool fired = false;
    auto c = QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return fired;
}

void settle()
{
    platform::VideoThreads::waitForAll(10000);
    QCoreApplication::processEvents();
}

// Runs `reference` and then `ours` once an iteration, each giving its milliseconds or a
// negative number when it failed, and adds them up; the iteration's time is the pair's. After
// a failure the benchmark is skipped with `failure` and false is returned.
bool alternate(benchmark::State &state, const std::function<double()> &reference,
               const std::function<double()> &ours, const char *failure, double &referenceMs,
               double &oursMs)
{
    for (auto _ : state) {
        const double r = reference();
        const double o = ours();
        if (r < 0 || o < 0) {
            state.SkipWithError(failure);
            return false;
        }
        referenceMs += r;
        oursMs += o;
        state.SetIterationTime((r + o) / 1000.0);
    }
    return true;
}

QString clipOrSkip(benchmark::State &state, int seconds, int w, int h, int fps, bool sound)
{
    if (const QString why = testclips::unavailableReason(); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return {};
    }
    const QString clip = testclips::makeClip(seconds, w, h, fps, sound);
    if (clip.isEmpty())
        state.SkipWithError("the clip could not be made");
    return clip;
}

// readyPlay() to the first painted picture, against a bare QMediaPlayer + QVideoSink to
// its first frame, on a local 720p H.264 clip.
void BM_FirstFrame(benchmark::State &state)
{
    const QString clip = clipOrSkip(state, 5, 1280, 720, 30, true);
    if (clip.isEmpty())
        return;
    const QUrl url = QUrl::fromLocalFile(clip);
    QWidget window;
    window.resize(375, 667);
    window.show();

    // Both sides make their player, sink and audio output inside the measured time, as
    // readyPlay() does.
    auto bare = [&]() -> double {
        const auto start = SteadyClock::now();
        auto *player = new QMediaPlayer;
        auto *sink = new QVideoSink;
        auto *audio = new QAudioOutput;
        player->setAudioOutput(audio);
        player->setVideoSink(sink);
        player->setSource(url);
        player->play();
        const bool ok = waitFor(sink, &QVideoSink::videoFrameChanged, 10000);
        const double ms = msSince(start);
        delete player;
        delete sink;
        delete audio;
        return ok ? ms : -1;
    };
    auto ours = [&]() -> double {
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        view->show();
        const auto start = SteadyClock::now();
        view->readyPlay(url);
        const bool ok = waitFor(view, &JRPlayerView::framePainted, 10000);
        const double ms = msSince(start);
        delete view;
        settle();
        return ok ? ms : -1;
    };
    // The first pipeline of the process loads the plugins; neither side pays for that.
    bare();
    ours();

    double oursMs = 0;
    double bareMs = 0;
    if (!alternate(state, bare, ours, "no frame arrived", bareMs, oursMs))
        return;
    const double n = double(state.iterations());
    const double ratio = oursMs / bareMs;
    state.counters["ours_ms"] = oursMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = ratio;
    summary.append({"readyPlay to first painted frame (720p)",
                    QString::asprintf("%.1f ms", oursMs / n),
                    QString::asprintf("%.1f ms", bareMs / n), "<= 1.2 x", ratio <= 1.2});
    summary.last().limit += QString::asprintf(" (%.2f x)", ratio);
}

// Ten seconds of 720p30 played and painted offscreen with the overlay shown: the GUI
// thread's time per painted picture, and pictures decoded but never painted.
void BM_Paint720p30(benchmark::State &state)
{
    const QString clip = clipOrSkip(state, 10, 1280, 720, 30, false);
    if (clip.isEmpty())
        return;
    for (auto _ : state) {
        QWidget window;
        window.resize(375, 667);
        window.show();
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        view->show();
        view->readyPlay(QUrl::fromLocalFile(clip));
        platform::ViewHelpers::setAlpha(view->smallControlView(), 1.0);
        if (!waitFor(view, &JRPlayerView::framePainted, 10000)) {
            state.SkipWithError("no frame arrived");
            return;
        }
        TimingApplication *app = timingApp();
        app->busyMs = 0;
        const quint64 paintedBefore = view->paintedFrames();
        app->measuring = true;
        const auto start = SteadyClock::now();
        waitFor(view, &JRPlayerView::itemDidPlayToEndTime, 20000);
        const double wall = msSince(start);
        app->measuring = false;

        auto *backend = qobject_cast<platform::VideoBackendQt *>(view->player());
        const quint64 produced = backend ? backend->framesProduced() : 0;
        const quint64 slotDropped = backend ? backend->framesDropped() : 0;
        const quint64 received = view->receivedFrames();
        const quint64 painted = view->paintedFrames();
        const double perFrame = app->busyMs / double(painted - paintedBefore);
        const quint64 lost = produced - painted;
        state.SetIterationTime(wall / 1000.0);
        state.counters["gui_ms_per_frame"] = perFrame;
        state.counters["decoded"] = double(produced);
        state.counters["received"] = double(received);
        state.counters["painted"] = double(painted);
        state.counters["dropped"] = double(lost);
        summary.append({"GUI time per painted 720p30 frame (overlay shown)",
                        QString::asprintf("%.2f ms", perFrame), "-", "<= 5 ms", perFrame <= 5.0});
        summary.append({"pictures decoded but not painted (of decoded)",
                        QString::asprintf("%llu of %llu", (unsigned long long)(lost),
                                          (unsigned long long)(produced)),
                        QString::asprintf("%llu slot, %llu paint", (unsigned long long)slotDropped,
                                          (unsigned long long)(received - painted)),
                        "0", lost == 0 && slotDropped == 0});
        delete view;
        settle();
    }
}

// The strip's twenty thumbnails at width 200 from a 100-second 720p file, against twenty
// runs of the ffmpeg command line, one picture each.
void BM_StripThumbnails(benchmark::State &state)
{
    const QString clip = clipOrSkip(state, 100, 1280, 720, 30, false);
    if (clip.isEmpty())
        return;
    const QList<platform::VideoTime> times
        = JRControlView::stripTimes(platform::VideoTime::fromMSecs(100000));
    QTemporaryDir out;

    auto ours = [&]() -> double {
        const auto start = SteadyClock::now();
        std::unique_ptr<platform::ThumbnailGenerator> gen(
            platform::ThumbnailGenerator::create(QUrl::fromLocalFile(clip)));
        gen->setMaximumSize(QSize(200, 0));
        int answers = 0;
        int good = 0;
        QEventLoop loop;
        gen->generateImagesAsynchronously(times,
                                          [&](const platform::ThumbnailGenerator::Answer &a) {
                                              ++answers;
                                              good += a.succeeded && a.image.width() == 200 ? 1 : 0;
                                              if (answers == times.size())
                                                  loop.quit();
                                          });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        const double ms = msSince(start);
        gen.reset();
        settle();
        return good == times.size() ? ms : -1;
    };
    auto ffmpeg = [&]() -> double {
        const auto start = SteadyClock::now();
        for (const platform::VideoTime &t : times) {
            QProcess p;
            p.start("ffmpeg",
                    {"-v", "error", "-y", "-ss", QString::number(t.seconds(), 'f', 3), "-i", clip,
                     "-frames:v", "1", "-vf", "scale=200:-2",
                     out.filePath(QString("t%1.png").arg(t.value))});
            if (!p.waitForFinished(30000) || p.exitCode() != 0)
                return -1;
        }
        return msSince(start);
    };
    ours();
    double oursMs = 0;
    double refMs = 0;
    if (!alternate(state, ffmpeg, ours, "a thumbnail failed", refMs, oursMs))
        return;
    const double n = double(state.iterations());
    const double ratio = oursMs / refMs;
    state.counters["ours_ms"] = oursMs / n;
    state.counters["ffmpeg_ms"] = refMs / n;
    state.counters["ratio"] = ratio;
    summary.append({"20 strip thumbnails, 100 s 720p, width 200",
                    QString::asprintf("%.0f ms", oursMs / n),
                    QString::asprintf("%.0f ms", refMs / n),
                    QString::asprintf("<= 1.0 x (%.2f x)", ratio), ratio <= 1.0});
}

} // namespace

BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Paint720p30)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_StripThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-52s %16s %16s %22s %s\n", "player", "ours", "reference", "limit", "");
    for (const Row &r : summary)
        std::printf("%-52s %16s %16s %22s %s\n", qPrintable(r.name), qPrintable(r.ours),
                    qPrintable(r.reference), qPrintable(r.limit), r.ok ? "ok" : "OVER");
    return 0;
}
