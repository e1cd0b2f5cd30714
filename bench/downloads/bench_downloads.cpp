// The downloads against the bare tools doing the same work: one large file from the demo
// server against curl, seven files at the queued manager's limit against five curl processes
// at a time, and the finished-file listing against a bare QDir loop.
#include "PairedTimes.h"
#include "ProcessMemory.h"
#include "RatioReporter.h"
#include "Summary.h"
#include "TemporaryHome.h"

#include "demoserver/DemoServer.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "tabbar/live/core/CommonHelper.h"
#include "tabbar/live/core/FilesDownManage.h"
#include "tabbar/live/core/HSDownloadManager.h"
#include "tabbar/live/core/ResumableTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The quick mode's files are a few megabytes: enough to measure every row, not to time them.
const qint64 bigSize = (benchsupport::quick() ? 4ll : 200ll) * 1024 * 1024;
const qint64 queuedSize = (benchsupport::quick() ? 1ll : 30ll) * 1024 * 1024;
// Seven, more than the manager's limit, in either mode: the most open at once is a row.
constexpr int queuedCount = 7;

QString bigUrl;
QString queuedBase;
demo::DemoServer *threadServer = nullptr;

// Writes `size` bytes of a pattern that no transport would compress away.
bool writePattern(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < block.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        block[i] = char(x);
    }
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    return file.size() == size;
}

// The longest time the GUI thread's event loop went without turning, in milliseconds.
class BlockWatch : public QObject
{
public:
    BlockWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

qint64 longestBlock = 0;
long memoryGrowthKb = 0;

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_HSDownload200MB(benchmark::State &state)
{
    HSDownloadManager &manager = HSDownloadManager::sharedInstance();
    for (auto _ : state) {
        state.PauseTiming();
        manager.deleteFile(bigUrl);
        resetPeakMemory();
        const long before = benchsupport::statusKb("VmRSS:");
        state.ResumeTiming();
        QEventLoop loop;
        BlockWatch watch;
        int result = -1;
        manager.download(
            bigUrl, [](qint64, qint64, double) {},
            [&](DownloadState s) {
                if (s == DownloadStateCompleted || s == DownloadStateFailed) {
                    result = s;
                    loop.quit();
                }
            });
        if (result < 0)
            loop.exec();
        state.PauseTiming();
        longestBlock = std::max(longestBlock, watch.longest());
        memoryGrowthKb = std::max(memoryGrowthKb, benchsupport::statusKb("VmHWM:") - before);
        state.ResumeTiming();
        // Skipped with the timing running: the library stops a program whose timing resumes
        // after an error.
        if (result != DownloadStateCompleted) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bigSize);
}
BENCHMARK(BM_HSDownload200MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(5))
    ->UseRealTime();

bool runCurls(const QStringList &urls, int parallel, const QString &dir)
{
    QEventLoop loop;
    int next = 0;
    int running = 0;
    bool ok = true;
    std::function<void()> start = [&] {
        while (running < parallel && next < urls.size()) {
            auto *curl = new QProcess;
            const QString out = dir + QStringLiteral("/curl-%1").arg(next);
            QObject::connect(curl, &QProcess::finished, &loop, [&, curl](int code) {
                // A failed reference says why, so that a row not measured can be told apart
                // from a slow one.
                if (code != 0)
                    std::fprintf(stderr, "curl exited %d: %s\n", code,
                                 curl->readAllStandardError().trimmed().constData());
                ok = ok && code == 0;
                curl->deleteLater();
                --running;
                if (next == urls.size() && running == 0)
                    loop.quit();
                else
                    start();
            });
            curl->start(QStringLiteral("curl"), {"-sS", "-f", "-o", out, urls.at(next)});
            ++next;
            ++running;
        }
    };
    start();
    loop.exec();
    return ok;
}

void BM_CurlDownload200MB(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        if (!runCurls({bigUrl}, 1, dir.path()))
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * bigSize);
}
BENCHMARK(BM_CurlDownload200MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(5))
    ->UseRealTime();

QStringList queuedUrls()
{
    QStringList urls;
    for (int i = 1; i <= queuedCount; ++i)
        urls << queuedBase + QStringLiteral("media/q%1.bin").arg(i);
    return urls;
}

int maxConnections = 0;

int serverMaxOpen(bool reset)
{
    int value = 0;
    QMetaObject::invokeMethod(
        threadServer,
        [&] {
            value = threadServer->maxOpenConnections();
            if (reset)
                threadServer->resetMaxOpenConnections();
        },
        Qt::BlockingQueuedConnection);
    return value;
}

struct Finished : DownloadDelegate
{
    int done = 0;
    QEventLoop *loop = nullptr;
    void finishedDownload(FileDownloadRequest *) override
    {
        if (++done == queuedCount && loop)
            loop->quit();
    }
    void updateCellProgress(FileDownloadRequest *request) override
    {
        if (request->file() && request->file()->error && loop)
            loop->exit(1);
    }
};

void BM_Queued7x30MB(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FilesDownManage::releaseShared();
        QDir(CommonHelper::getDocumentPath() + QStringLiteral("/bench")).removeRecursively();
        FilesDownManage *manager = FilesDownManage::sharedFilesDownManageWithBasepath(
            QStringLiteral("bench"), {QStringLiteral("sub")});
        Finished delegate;
        QEventLoop loop;
        delegate.loop = &loop;
        manager->setDownloadDelegate(&delegate);
        // Connections kept open by earlier runs would count as open at the start.
        serverMaxOpen(true);
        state.ResumeTiming();
        const QStringList urls = queuedUrls();
        for (int i = 0; i < urls.size(); ++i)
            manager->downFileUrl(urls.at(i), QStringLiteral("q%1.bin").arg(i + 1),
                                 QStringLiteral("sub"), QImage());
        const int code = loop.exec();
        state.PauseTiming();
        maxConnections = std::max(maxConnections, serverMaxOpen(false));
        manager->setDownloadDelegate(nullptr);
        state.ResumeTiming();
        if (code != 0 || delegate.done != queuedCount) {
            state.SkipWithError("a queued download failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * queuedCount * queuedSize);
}
BENCHMARK(BM_Queued7x30MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(5))
    ->UseRealTime();

void BM_Curl7x30MBBy5(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        if (!runCurls(queuedUrls(), 5, dir.path()))
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * queuedCount * queuedSize);
}
BENCHMARK(BM_Curl7x30MBBy5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(5))
    ->UseRealTime();

// One scheduling step of the queued manager with 50 downloads, each with a picture: five run
// against a server that never answers, the others wait. The step runs on the GUI thread.
// Ten in the quick mode: still more than the five that run.
const int scheduledCount = benchsupport::quick() ? 10 : 50;
qint64 longestStepNs = 0;

void BM_SchedulingStep50(benchmark::State &state)
{
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    FilesDownManage::releaseShared();
    QDir(CommonHelper::getDocumentPath() + QStringLiteral("/sched")).removeRecursively();
    FilesDownManage *manager = FilesDownManage::sharedFilesDownManageWithBasepath(
        QStringLiteral("sched"), {QStringLiteral("sub")});
    QImage picture(240, 180, QImage::Format_RGB32);
    quint32 x = 2463534242u;
    for (int y = 0; y < picture.height(); ++y) {
        for (int i = 0; i < picture.width(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            picture.setPixel(i, y, x);
        }
    }
    for (int i = 1; i <= scheduledCount; ++i)
        manager->downFileUrl(
            QStringLiteral("http://127.0.0.1:%1/media/s%2.mp4").arg(silent.serverPort()).arg(i),
            QStringLiteral("s%1.mp4").arg(i), QStringLiteral("sub"), picture);
    // The step that follows the last addition still writes that download's record in full;
    // the steps measured are the ones a list of 50 goes through from then on.
    manager->startLoad();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto _ : state) {
        QElapsedTimer step;
        step.start();
        manager->startLoad();
        longestStepNs = std::max(longestStepNs, step.nsecsElapsed());
        state.PauseTiming();
        // The requests each step replaces go with the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    FilesDownManage::releaseShared();
}
BENCHMARK(BM_SchedulingStep50)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(20));

QStringList listingFolders;
const int listedFiles = benchsupport::quick() ? 100 : 1000;
long listingGrowthKb = 0;

// The least the same listing takes: names, paths and sizes from one entryInfoList per folder.
void bareListing()
{
    QList<std::tuple<QString, QString, qint64>> out;
    for (const QString &folder : std::as_const(listingFolders)) {
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries)
            out.append({entry.fileName(), folder + '/' + entry.fileName(), entry.size()});
    }
    benchmark::DoNotOptimize(out);
}

// Ours and the bare listing in turns, so that a change of the machine's pace between two runs
// touches both alike; each time is of ten listings in a row.
void BM_FinishedListingAgainstBare(benchmark::State &state)
{
    constexpr int listings = 10;
    resetPeakMemory();
    const long before = benchsupport::statusKb("VmRSS:");
    benchsupport::Pairs pairs;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++,
            [] {
                return benchsupport::timed([] {
                    for (int n = 0; n < listings; ++n)
                        benchmark::DoNotOptimize(
                            CommonHelper::getAllFinishFilesListWithPatharr(listingFolders));
                }) / listings;
            },
            [] {
                return benchsupport::timed([] {
                    for (int n = 0; n < listings; ++n)
                        bareListing();
                }) / listings;
            });
    }
    listingGrowthKb = std::max(listingGrowthKb, benchsupport::statusKb("VmHWM:") - before);
    pairs.report(state,
                 "finished listing, " + benchsupport::Summary::count(listedFiles)
                     + " files + 2 x 1 GiB sparse / bare entryInfoList",
                 1.5);
}
BENCHMARK(BM_FinishedListingAgainstBare)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    platform::UserDefaults::standard().reload();
    benchsupport::Summary &summary = benchsupport::Summary::instance();

    // A demo server on a thread of this process for the queued downloads, so that its count of
    // open connections can be read.
    QTemporaryDir queuedData;
    QDir().mkpath(queuedData.path() + QStringLiteral("/media"));
    for (int i = 1; i <= queuedCount; ++i)
        writePattern(queuedData.path() + QStringLiteral("/media/q%1.bin").arg(i), queuedSize);
    QThread serverThread;
    serverThread.start();
    threadServer = new demo::DemoServer(queuedData.path());
    threadServer->setCodePrinter([](const QString &) {});
    threadServer->moveToThread(&serverThread);
    QMetaObject::invokeMethod(
        threadServer, [] { threadServer->listenOnLoopback(0); }, Qt::BlockingQueuedConnection);
    queuedBase = threadServer->baseUrl();

    // The large file from a demo server in a process of its own, so that the client's memory
    // and GUI thread are the client's alone. That process makes its demo media (videos by
    // ffmpeg) before it listens; the quick mode, which holds no figure against its target, takes
    // the file from the server on the thread instead.
    QTemporaryDir data;
    QProcess server;
    if (benchsupport::quick()) {
        if (!writePattern(queuedData.path() + QStringLiteral("/media/big.bin"), bigSize))
            return 1;
        bigUrl = queuedBase + QStringLiteral("media/big.bin");
    } else {
        QDir().mkpath(data.path() + QStringLiteral("/media"));
        if (!writePattern(data.path() + QStringLiteral("/media/big.bin"), bigSize))
            return 1;
        const quint16 port = freePort();
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/velmora-demo-server"),
                     {QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"),
                      data.path()});
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(200))
                break;
            if (server.state() == QProcess::NotRunning || waited.elapsed() > 180000)
                return 1;
            QThread::msleep(200);
        }
        bigUrl = QStringLiteral("http://127.0.0.1:%1/media/big.bin").arg(port);
    }

    // 1,000 small files (100 in the quick mode) and two sparse 1 GiB files in two finished
    // folders.
    listingFolders
        = CommonHelper::getTargetFloderPathWithBasepath(QStringLiteral("listing"), {"a", "b"});
    for (int i = 0; i < listedFiles; ++i) {
        QFile f(listingFolders.at(0) + QStringLiteral("/f%1.mp4").arg(i, 4, 10, QChar('0')));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(512 + i, 'x'));
    }
    for (int i = 0; i < 2; ++i) {
        QFile f(listingFolders.at(1) + QStringLiteral("/sparse%1.mp4").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.resize(qint64(1) << 30);
    }

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);

    // Throughput at least 0.8x curl's is a time at most 1.25x curl's.
    const int bigMb = int(bigSize >> 20);
    const int queuedMb = int(queuedSize >> 20);
    reporter.printRatio(benchsupport::Summary::format(
                            "%d MB from the demo server / curl -o (>= 0.8x throughput)", bigMb)
                            .c_str(),
                        "BM_HSDownload200MB", "BM_CurlDownload200MB", 1.25);
    summary.atMost(benchsupport::Summary::format("%d MB: client memory growth", bigMb),
                   double(memoryGrowthKb) / 1024.0, "MB", 10.0, true);
    summary.atMost(benchsupport::Summary::format("%d MB: longest GUI-thread block", bigMb),
                   double(longestBlock), "ms", 16.0);
    const qint64 reads = ResumableTransfer::sizeReads();
    summary.info("stored-size read after each chunk",
                 reads > 0 ? benchsupport::Summary::format(
                     "%.2f us per chunk, %lld chunks",
                     double(ResumableTransfer::sizeReadNanoseconds()) / double(reads) / 1000.0,
                     static_cast<long long>(reads))
                           : std::string("-"));
    reporter.printRatio(benchsupport::Summary::format(
                            "%d x %d MB at the limit 5 / 5 curl processes at a time (>= 0.8x)",
                            queuedCount, queuedMb)
                            .c_str(),
                        "BM_Queued7x30MB", "BM_Curl7x30MBBy5", 1.25);
    summary.add(benchsupport::Summary::format("%d x %d MB: most connections open at once",
                                              queuedCount, queuedMb),
                std::to_string(maxConnections), "5", maxConnections == 5 ? "ok" : "OVER");
    summary.atMost(
        benchsupport::Summary::format("scheduling step, %d queued with pictures: GUI-thread block",
                                      scheduledCount),
        double(longestStepNs) / 1e6, "ms", 16.0);
    summary.atMost("finished listing: memory growth", double(listingGrowthKb) / 1024.0, "MB", 2.0);

    FilesDownManage::releaseShared();
    QMetaObject::invokeMethod(
        threadServer, [] { delete threadServer; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    server.terminate();
    server.waitForFinished(5000);
    return summary.print("downloads");
}
