// The user centre's cache row on cache folders of 10,000 files: its size as the row shows it
// against `du -sb` over the same folders, and its clearing against `rm -rf` of them (the
// emptied folders made again, as clearing leaves them). Clearing runs on a worker; its time is
// until the worker is done.
#include "RatioReporter.h"
#include "TemporaryHome.h"
#include "platform/core/Paths.h"
#include "platform/screenkit/CacheClearing.h"
#include "usercentre/V5CenterViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// The quick mode's folders hold a hundred files each: enough to measure every row.
const int kImageFiles = benchsupport::quick() ? 100 : 5000;
const int kVoiceFiles = benchsupport::quick() ? 100 : 5000;
// Voice clips whose cache name holds a "/" sit one folder down.
constexpr int kVoiceFolders = 5;
const int kNestedVoiceFiles = kVoiceFiles / 10;

QString imageCache()
{
    return platform::Paths::caches() + QStringLiteral("/ImageCache");
}

QString voiceCache()
{
    return V5CenterViewController::cacheFolderPath();
}

// Fills both folders with their files of 1 to 8 KB; answers the bytes written.
qint64 fillCaches()
{
    QDir().mkpath(imageCache());
    QDir().mkpath(voiceCache());
    for (int f = 0; f < kVoiceFolders; ++f)
        QDir().mkpath(voiceCache() + QStringLiteral("/d%1").arg(f));
    const QByteArray bytes(8192, 'v');
    qint64 total = 0;
    auto write = [&](const QString &path, int i) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        total += file.write(bytes.constData(), 1024 + (i * 977) % 7168);
    };
    for (int i = 0; i < kImageFiles; ++i)
        write(imageCache() + QStringLiteral("/%1").arg(i, 32, 16, QLatin1Char('0')), i);
    for (int i = 0; i < kVoiceFiles; ++i) {
        const QString name = i < kNestedVoiceFiles
            ? QStringLiteral("/d%1/clip%2.wav").arg(i % kVoiceFolders).arg(i)
            : QStringLiteral("/clip%1.wav").arg(i);
        write(voiceCache() + name, i);
    }
    return total;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return false;
    if (output)
        *output = tool.readAllStandardOutput();
    return true;
}

void BM_CacheSize(benchmark::State &state)
{
    const qint64 written = fillCaches();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const float total = V5CenterViewController::cacheTotal();
        state.SetIterationTime(secondsSince(start));
        if (total < float(written))
            state.SkipWithError("files were not counted");
    }
}

void BM_DuSize(benchmark::State &state)
{
    const qint64 written = fillCaches();
    for (auto _ : state) {
        QByteArray output;
        const auto start = std::chrono::steady_clock::now();
        const bool ran
            = runTool(QStringLiteral("du"), {"-sb", imageCache(), voiceCache()}, &output);
        state.SetIterationTime(secondsSince(start));
        qint64 total = 0;
        for (const QByteArray &line : output.split('\n'))
            total += line.split('\t').value(0).toLongLong();
        if (!ran || total < written)
            state.SkipWithError("du failed");
    }
}

// The longest the GUI thread was held by starting a clearing: the files go on a worker.
double g_clearHoldMs = -1;

void BM_CacheClear(benchmark::State &state)
{
    V5CenterViewController centre;
    for (auto _ : state) {
        fillCaches();
        const auto start = std::chrono::steady_clock::now();
        centre.animationDidStop();
        g_clearHoldMs = std::max(g_clearHoldMs, secondsSince(start) * 1000);
        CacheClearing::waitForBackground();
        state.SetIterationTime(secondsSince(start));
        QCoreApplication::sendPostedEvents();
        if (!QDir(voiceCache()).isEmpty() || !QDir(imageCache()).isEmpty())
            state.SkipWithError("the caches were not emptied");
    }
}

void BM_RmClear(benchmark::State &state)
{
    for (auto _ : state) {
        fillCaches();
        const auto start = std::chrono::steady_clock::now();
        const bool ran = runTool(QStringLiteral("rm"), {"-rf", imageCache(), voiceCache()});
        QDir().mkpath(imageCache());
        QDir().mkpath(voiceCache());
        state.SetIterationTime(secondsSince(start));
        if (!ran || !QDir(voiceCache()).isEmpty())
            state.SkipWithError("rm failed");
    }
}

BENCHMARK(BM_CacheSize)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::runs(3))
    ->Repetitions(benchsupport::runs(5));
BENCHMARK(BM_DuSize)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::runs(3))
    ->Repetitions(benchsupport::runs(5));
BENCHMARK(BM_CacheClear)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(7));
BENCHMARK(BM_RmClear)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(7));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The folders live in memory where it can be had, so that what is measured is the work
    // of the two sides, not the shared disk's queue.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    QApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);
    const std::string files = benchsupport::Summary::count(kImageFiles + kVoiceFiles);
    reporter.printRatio(("cache size of " + files + " files / du -sb").c_str(), "BM_CacheSize",
                        "BM_DuSize", 2.0);
    reporter.printRatio(("clearing " + files + " cached files / rm -rf").c_str(), "BM_CacheClear",
                        "BM_RmClear", 2.0);
    benchsupport::Summary::instance().atMost(
        "clearing " + files + " cached files: GUI thread held (longest)", g_clearHoldMs, "ms", 16);
    return benchsupport::Summary::instance().print("user centre");
}
