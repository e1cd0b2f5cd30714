// The activity view built for a record with two 20 KB texts, against a bare QTextLayout of the
// same texts at the same width; one GIF tick of the live preview's animation against QMovie
// stepping through the same file; and the live preview left idle for 10 s of real time, its
// countdown and animation running, as a share of one core.
#include "PairedTimes.h"
#include "RatioReporter.h"
#include "Summary.h"
#include "platform/core/Clock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/widgets/GifView.h"
#include "tabbar/content/ActivityView.h"
#include "tabbar/content/V4yugaoViewController.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMovie>
#include <QTextLayout>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

namespace {

QString text20k(const QString &seed)
{
    QString text;
    while (text.size() < 20 * 1024)
        text += seed;
    return text.left(20 * 1024);
}

const QVariantMap &record()
{
    static const QVariantMap r {
        {"title", QStringLiteral("周末观影会")},
        {"activity_start_time", QStringLiteral("12月20日 19:30")},
        {"book_start_time", QStringLiteral("12.10")},
        {"book_end_time", QStringLiteral("12.19")},
        {"address", QStringLiteral("滨江路18号")},
        {"narrow_num", QStringLiteral("30")},
        {"activity_user_info", QString()},
        {"highlight_describe",
         text20k(QStringLiteral("和喜欢电影的朋友一起看一部经典老片，"
                                "散场后还有导演分享。\n"))},
        {"experience_description",
         text20k(QStringLiteral("Please arrive fifteen minutes early to sign in. "))},
    };
    return r;
}

void BM_ActivityViewBuild(benchmark::State &state)
{
    for (auto _ : state) {
        platform::ScrollView view;
        const ActivityView built = ActivityView::build(&view, record());
        benchmark::DoNotOptimize(built.h1 + built.h2);
    }
}
BENCHMARK(BM_ActivityViewBuild)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(0.5))
    ->Repetitions(benchsupport::runs(5));

// The least that measuring the two texts takes: each laid out once at the label's width.
void BM_BareTextLayout(benchmark::State &state)
{
    const QFont font = platform::ViewHelpers::systemFont(14);
    const qreal width = platform::Screen::w(300);
    for (auto _ : state) {
        qreal total = 0;
        for (const char *key : {"highlight_describe", "experience_description"}) {
            QTextLayout layout(record().value(key).toString(), font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            qreal y = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            total += y;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareTextLayout)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(0.5))
    ->Repetitions(benchsupport::runs(5));

QByteArray nao()
{
    QFile file(QStringLiteral(":/images/nao.gif"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One GIF tick of ours and one frame step of QMovie through the same file, timed in turns in
// batches (one of each per iteration), so that a change in the machine's speed touches both.
void BM_GifViewAndQMovieTicks(benchmark::State &state)
{
    constexpr int ticks = 500;
    platform::Clock::instance().setManual(true, 0);
    GifView view(QRect(0, 0, 60, 48), nao());
    QBuffer buffer;
    buffer.setData(nao());
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer);
    movie.setCacheMode(QMovie::CacheNone);
    if (view.count() < 2 || movie.frameCount() < 2) {
        state.SkipWithError("no animation");
        return;
    }
    const auto gifTicks = [&] {
        for (int i = 0; i < ticks; ++i) {
            view.play();
            benchmark::DoNotOptimize(view.contents());
        }
    };
    const auto movieTicks = [&] {
        for (int i = 0; i < ticks; ++i) {
            if (!movie.jumpToNextFrame())
                movie.jumpToFrame(0);
            benchmark::DoNotOptimize(movie.currentImage());
        }
    };
    // The first pass through the frames is not a tick of a running animation.
    gifTicks();
    movieTicks();
    benchsupport::Pairs pairs;
    int round = 0;
    for (auto _ : state) {
        pairs.run(
            round++, [&] { return benchsupport::timed(gifTicks) * 1000 / ticks; }, // us a tick
            [&] { return benchsupport::timed(movieTicks) * 1000 / ticks; });
    }
    pairs.report(state, "GifView tick / QMovie next frame", 1.2, "us");
}
BENCHMARK(BM_GifViewAndQMovieTicks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Share
{
    double guiThread = 0; // where the countdown and the GIF tick, lay out and paint
    double process = 0;
};

// The preview on show with the real clock, the event loop idle but for its timers: the share
// of each of `windows` stretches of `seconds`.
std::vector<Share> idlePreviewShares(int windows, int seconds)
{
    platform::Clock::instance().setManual(false);
    platform::Screen::setPortraitSize(QSize(320, 568));
    platform::PhoneWindow window(QSize(320, 568));
    auto *nav = new platform::NavigationController(new V4yugaoViewController);
    window.setRootViewController(nav);
    window.show();
    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The first paints and the first ticks are not idling.
    runFor(500);
    std::vector<Share> shares;
    for (int i = 0; i < windows; ++i) {
        const double thread = cpuSeconds(RUSAGE_THREAD);
        const double process = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer wall;
        wall.start();
        runFor(seconds * 1000);
        const double elapsed = double(wall.elapsed()) / 1000;
        shares.push_back({(cpuSeconds(RUSAGE_THREAD) - thread) / elapsed,
                          (cpuSeconds(RUSAGE_SELF) - process) / elapsed});
    }
    return shares;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    platform::Screen::setPortraitSize(QSize(320, 568));
    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);
    reporter.printRatio("activity view, two 20 KB texts / bare QTextLayout", "BM_ActivityViewBuild",
                        "BM_BareTextLayout", 2.0);
    // Five stretches of two seconds, the median standing for them (one of one second in the
    // quick mode): a virtual machine's processor can be taken away during any one of them, and
    // the time lost then is counted to whichever thread it held.
    const int windows = benchsupport::runs(5);
    const int seconds = benchsupport::quick() ? 1 : 2;
    const std::vector<Share> shares = idlePreviewShares(windows, seconds);
    std::vector<double> gui;
    std::vector<double> process;
    for (const Share &share : shares) {
        gui.push_back(share.guiThread * 100);
        process.push_back(share.process * 100);
    }
    std::printf("idle preview: %.3f %% of a core on the GUI thread, %.3f %% for the process "
                "(medians)\n",
                benchsupport::median(gui), benchsupport::median(process));
    benchsupport::Summary::instance().atMost(
        benchsupport::Summary::format(
            "idle preview, countdown and GIF (median of %d x %d s, GUI thread)", windows, seconds),
        benchsupport::median(gui), "% of a core", 1.0, true);
    char whole[32];
    std::snprintf(whole, sizeof whole, "%.3f %% of a core", benchsupport::median(process));
    benchsupport::Summary::instance().info(
        benchsupport::Summary::format("idle preview, whole process (median of %d x %d s)",
                                      windows, seconds),
        whole);
    return benchsupport::Summary::instance().print("Activities");
}
