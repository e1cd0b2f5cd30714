// One full cycle of a 60-frame 480 x 480 GIF played by GifView on the application clock,
// against a bare sequential QImageReader loop over the same bytes; then the resident memory
// of the view over ten cycles.
#include "GifWriter.h"
#include "ProcessMemory.h"
#include "RatioReporter.h"
#include "platform/core/Clock.h"
#include "platform/widgets/GifView.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

namespace {

// The quick mode's GIF is a few frames long: enough to measure every row.
const int frameCount = benchsupport::quick() ? 8 : 60;
// Frames are encoded at this size, and the views below get a rectangle of the same size.
constexpr int side = 480;

QByteArray makeGif()
{
    QList<QImage> frames;
    for (int f = 0; f < frameCount; ++f) {
        QImage image(side, side, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient sky(0, 0, side, side);
        sky.setColorAt(0, QColor(242, 87, 113));
        sky.setColorAt(1, QColor(40, 40, 90));
        p.fillRect(image.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 12; ++i) {
            const double a = 2 * M_PI * (i + f / double(frameCount)) / 12;
            p.setBrush(QColor::fromHsv((i * 30 + f * 6) % 360, 200, 255));
            p.setPen(Qt::NoPen);
            // The ring stays inside the picture: 160 + 30 = 190 from the centre, against a half
            // side of 240.
            p.drawEllipse(QPointF(side / 2 + 160 * std::cos(a), side / 2 + 160 * std::sin(a)), 30,
                          30);
        }
        p.setPen(Qt::white);
        QFont font;
        font.setPixelSize(64);
        p.setFont(font);
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(f));
        // The painter is ended before the image goes into the list, because copying a QImage that
        // is still being painted on forces a deep copy.
        p.end();
        frames.append(image);
    }
    return GifWriter::encode(frames, 10, 0);
}

const QByteArray &gif()
{
    // Built on the first call and kept, so both benchmarks play the same bytes. That call must
    // come after the QApplication exists, since makeGif draws text.
    static const QByteArray data = makeGif();
    return data;
}

void BM_BareReaderCycle(benchmark::State &state)
{
    for (auto _ : state) {
        // A new buffer and reader in each pass make the decoding start again at the first frame.
        QBuffer buffer;
        buffer.setData(gif());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QImage image;
        int read = 0;
        // The count is tested first, so the reader is not asked for a frame past the last one.
        while (read < frameCount && reader.read(&image))
            ++read;
        if (read != frameCount)
            state.SkipWithError("bare reader lost frames");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_BareReaderCycle)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(0.5))
    ->Repetitions(benchsupport::runs(5));

void BM_GifViewCycle(benchmark::State &state)
{
    // The manual clock is set before the view is made, so time moves only through advance.
    platform::Clock::instance().setManual(true, 0);
    // Built outside the timed loop, so only playing is measured, not construction.
    GifView view(QRect(0, 0, side, side), gif());
    if (view.count() != quint64(frameCount))
        state.SkipWithError("view lost frames");
    for (auto _ : state) {
        // One tick per frame: frames 1 to 59, then 0 again.
        platform::Clock::instance().advance(qint64(frameCount) * GifView::frameDataInterval);
        benchmark::DoNotOptimize(view.contents());
    }
}
BENCHMARK(BM_GifViewCycle)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchsupport::minTime(0.5))
    ->Repetitions(benchsupport::runs(5));

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Asking for the size here encodes the GIF before any benchmark is timed.
    std::printf("GIF: %d frames, %d x %d, %lld bytes\n", frameCount, side, side,
                qlonglong(gif().size()));
    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);
    reporter.printRatio("GifView cycle / bare QImageReader cycle", "BM_GifViewCycle",
                        "BM_BareReaderCycle", 1.2);

    platform::Clock::instance().setManual(true, 0);
    GifView played(QRect(0, 0, side, side), gif());
    long first = 0;
    for (int cycle = 1; cycle <= 10; ++cycle) {
        platform::Clock::instance().advance(qint64(frameCount) * GifView::frameDataInterval);
        const long kb = benchsupport::statusKb("VmRSS:");
        // The baseline is taken after the first cycle, so memory the view takes up while first
        // playing does not count as growth.
        if (cycle == 1)
            first = kb;
        std::printf("cycle %2d: resident %ld KiB\n", cycle, kb);
    }
    // Flat: no more than a few pages of allocator noise.
    benchsupport::Summary::instance().atMost("GifView resident growth over 10 cycles",
                                             double(benchsupport::statusKb("VmRSS:") - first),
                                             "KiB", 64);
    return benchsupport::Summary::instance().print("GIF view");
}
