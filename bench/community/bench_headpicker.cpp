#include "ProcessMemory.h"
#include "RatioReporter.h"
#include "Summary.h"
#include "TemporaryHome.h"

#include "app/state/DefaultsKeys.h"
#include "platform/core/Paths.h"
#include "platform/core/PendingWork.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/ImageQDV.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "tabbar/community/V2SelectViewController.h"
#include "tabbar/community/V3CenterViewController.h"
#include "usercentre/HeadPicturePicker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

// The quick mode's rolls are a few screens long: enough to show that every figure is measured.
const int kPictures = benchsupport::quick() ? 12 : 500;
// The long roll of the memory figure: small photos, as the tiles' thumbnails are the same size
// whatever the photos' size.
const int kLongRoll = benchsupport::quick() ? 60 : 5000;
const QSize kPhone(375, 667);

QString g_roll;
QStringList g_files;
int g_tiles = 0;
int g_madeTiles = 0;

// A camera roll of `count` photos: most are JPEG at 1024 x 768 (every third upright), every
// tenth a PNG at 800 x 600; each drawn differently, so none decodes like another.
void makeRoll(const QString &folder, int count, qreal scale = 1.0)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const bool png = i % 10 == 9;
        QSize size = (png ? QSize(800, 600) : QSize(1024, 768)) * scale;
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
        g_tiles = int(picker->photoSArr().size());
        g_madeTiles = int(picker->tiles().size());
        if (g_tiles != kPictures + 1)
            state.SkipWithError("pictures missing from the grid");
        g_stage->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickerGrid)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(5));

void BM_BareScaledDecode(benchmark::State &state)
{
    const int side = V2SelectViewController::thumbnailSide();
    for (auto _ : state) {
        const QList<QImage> thumbnails = bareDecode(g_files, side);
        benchmark::DoNotOptimize(thumbnails.size());
    }
}
BENCHMARK(BM_BareScaledDecode)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(5));

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The application, timing every event it hands out on the GUI thread while asked to: the
// longest is how long the GUI thread was held at once.
class HoldMeter : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_on || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const auto start = std::chrono::steady_clock::now();
        const int type = event->type();
        const char *cls = receiver->metaObject()->className();
        const bool done = QApplication::notify(receiver, event);
        const double took = msSince(start);
        if (took > m_longest) {
            m_longest = took;
            m_what = std::string(cls) + " event " + std::to_string(type);
        }
        --m_depth;
        return done;
    }
    // What took longest: the receiver's class and the event's type.
    std::string longestWhat() const { return m_what; }
    void start()
    {
        m_longest = 0;
        m_what.clear();
        m_on = true;
    }
    double stop()
    {
        m_on = false;
        return m_longest;
    }

private:
    bool m_on = false;
    int m_depth = 0;
    double m_longest = 0;
    std::string m_what;
};

HoldMeter *g_meter = nullptr;
std::vector<double> g_cropHolds;
std::vector<double> g_cropHandlerMs;
std::string g_cropLongest;
double g_bareCropMs = -1;
const QSize kCameraPhoto(3000, 2250);

QImage cameraPhoto()
{
    QImage image(kCameraPhoto, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, image.width(), image.height());
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(240, 200, 60));
    painter.fillRect(image.rect(), sky);
    return image;
}

void runEvents(const std::function<bool()> &until)
{
    while (!until())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// A camera photo taken in the picker, its crop chosen: from the choose button's handler to
// the mine tab's upload under way, the longest the GUI thread is held at once (the handler
// itself or any one event after it).
void BM_CropChoose(benchmark::State &state)
{
    platform::UserDefaults::standard().setObject(QStringLiteral("42"),
                                                 QString(DefaultsKeys::vy_userid));
    platform::ImagePickerController::setCameraImage(cameraPhoto());
    auto *centre = new V3CenterViewController;
    const QString written = platform::Paths::documents() + QStringLiteral("/TaviAmr/temp42.png");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(written);
        V2SelectViewController *picker = g_stage->open();
        picker->setDelegate(centre);
        picker->tapImage(picker->tiles().value(0));
        runEvents([picker] { return picker->presentedViewController() != nullptr; });
        auto *camera
            = qobject_cast<platform::ImagePickerController *>(picker->presentedViewController());
        if (!camera || !camera->shutterButton()) {
            state.SkipWithError("no camera");
            break;
        }
        camera->shutterButton()->click();
        runEvents([picker] { return picker->cropViewController() != nullptr; });
        platform::ImageCropViewController *crop = picker->cropViewController();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        state.ResumeTiming();

        g_meter->start();
        const auto start = std::chrono::steady_clock::now();
        crop->cropImage();
        const double handler = msSince(start);
        runEvents([&] {
            return QFileInfo::exists(written)
                && platform::PendingWork::instance().count(centre) == 0;
        });
        const double longestEvent = g_meter->stop();
        g_cropHolds.push_back(std::max(handler, longestEvent));
        g_cropHandlerMs.push_back(handler);
        g_cropLongest = g_meter->longestWhat();

        state.PauseTiming();
        g_stage->close();
        state.ResumeTiming();
    }
    platform::ImagePickerController::setCameraImage({});
    delete centre;
}
BENCHMARK(BM_CropChoose)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(5));

// The same work as it was done inside the handler: the crop cut out, redrawn at 2048 pixels,
// encoded and written, all on the GUI thread.
void BM_CropInHandler(benchmark::State &state)
{
    const QImage photo = cameraPhoto();
    const QString path = platform::Paths::documents() + QStringLiteral("/TaviAmr/bare.png");
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QImage cropped = photo.copy(QRect(375, 0, 2250, 2250));
        const QImage redrawn = QDV::sizeIMg(
            cropped, V2SelectViewController::redrawSize(cropped.size(), kPhone.width()));
        HeadPicturePicker::writeUploadPicture(redrawn, path);
        times.push_back(msSince(start));
    }
    g_bareCropMs = benchsupport::median(times);
}
BENCHMARK(BM_CropInHandler)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(5));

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
    } else if (which == QStringLiteral("long")) {
        // The whole long roll scrolled through a screen at a time, every tile's thumbnail
        // decoded on the way; what is kept at the end and the peak rise are printed.
        V2SelectViewController *picker = stage.open();
        platform::ScrollView *grid = picker->gridView();
        const qreal end = grid->contentSize().height() - grid->height();
        for (qreal y = 0;; y = std::min(end, y + grid->height())) {
            grid->setContentOffset(QPointF(0, y));
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            if (y >= end)
                break;
        }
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
    // No server runs here: the picture's upload fails at once on a closed local port.
    qputenv("VELMORA_SERVER", "http://127.0.0.1:9/");
    HoldMeter app(argc, argv);
    g_meter = &app;
    const benchsupport::TemporaryHome home;
    platform::Screen::setPortraitSize(kPhone);
    if (argc >= 3 && std::strcmp(argv[1], "--memory") == 0) {
        const QString which = QString::fromLocal8Bit(argv[2]);
        g_roll = QString::fromLocal8Bit(qgetenv(
            which == QStringLiteral("long") ? "VELMORA_BENCH_LONG_ROLL" : "VELMORA_BENCH_ROLL"));
        return memoryRun(which);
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
    // A count of photos as the figures name it: "5,000 photos".
    const auto photos = [](int count) {
        return benchsupport::Summary::count(count) + " photos";
    };
    reporter.printRatio(
        ("picker: " + photos(kPictures) + " to a shown grid / bare QImageReader scaled decode")
            .c_str(),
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
    summary.info("picker: tiles in the grid, and made for the rows near sight",
                 std::to_string(g_tiles) + " and " + std::to_string(g_madeTiles));

    // The crop handed over: nothing long on the GUI thread.
    const double hold = g_cropHolds.empty() ? -1 : benchsupport::median(g_cropHolds);
    summary.atMost("crop chosen: GUI thread held at once (median of 5)", hold, "ms", 16);
    summary.info("crop chosen: the choose button's handler itself (median, ms)",
                 benchsupport::Summary::format("%.1f", benchsupport::median(g_cropHandlerMs)));
    summary.info("crop chosen: the longest event of the last run", g_cropLongest);
    summary.ratio("crop chosen: GUI thread held / the work done in the handler", hold, g_bareCropMs,
                  0.5);

    // A long roll scrolled through: memory stays at a few screens of thumbnails.
    QTemporaryDir longDir;
    const QString longRoll = longDir.path() + QStringLiteral("/相机胶卷");
    makeRoll(longRoll, kLongRoll, 0.5);
    qputenv("VELMORA_BENCH_LONG_ROLL", longRoll.toLocal8Bit());
    const QList<long> longRun = benchsupport::childRun(self, QStringLiteral("long"), kLongRoll, 1);
    const int side = V2SelectViewController::thumbnailSide();
    summary.info("picker: thumbnails of " + photos(kLongRoll) + " if all were kept (kB)",
                 std::to_string(qint64(kLongRoll) * side * side * 4 / 1024));
    summary.info("picker: thumbnails kept after scrolling " + photos(kLongRoll) + " (kB)",
                 std::to_string(longRun.value(0)));
    summary.atMost("picker: peak memory rise, " + photos(kLongRoll) + " scrolled through",
                   double(longRun.value(1)) / 1024, "MB", 100, true);
    return summary.print("headpicker");
}
