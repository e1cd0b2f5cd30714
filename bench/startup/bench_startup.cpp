// Start-up to the first frame of the home feed (a launch after the first run, with
// the feed's first page stored), against a bare QApplication showing an empty window of the
// same size. Each launch is a process of its own, from its start to the first paint of its
// first frame, offscreen, as the target was set; the time to that frame flushed to the screen
// is shown beside it. The application's launch is the executable's own main path.
#include "FirstFrame.h"
#include "RatioReporter.h"
#include "app/main/ApplicationMain.h"
#include "common/DBModel.h"
#include "common/IndexModel.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The home feed's screen, whose first frame ends an application's launch.
const QString kFeedScreen = QStringLiteral("V4IndexView");

// Watches every event of the application that is being made, for the feed's first frame.
void watchFeedScreen()
{
    qApp->installEventFilter(new FirstFrame(kFeedScreen));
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

// One launch in a process of its own: the executable's main path, until the home feed's
// first frame is painted.
int runApplicationChild(int &argc, char **argv)
{
    qAddPreRoutine(watchFeedScreen);
    return ApplicationMain::run(argc, argv);
}

// The bare window again, but in this binary: the cost of loading the application's
// libraries alone, apart from what the launch does.
int runBareChild(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(375, 667);
    FirstFrame watch;
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}

// How long a launch may take to show its first frame before it counts as one that never
// will: many times a launch on a busy machine, with the sanitizers of the test build.
constexpr int kLaunchLimitMs = 30000;

// One kind of launch: whether one of them showed no first frame, and the times from their
// starts to their first frames flushed, in ms.
struct Launches
{
    bool failed = false;
    std::vector<double> paintedMs;
    std::vector<double> flushedMs;
};
Launches g_app;
Launches g_bareInApp;
Launches g_bare;

// Runs a child that prints the monotonic times of its first frame's paint and flush; the launch
// counts from just before the child was started to that paint (its exit is not counted). A
// child that shows no frame in time is ended, and none of its kind is started again: the rest
// of the repetitions would only wait as long again.
void runChild(benchmark::State &state, const QString &program, const QByteArray &mode,
              Launches &launches)
{
    if (launches.failed) {
        state.SkipWithError("an earlier launch showed no first frame");
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_BENCH_CHILD"), QString::fromLatin1(mode));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = FirstFrame::monotonicNs();
    child.start(program, {});
    const bool finished = child.waitForFinished(kLaunchLimitMs);
    const QByteArray output = child.readAllStandardOutput();
    const qint64 painted = FirstFrame::readTime(output, FirstFrame::paintTag);
    const qint64 flushed = FirstFrame::readTime(output, FirstFrame::frameTag);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const char *why = !finished ? "the child showed no first frame within the time allowed"
        : child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        ? "the child ended before its first frame, or with an error"
        : painted <= start || flushed < painted ? "the child printed no times of its first frame"
                                                : nullptr;
    if (why) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), why);
        launches.failed = true;
        state.SkipWithError(why);
        return;
    }
    launches.paintedMs.push_back(double(painted - start) / 1e6);
    launches.flushedMs.push_back(double(flushed - start) / 1e6);
}

// The three kinds of launch in turns, one of each per iteration, each kind first in its turn:
// a launch is a process start, whose time moves with the machine's pace from one second to
// the next, and in turns every kind meets the same moments.
void BM_Launches(benchmark::State &state)
{
    const QString self = QCoreApplication::applicationFilePath();
    const std::function<void()> kinds[] = {
        [&] { runChild(state, self, "app", g_app); },
        [&] { runChild(state, self, "bare", g_bareInApp); },
        [&] { runChild(state, QStringLiteral(BARE_STARTUP), {}, g_bare); },
    };
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k)
            kinds[(turn + k) % 3]();
        ++turn;
    }
}

// Single launches, many times: the median of the launches stands for each.
BENCHMARK(BM_Launches)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(15));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray child = qgetenv("VELMORA_BENCH_CHILD");
    if (child == "app")
        return runApplicationChild(argc, argv);
    if (child == "bare")
        return runBareChild(argc, argv);

    QCoreApplication app(argc, argv);
    prepareHome();
    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);
    benchsupport::Summary &summary = benchsupport::Summary::instance();
    const auto median = [](const Launches &launches) {
        return launches.failed ? -1 : benchsupport::median(launches.paintedMs);
    };
    summary.ratio("start-up to the home feed's first frame / bare QApplication window",
                  median(g_app), median(g_bare), 3.0);
    if (median(g_bareInApp) > 0 && median(g_bare) > 0)
        summary.info("of which loading our libraries (a bare window in our binary) / bare window",
                     benchsupport::Summary::format(
                         "%.2fx (%s / %s)", median(g_bareInApp) / median(g_bare),
                         benchsupport::Summary::amount(median(g_bareInApp), "ms").c_str(),
                         benchsupport::Summary::amount(median(g_bare), "ms").c_str()));
    else
        summary.add("of which loading our libraries (a bare window in our binary) / bare window",
                    "-", "-", "NOT MEASURED");
    const double ours = benchsupport::median(g_app.flushedMs);
    const double bare = benchsupport::median(g_bare.flushedMs);
    if (ours > 0 && bare > 0)
        benchsupport::Summary::instance().info(
            "the same, to that first frame flushed to the screen / bare window's (medians)",
            benchsupport::Summary::format("%.2fx (%.1f ms / %.1f ms)", ours / bare, ours, bare));
    else
        benchsupport::Summary::instance().add(
            "the same, to that first frame flushed to the screen / bare window's (medians)", "-",
            "-", "NOT MEASURED");
    return benchsupport::Summary::instance().print("start-up");
}
