// Start-up to the first painted frame of the home feed (a launch after the first run, with
// the feed's first page stored), against a bare QApplication showing an empty window of the
// same size. Each launch is a process of its own, from its start to its first painted
// frame, offscreen; the application's launch is the executable's own main path.
#include "RatioReporter.h"
#include "app/main/ApplicationMain.h"
#include "common/DBModel.h"
#include "common/IndexModel.h"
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
#include <memory>

namespace {

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Prints the monotonic time of the first paint event that reaches a widget named `name`,
// then ends the application.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const QString &name)
        : m_name(name)
    { }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && receiver->objectName() == m_name) {
            m_painted = true;
            std::printf("%lld\n", monotonicNs());
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    const QString m_name;
    bool m_painted = false;
};

// Watches every event of the application that is being made, for the feed's first frame.
void watchFeedScreen()
{
    qApp->installEventFilter(new FirstPaint(QStringLiteral("V4IndexView")));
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
    window.setObjectName(QStringLiteral("bareWindow"));
    window.resize(375, 667);
    FirstPaint watch(window.objectName());
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}

// Runs a child that prints the monotonic time of its first painted frame; the iteration's
// time is from just before the child was started to that frame (its exit is not counted).
bool runChild(benchmark::State &state, const QString &program, const QByteArray &mode)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_BENCH_CHILD"), QString::fromLatin1(mode));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    child.start(program, {});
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
        if (!runChild(state, QCoreApplication::applicationFilePath(), "app"))
            break;
    }
}

void BM_BareInAppBinary(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runChild(state, QCoreApplication::applicationFilePath(), "bare"))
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

// Single launches, many times: the median of the launches stands for each.
BENCHMARK(BM_AppStartup)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseManualTime();
BENCHMARK(BM_BareInAppBinary)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseManualTime();
BENCHMARK(BM_BareStartup)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseManualTime();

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
    reporter.printRatio("start-up to the home feed's first frame / bare QApplication window",
                        "BM_AppStartup", "BM_BareStartup", 3.0);
    const double libraries = reporter.time("BM_BareInAppBinary");
    const double bare = reporter.time("BM_BareStartup");
    if (libraries > 0 && bare > 0)
        benchsupport::Summary::instance().info(
            "of which loading our libraries (a bare window in our binary) / bare window",
            benchsupport::Summary::format("%.2fx (%.1f ms / %.1f ms)", libraries / bare, libraries,
                                          bare));
    return benchsupport::Summary::instance().print("start-up");
}
