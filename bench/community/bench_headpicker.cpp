#include "ProcessMemory.h"
#include "RatioReporter.h"
#include "Summary.h"
#include "TemporaryHome.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "tabbar/community/V2SelectViewController.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace {

constexpr int kPictures = 500;
const QSize kPhone(375, 667);

QString g_roll;
QStringList g_files;
int g_tiles = 0;

// A camera roll of `count` photos: most are JPEG at 1024 x 768 (every third upright), every
// tenth a PNG at 800 x 600; each drawn differently, so none decodes like another.
void makeRoll(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const bool png = i % 10 == 9;
        QSize size = png ? QSize(800, 600) : QSize(1024, 768);
        if (i % 3 == 1)
            size.transpose();
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, size.width(), size.height());
        sky.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 230));
        sky.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
        painter.fillRect(image.rect(), sky);
        for (int n = 0; n < 40; ++n) {
            painter.setBrush(QColor::fromHsv((i * 13 + n * 29) % 360, 180, 200));
            painter.drawEllipse(
                QPoint((n * 97 + i * 11) % size.width(), (n * 61 + i * 7) % size.height()),
                20 + n % 50, 15 + (n * 3) % 40);
        }
        painter.end();
        image.save(QStringLiteral("%1/photo%2.%3")
                       .arg(folder)
                       .arg(i, 4, 10, QChar('0'))
                       .arg(png ? "png" : "jpg"),
                   png ? "PNG" : "JPEG", png ? -1 : 88);
    }
}

// The least way to the same thumbnails: each file read with a scaled decode that keeps only
// the middle square at tile size, as a tile shows it.
QList<QImage> bareDecode(const QStringList &files, int side)
{
    QList<QImage> thumbnails;
    thumbnails.reserve(files.size());
    for (const QString &file : files) {
        QImageReader reader(file);
        const QSize scaled = reader.size().scaled(side, side, Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(scaled);
        reader.setScaledClipRect(
            QRect((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side));
        thumbnails.append(reader.read());
    }
    return thumbnails;
}

// The mine tab's stack, over which the picker is presented as it is in the application.
struct Stage
{
    std::unique_ptr<platform::PhoneWindow> window;
    platform::NavigationController *nav = nullptr;

    Stage()
    {
        window = std::make_unique<platform::PhoneWindow>(kPhone);
        nav = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(nav);
        window->show();
        QApplication::processEvents();
    }

    // Opens the picker and waits for its grid; the picker stays on show.
    V2SelectViewController *open()
    {
        auto *picker = new V2SelectViewController;
        nav->presentViewController(new platform::NavigationController(picker), false);
        while (!picker->gridView())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return picker;
    }

    void close()
    {
        nav->dismissViewController(false);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

Stage *g_stage = nullptr;

void BM_PickerGrid(benchmark::State &state)
{
    for (auto _ : state) {
        V2SelectViewController *picker = g_stage->open();
        state.PauseTiming();
        g_tiles = int(picker->tiles().size());
        if (g_tiles != kPictures + 1)
            state.SkipWithError("pictures missing from the grid");
        g_stage->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickerGrid)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_BareScaledDecode(benchmark::State &state)
{
    const int side = V2SelectViewController::thumbnailSide();
    for (auto _ : state) {
        const QList<QImage> thumbnails = bareDecode(g_files, side);
        benchmark::DoNotOptimize(thumbnails.size());
    }
}
BENCHMARK(BM_BareScaledDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

qint64 bytesOf(const QList<QImage> &images)
{
    qint64 bytes = 0;
    for (const QImage &image : images)
        bytes += image.sizeInBytes();
    return bytes;
}

// A process of its own for each memory figure: prints the kB the kept thumbnails take and
// how far the peak rose above the process before the work.
int memoryRun(const QString &which)
{
    platform::PhotoLibrary::shared().setDirectory(g_roll);
    const QStringList files = platform::PhotoLibrary::shared().pictureFiles();
    Stage stage;
    const long before = benchsupport::statusKb("VmRSS:");
    qint64 kept = 0;
    if (which == QStringLiteral("picker")) {
        V2SelectViewController *picker = stage.open();
        kept = bytesOf(picker->imageArray());
    } else {
        kept = bytesOf(bareDecode(files, V2SelectViewController::thumbnailSide()));
    }
    std::printf("%lld %ld\n", kept / 1024, benchsupport::statusKb("VmHWM:") - before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    platform::Screen::setPortraitSize(kPhone);
    if (argc >= 3 && std::strcmp(argv[1], "--memory") == 0) {
        g_roll = QString::fromLocal8Bit(qgetenv("VELMORA_BENCH_ROLL"));
        return memoryRun(QString::fromLocal8Bit(argv[2]));
    }

    QTemporaryDir rollDir;
    g_roll = rollDir.path() + QStringLiteral("/相机胶卷");
    makeRoll(g_roll, kPictures);
    qputenv("VELMORA_BENCH_ROLL", g_roll.toLocal8Bit());
    platform::PhotoLibrary::shared().setDirectory(g_roll);
    g_files = platform::PhotoLibrary::shared().pictureFiles();

    Stage stage;
    g_stage = &stage;
    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);
    g_stage = nullptr;

    auto &summary = benchsupport::Summary::instance();
    reporter.printRatio("picker: 500 photos to a shown grid / bare QImageReader scaled decode",
                        "BM_PickerGrid", "BM_BareScaledDecode", 1.3);
    const QString self = QCoreApplication::applicationFilePath();
    const QList<long> ours = benchsupport::childRun(self, QStringLiteral("picker"), kPictures);
    const QList<long> bare = benchsupport::childRun(self, QStringLiteral("bare"), kPictures);
    summary.info("picker: thumbnails kept (kB), picker and bare",
                 benchsupport::Summary::format("%ld and %ld", ours.value(0), bare.value(0)));
    summary.ratio("picker: peak memory rise / bare decode's", double(ours.value(1)),
                  double(bare.value(1)), 1.3, "kB");
    // Bounded by the thumbnails: the rise beyond them is one photo's decode and the tiles.
    summary.atMost("picker: peak rise beyond its thumbnails", double(ours.value(1) - ours.value(0)),
                   "kB", 32 * 1024);
    summary.info("picker: tiles in the grid", std::to_string(g_tiles));
    return summary.print("headpicker");
}
