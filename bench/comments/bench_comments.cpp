#include "PairedTimes.h"
#include "RatioReporter.h"
#include "TemporaryHome.h"
#include "common/voice/Mp3Encoder.h"
#include "feed/V4playerTableViewCell.h"
#include "feed/V4playerViewController.h"
#include "feed/VideoCommentList.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

const QString kText = QStringLiteral("这只猫每天晚上都在窗台上睡觉，看着楼下的路灯一盏一盏亮起来，"
                                     "然后打个哈欠继续睡。The cat sleeps on the sill again.");

QVariantMap row(int i)
{
    return {{"user_id", QString::number(100 + i)},
            {"headportrait", QString()},
            {"cname", QStringLiteral("梦游者%1").arg(i)},
            {"comment_id", QString::number(i)},
            // Long texts of the same length, turned by i characters, so no two neighbours match.
            {"content",
             i % 3 ? kText.mid(i % kText.size()) + kText.left(i % kText.size())
                   : kText.left(12 + i % 7)}};
}

// Both sides take the rows in turn, so each call finds a text other than the last one and
// lays it out afresh.
constexpr int kRotation = 8;

void BM_BareTextDocumentLayout(benchmark::State &state)
{
    const QFont font = platform::ViewHelpers::systemFont(14);
    QStringList texts;
    for (int i = 0; i < kRotation; ++i)
        texts.append(row(i).value("content").toString());
    int i = 0;
    for (auto _ : state) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(font);
        document.setPlainText(texts.at(i++ % kRotation));
        document.setTextWidth(240);
        benchmark::DoNotOptimize(document.size().height());
    }
}
BENCHMARK(BM_BareTextDocumentLayout)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchsupport::minTime(0.3))
    ->Repetitions(benchsupport::runs(5));

void BM_CellSetDicAndHeight(benchmark::State &state)
{
    V4playerTableViewCell cell(platform::TableViewCell::Style::Default, "jbCell");
    QList<QVariantMap> dics;
    for (int i = 0; i < kRotation; ++i)
        dics.append(row(i));
    int i = 0;
    for (auto _ : state) {
        cell.setDic(dics.at(i++ % kRotation));
        benchmark::DoNotOptimize(cell.height());
    }
}
BENCHMARK(BM_CellSetDicAndHeight)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchsupport::minTime(0.3))
    ->Repetitions(benchsupport::runs(5));

void BM_Reload2000Comments(benchmark::State &state)
{
    QVariantList rows;
    for (int i = 0; i < 2000; ++i)
        rows.append(row(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto *page = new V4playerViewController;
        page->view()->resize(375, 667);
        page->view()->show();
        page->tabV->show();
        QCoreApplication::processEvents();
        // Every row is measured for the first time, as when a reply brings them.
        VideoCommentPages &pages = page->comments->pages();
        pages.apply(pages.current(), true, QVariantMap {{"code", 1203}, {"info", rows}});
        state.ResumeTiming();
        page->tabV->reloadData();
        benchmark::DoNotOptimize(page->tabV->visibleCells().size());
        if (page->tabV->numberOfRowsInSection(0) != 2000)
            state.SkipWithError("rows lost");
        state.PauseTiming();
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Reload2000Comments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(2))
    ->Repetitions(benchsupport::runs(5));

// 60 seconds of 11025 Hz stereo speech-like sound: after the recording's 4096 bytes for ours,
// bare for the command.
QString g_recording;
QString g_rawPcm;
QString g_folder;

void makeInputs(const QString &folder)
{
    const int frames = 60 * Mp3Encoder::inSampleRate;
    QByteArray pcm(frames * 4, '\0');
    auto *p = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / Mp3Encoder::inSampleRate;
        const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        const auto v = qint16(
            9000 * env * (std::sin(2 * M_PI * 220 * t) + 0.4 * std::sin(2 * M_PI * 660 * t)));
        p[2 * i] = qToLittleEndian(v);
        p[2 * i + 1] = qToLittleEndian(v);
    }
    g_folder = folder;
    g_recording = folder + "/recording.wav";
    g_rawPcm = folder + "/raw.pcm";
    QFile recording(g_recording);
    recording.open(QIODevice::WriteOnly);
    recording.write(QByteArray(int(Mp3Encoder::skipBytes), '\0'));
    recording.write(pcm);
    QFile raw(g_rawPcm);
    raw.open(QIODevice::WriteOnly);
    raw.write(pcm);
}

// Ours and the command in turns, one pair per iteration: both run the same LAME encoder, so
// the margin is small, and a change of the machine's pace between two runs of repetitions
// would outweigh it.
void BM_AbcMp3AgainstLameCommand60s(benchmark::State &state)
{
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty()) {
        state.SkipWithError("the lame command is not installed (apt-get install lame)");
        return;
    }
    const QStringList arguments {
        "--quiet",         "-r", "-s", "11.025", "--bitwidth", "16",     "--signed",
        "--little-endian", "-m", "j",  "-V",     "4",          g_rawPcm, g_folder + "/lame.mp3"};
    // Both sides on one processor: a command started elsewhere could land on a core whose pace
    // differs from this one's for the whole run. The command inherits the processor.
    benchsupport::Pairs pairs;
    pairs.oneCpu = true;
    bool failed = false;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++,
            [&] {
                return benchsupport::timed([&] {
                    failed |= !Mp3Encoder::encodeFile(g_recording, g_folder + "/ours.mp3");
                });
            },
            [&] {
                return benchsupport::timed([&] {
                    QProcess process;
                    process.start(lame, arguments);
                    failed |= !process.waitForFinished(60000) || process.exitCode() != 0;
                });
            });
    }
    if (failed) {
        state.SkipWithError("encoding failed");
        return;
    }
    // Faster than the command: the ratio stays under 1.
    pairs.report(state, "abc MP3 of 60 s / lame command, whole process", 1.0);
}
BENCHMARK(BM_AbcMp3AgainstLameCommand60s)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    platform::Screen::setPortraitSize(QSize(375, 667));
    makeInputs(home.path());

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);

    reporter.printRatio("comment cell setDic + height / bare QTextDocument layout",
                        "BM_CellSetDicAndHeight", "BM_BareTextDocumentLayout", 1.5);
    const double reload = reporter.time("BM_Reload2000Comments");
    benchsupport::Summary::instance().atMost("reload of 2000 comments", reload > 0 ? reload : -1,
                                             "ms", 500, true);
    return benchsupport::Summary::instance().print("comments");
}
