#include "RatioReporter.h"
#include "TemporaryHome.h"
#include "feed/V4playerTableViewCell.h"
#include "feed/V4playerViewController.h"
#include "feed/VideoCommentList.h"
#include "feed/voice/codec/Mp3Encoder.h"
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
            {"content", i % 3 ? kText : kText.left(12 + i % 7)}};
}

void BM_BareTextDocumentLayout(benchmark::State &state)
{
    const QFont font = platform::ViewHelpers::systemFont(14);
    for (auto _ : state) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(font);
        document.setPlainText(kText);
        document.setTextWidth(240);
        benchmark::DoNotOptimize(document.size().height());
    }
}
BENCHMARK(BM_BareTextDocumentLayout)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_CellSetDicAndHeight(benchmark::State &state)
{
    V4playerTableViewCell cell(platform::TableViewCell::Style::Default, "jbCell");
    const QVariantMap dic = row(1);
    for (auto _ : state) {
        cell.setDic(dic);
        benchmark::DoNotOptimize(cell.height());
    }
}
BENCHMARK(BM_CellSetDicAndHeight)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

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
BENCHMARK(BM_Reload2000Comments)->Unit(benchmark::kMillisecond)->Iterations(10);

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

void BM_AbcMp3Encode60s(benchmark::State &state)
{
    for (auto _ : state) {
        if (!Mp3Encoder::encodeFile(g_recording, g_folder + "/ours.mp3"))
            state.SkipWithError("encoding failed");
    }
}
BENCHMARK(BM_AbcMp3Encode60s)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_LameCommand60s(benchmark::State &state)
{
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty()) {
        state.SkipWithError("the lame command is not installed (apt-get install lame)");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.start(lame,
                      {"--quiet", "-r", "-s", "11.025", "--bitwidth", "16", "--signed",
                       "--little-endian", "-m", "j", "-V", "4", g_rawPcm, g_folder + "/lame.mp3"});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            state.SkipWithError("lame failed");
    }
}
BENCHMARK(BM_LameCommand60s)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    platform::Screen::setPortraitSize(QSize(375, 667));
    makeInputs(home.path());

    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double cell = reporter.time("BM_CellSetDicAndHeight");
    const double layout = reporter.time("BM_BareTextDocumentLayout");
    const double reload = reporter.time("BM_Reload2000Comments");
    const double abc = reporter.time("BM_AbcMp3Encode60s");
    const double lame = reporter.time("BM_LameCommand60s");
    if (layout > 0 && cell > 0)
        std::printf(
            "comment cell setDic + height / bare QTextDocument layout: %.3fx (target <= 1.5x)\n",
            cell / layout);
    if (reload > 0)
        std::printf("reload of 2000 comments: %.1f ms (target < 500 ms)\n", reload);
    if (abc > 0 && lame > 0)
        std::printf("abc MP3 of 60 s / lame command, whole process: %.3fx (target < 1x)\n",
                    abc / lame);
    return 0;
}
