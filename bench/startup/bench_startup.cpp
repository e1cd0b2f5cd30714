// Start-up to the first painted frame of the home feed (a launch after the first run, with
// the feed's first page stored), against a bare QApplication showing an empty window of the
// same size. Each launch is a process of its own, from its start to its first painted
// frame, offscreen; prints the ratio.
#include "app/main/AppDelegate.h"
#include "common/DBModel.h"
#include "common/IndexModel.h"
#include "feed/V4IndexViewController.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts the paint events a widget receives.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget)
    {
        if (widget)
            widget->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void waitForPaint(const PaintWatch &watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::unique_ptr<QTemporaryDir> home;

void prepareHome()
{
    home = std::make_unique<QTemporaryDir>();
    qputenv("VELMORA_HOME", home->path().toUtf8());
    // A closed loopback port: the first page comes from the store, as on a phone offline.
    qputenv("VELMORA_SERVER", "http://127.0.0.1:9/");
    platform::Paths::reload();
    platform::UserDefaults::standard().reload();
    DBModel::reload();
    platform::UserDefaults::standard().setObject(QString("first"), "isFirst");
    platform::UserDefaults::standard().setObject(QString("0"), "vy_userid");
    QVariantList rows;
    for (int i = 0; i < 10; ++i) {
        rows << QVariantMap {{"demand_id", QString::number(i)},
                             {"title", QStringLiteral("第%1个视频").arg(i)},
                             {"image", ""},
                             {"video", ""},
                             {"nickname", "作者"},
                             {"headportrait", ""},
                             {"collection_num", "3"},
                             {"comment_num", "4"},
                             {"click_like_num", "5"},
                             {"is_like", "0"},
                             {"is_collection", "0"},
                             {"is_portrait", "1"},
                             {"duration", "01:00"},
                             {"dlabel", ""},
                             {"label", ""}};
    }
    IndexModel(rows).saveToDB();
}

// One launch in a process of its own: the application's start-up as main() runs it, until
// the home feed's first frame is painted.
int runApplicationChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppDelegate delegate;
    delegate.willFinishLaunchingWithOptions({});
    delegate.didFinishLaunchingWithOptions({});
    PaintWatch watch(delegate.test() ? delegate.test()->view() : nullptr);
    waitForPaint(watch);
    if (!watch.painted)
        return 1;
    std::printf("%lld\n", monotonicNs());
    std::fflush(stdout);
    return 0;
}

// Runs a child that prints the monotonic time of its first painted frame; the iteration's
// time is from just before the child was started to that frame (its exit is not counted).
// The bare window again, but in this binary: the cost of loading the application's
// libraries alone, apart from what the launch does.
int runBareChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(375, 667);
    PaintWatch watch(&window);
    window.show();
    waitForPaint(watch);
    if (!watch.painted)
        return 1;
    std::printf("%lld\n", monotonicNs());
    std::fflush(stdout);
    return 0;
}

bool runChild(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    child.start(program, arguments);
    const bool finished = child.waitForFinished(30000);
    const qint64 painted = QByteArray(child.readAllStandardOutput()).trimmed().toLongLong();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || painted <= start) {
        state.SkipWithError("the child did not paint its first frame");
        return false;
    }
    state.SetIterationTime(double(painted - start) / 1e9);
    return true;
}

void BM_AppStartup(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runChild(state, QCoreApplication::applicationFilePath(), {"--child"}))
            break;
    }
}

void BM_BareInAppBinary(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runChild(state, QCoreApplication::applicationFilePath(), {"--bare-child"}))
            break;
    }
}

void BM_BareStartup(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runChild(state, QStringLiteral(BARE_STARTUP), {}))
            break;
    }
}

BENCHMARK(BM_AppStartup)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_BareInAppBinary)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_BareStartup)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

// Keeps the real time of every run for the ratio.
class Recorder : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return runApplicationChild(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--bare-child")
        return runBareChild(argc, argv);

    QCoreApplication app(argc, argv);
    prepareHome();
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    const double startup = recorder.times["BM_AppStartup/iterations:20/manual_time"];
    const double bare = recorder.times["BM_BareStartup/iterations:20/manual_time"];
    const double libraries = recorder.times["BM_BareInAppBinary/iterations:20/manual_time"];
    std::printf("\nstart-up to the home feed's first frame / bare QApplication's first frame: "
                "%.2f (%.1f ms / %.1f ms, limit 3)\n",
                bare > 0 ? startup / bare : 0.0, startup, bare);
    std::printf("of which loading the application's libraries (a bare window in its binary): "
                "%.1f ms, %.2f of the bare start-up\n",
                libraries, bare > 0 ? libraries / bare : 0.0);
    return 0;
}
