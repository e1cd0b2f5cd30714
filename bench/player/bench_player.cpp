// Each benchmark runs our path and the reference in the same run and reports both and their
// ratio; the summary at the end lists every figure against its limit.
#include "Summary.h"
#include "TestClips.h"

#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "feed/player/PlayerSpinner.h"

#include "httpserver/HttpServer.h"
#include "network/wire/ByteRange.h"
#include "platform/media/ThumbnailGenerator.h"
#include "platform/media/VideoThreads.h"
#include "platform/media/qt/VideoBackendQt.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

using benchsupport::median;
using benchsupport::Summary;

// Times the GUI thread spends handling events while `measuring` is set (outermost only).
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!measuring || depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        const auto start = SteadyClock::now();
        const bool result = QApplication::notify(receiver, event);
        busyMs += msSince(start);
        --depth;
        return result;
    }
    bool measuring = false;
    double busyMs = 0;

private:
    int depth = 0;
};

TimingApplication *timingApp()
{
    return static_cast<TimingApplication *>(QCoreApplication::instance());
}

// Runs the event loop until `signal` of `sender` fires or `timeoutMs` passes; true if fired.
template<typename Sender, typename Signal>
bool waitFor(Sender *sender, Signal signal, int timeoutMs)
{
    QEventLoop loop;
    bool fired = false;
    auto c = QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return fired;
}

void settle()
{
    platform::VideoThreads::waitForAll(benchsupport::waitMs(10000));
    QCoreApplication::processEvents();
}

// Runs `reference` and `ours` once an iteration, in turns so that neither always goes first,
// each giving its milliseconds or a negative number when it failed, and keeps the times; the
// iteration's time is the pair's. After a failure the benchmark is skipped with `failure`
// and false is returned.
bool alternate(benchmark::State &state, const std::function<double()> &reference,
               const std::function<double()> &ours, const char *failure,
               std::vector<double> &referenceMs, std::vector<double> &oursMs)
{
    int i = 0;
    for (auto _ : state) {
        const bool referenceFirst = i++ % 2 == 0;
        const double r1 = referenceFirst ? reference() : 0;
        const double o = ours();
        const double r = referenceFirst ? r1 : reference();
        if (r < 0 || o < 0) {
            state.SkipWithError(failure);
            return false;
        }
        referenceMs.push_back(r);
        oursMs.push_back(o);
        state.SetIterationTime((r + o) / 1000.0);
    }
    return true;
}

QString clipOrSkip(benchmark::State &state, int seconds, int w, int h, int fps, bool sound)
{
    if (const QString why = testclips::unavailableReason(); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return {};
    }
    const QString clip = testclips::makeClip(seconds, w, h, fps, sound);
    if (clip.isEmpty())
        state.SkipWithError("the clip could not be made");
    return clip;
}

// readyPlay() to the first painted picture, against a bare QMediaPlayer + QVideoSink to
// its first frame, on a local 720p H.264 clip.
void BM_FirstFrame(benchmark::State &state)
{
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    // Reported on every way out: a run that measured nothing leaves its row not measured.
    const auto report = [&] {
        Summary::instance().ratio(
            "readyPlay to first painted 720p frame / bare QMediaPlayer + sink", median(oursMs),
            median(bareMs), 1.2);
    };
    // The quick mode's clip is a second long.
    const QString clip = clipOrSkip(state, benchsupport::quick() ? 1 : 5, 1280, 720, 30, true);
    if (clip.isEmpty())
        return report();
    const QUrl url = QUrl::fromLocalFile(clip);
    QWidget window;
    window.resize(375, 667);
    window.show();

    // Both sides make their player, sink and audio output inside the measured time, as
    // readyPlay() does.
    auto bare = [&]() -> double {
        const auto start = SteadyClock::now();
        auto *player = new QMediaPlayer;
        auto *sink = new QVideoSink;
        auto *audio = new QAudioOutput;
        player->setAudioOutput(audio);
        player->setVideoSink(sink);
        player->setSource(url);
        player->play();
        const bool ok = waitFor(sink, &QVideoSink::videoFrameChanged, benchsupport::waitMs(10000));
        const double ms = msSince(start);
        delete player;
        delete sink;
        delete audio;
        return ok ? ms : -1;
    };
    auto ours = [&]() -> double {
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        view->show();
        const auto start = SteadyClock::now();
        view->readyPlay(url);
        const bool ok = waitFor(view, &JRPlayerView::framePainted, benchsupport::waitMs(10000));
        const double ms = msSince(start);
        delete view;
        settle();
        return ok ? ms : -1;
    };
    // The first pipeline of the process loads the plugins; neither side pays for that. The
    // quick mode times nothing and goes without.
    if (!benchsupport::quick()) {
        bare();
        ours();
    }

    if (!alternate(state, bare, ours, "no frame arrived", bareMs, oursMs))
        oursMs.clear();
    state.counters["ours_ms"] = median(oursMs);
    state.counters["bare_ms"] = median(bareMs);
    report();
}

// Ten seconds of 720p30 played and painted offscreen with the overlay shown: the GUI
// thread's time per painted picture, and pictures decoded but never painted.
void BM_Paint720p30(benchmark::State &state)
{
    std::vector<double> perFrameMs;
    std::vector<double> lostFrames;
    // Reported on every way out: a run that measured nothing leaves its rows not measured.
    const auto report = [&] {
        Summary &summary = Summary::instance();
        summary.atMost("GUI time per painted 720p30 frame, overlay shown",
                       perFrameMs.empty() ? -1 : median(perFrameMs), "ms", 5);
        // The median run, as for the other rows: a virtual machine can lose its processor for
        // tens of milliseconds at any moment, a picture or two at 30 a second in whichever run it
        // hits.
        summary.atMost("720p30 pictures decoded but not painted, 10 s (median run)",
                       lostFrames.empty() ? -1 : median(lostFrames), "frames", 0);
        summary.info("720p30 pictures decoded but not painted, 10 s: worst run",
                     lostFrames.empty() ? std::string("-")
                                        : Summary::format("%.0f frames",
                                                          *std::max_element(lostFrames.begin(),
                                                                            lostFrames.end())));
    };
    // The quick mode plays a second.
    const QString clip = clipOrSkip(state, benchsupport::quick() ? 1 : 10, 1280, 720, 30, false);
    if (clip.isEmpty())
        return report();
    for (auto _ : state) {
        QWidget window;
        window.resize(375, 667);
        window.show();
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        view->show();
        view->readyPlay(QUrl::fromLocalFile(clip));
        platform::ViewHelpers::setAlpha(view->smallControlView(), 1.0);
        if (!waitFor(view, &JRPlayerView::framePainted, benchsupport::waitMs(10000))) {
            state.SkipWithError("no frame arrived");
            perFrameMs.clear();
            lostFrames.clear();
            break;
        }
        TimingApplication *app = timingApp();
        app->busyMs = 0;
        const quint64 paintedBefore = view->paintedFrames();
        app->measuring = true;
        const auto start = SteadyClock::now();
        waitFor(view, &JRPlayerView::itemDidPlayToEndTime, benchsupport::waitMs(20000));
        const double wall = msSince(start);
        app->measuring = false;

        auto *backend = qobject_cast<platform::VideoBackendQt *>(view->player());
        const quint64 produced = backend ? backend->framesProduced() : 0;
        const quint64 slotDropped = backend ? backend->framesDropped() : 0;
        const quint64 painted = view->paintedFrames();
        perFrameMs.push_back(app->busyMs / double(painted - paintedBefore));
        // Pictures decoded but never painted, whether dropped in the hand-over or unpainted.
        lostFrames.push_back(double(produced - painted + slotDropped));
        state.SetIterationTime(wall / 1000.0);
        state.counters["decoded"] = double(produced);
        state.counters["painted"] = double(painted);
        delete view;
        settle();
    }
    state.counters["gui_ms_per_frame"] = median(perFrameMs);
    report();
}

// The strip's twenty thumbnails at width 200 from a 100-second 720p file, against one run of
// the ffmpeg command line writing the twenty pictures (a select filter on their frame
// numbers), and against a bare QMediaPlayer + QVideoSink seeking to each time in turn.
void BM_StripThumbnails(benchmark::State &state)
{
    constexpr int fps = 30;
    // The quick mode's file is a few seconds of 180p, its strip shorter: its last time falls
    // before the file's end, as the full file's does.
    const int seconds = benchsupport::quick() ? 3 : 100;
    const QSize size = benchsupport::quick() ? QSize(320, 180) : QSize(1280, 720);
    const QList<platform::VideoTime> times
        = JRControlView::stripTimes(platform::VideoTime::fromMSecs(seconds * 1000));
    std::vector<double> oursMs, ffmpegMs, qtMs;
    // Reported on every way out: a run that measured nothing leaves its rows not measured.
    const auto report = [&] {
        Summary &summary = Summary::instance();
        summary.ratio(Summary::format("%d strip thumbnails, %d s %dp / one ffmpeg run, select "
                                      "filter",
                                      int(times.size()), seconds, size.height()),
                      median(oursMs), median(ffmpegMs), 1.0);
        summary.ratio(Summary::format("%d strip thumbnails, %d s %dp / bare QMediaPlayer + sink "
                                      "seeks",
                                      int(times.size()), seconds, size.height()),
                      median(oursMs), median(qtMs), 1.2);
    };
    const QString clip = clipOrSkip(state, seconds, size.width(), size.height(), fps, false);
    if (clip.isEmpty())
        return report();
    QTemporaryDir out;

    auto ours = [&]() -> double {
        const auto start = SteadyClock::now();
        std::unique_ptr<platform::ThumbnailGenerator> gen(
            platform::ThumbnailGenerator::create(QUrl::fromLocalFile(clip)));
        gen->setMaximumSize(QSize(200, 0));
        int answers = 0;
        int good = 0;
        QEventLoop loop;
        gen->generateImagesAsynchronously(times,
                                          [&](const platform::ThumbnailGenerator::Answer &a) {
                                              ++answers;
                                              good += a.succeeded && a.image.width() == 200 ? 1 : 0;
                                              if (answers == times.size())
                                                  loop.quit();
                                          });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        const double ms = msSince(start);
        gen.reset();
        settle();
        return good == times.size() ? ms : -1;
    };

    QStringList picks;
    for (const platform::VideoTime &t : times)
        picks.append(QString("eq(n\\,%1)").arg(qRound64(t.seconds() * fps)));
    const QString filter = QString("select='%1',scale=200:-2").arg(picks.join('+'));
    auto ffmpeg = [&]() -> double {
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        const auto start = SteadyClock::now();
        QProcess p;
        p.start("ffmpeg",
                {"-v", "error", "-nostdin", "-y", "-i", clip, "-vf", filter, "-fps_mode",
                 "passthrough", out.filePath("t%02d.png")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return -1;
        const double ms = msSince(start);
        const int written = int(QDir(out.path()).entryList({"t*.png"}, QDir::Files).size());
        return written == times.size() ? ms : -1;
    };

    // The least the Qt way takes: open, and for each time seek, take the frame that starts
    // there and scale it to width 200, all on this thread.
    auto bareQt = [&]() -> double {
        const auto start = SteadyClock::now();
        // Declared so that the player goes first: a sink that goes while its player runs
        // is handed a last frame.
        QVideoFrame latest;
        QVideoSink sink;
        QMediaPlayer player;
        player.setVideoSink(&sink);
        // The sink speaks from the decoder's thread; the frame is taken here.
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &player,
                         [&latest](const QVideoFrame &frame) { latest = frame; });
        player.setSource(QUrl::fromLocalFile(clip));
        QElapsedTimer opening;
        opening.start();
        while (player.mediaStatus() != QMediaPlayer::LoadedMedia
               && opening.elapsed() < benchsupport::waitMs(10000)
               && player.mediaStatus() != QMediaPlayer::InvalidMedia)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (player.mediaStatus() != QMediaPlayer::LoadedMedia)
            return -1;
        player.pause();
        int good = 0;
        for (const platform::VideoTime &t : times) {
            const qint64 target = std::min<qint64>(t.toMSecs(), player.duration() - 1);
            latest = QVideoFrame();
            player.setPosition(target);
            QElapsedTimer limit;
            limit.start();
            auto near = [&] {
                if (!latest.isValid())
                    return false;
                const qint64 at = latest.startTime() / 1000;
                return std::llabs(at - target) <= 250
                    || (at <= target && target < latest.endTime() / 1000);
            };
            while (!near() && limit.elapsed() < 8000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (!near())
                return -1;
            const QImage image = latest.toImage().scaledToWidth(200, Qt::SmoothTransformation);
            good += image.width() == 200 ? 1 : 0;
        }
        return good == times.size() ? msSince(start) : -1;
    };

    // A first run, untimed, loads the decoders (not in the quick mode, which times nothing).
    if (!benchsupport::quick())
        ours();
    int i = 0;
    for (auto _ : state) {
        const int first = i++ % 3;
        double o = 0, f = 0, q = 0;
        for (int k = 0; k < 3; ++k) {
            switch ((first + k) % 3) {
            case 0:
                o = ours();
                break;
            case 1:
                f = ffmpeg();
                break;
            default:
                q = bareQt();
                break;
            }
        }
        if (o < 0 || f < 0 || q < 0) {
            state.SkipWithError(o < 0 ? "a thumbnail failed" : "a reference failed");
            oursMs.clear();
            break;
        }
        oursMs.push_back(o);
        ffmpegMs.push_back(f);
        qtMs.push_back(q);
        state.SetIterationTime((o + f + q) / 1000.0);
    }
    state.counters["ours_ms"] = median(oursMs);
    state.counters["ffmpeg_ms"] = median(ffmpegMs);
    state.counters["qt_ms"] = median(qtMs);
    report();
}

// Serves one video: its first half, then nothing more while the connection stays open, as a
// server that stalls; what is asked after that gets no byte.
class StallingServer : public wire::HttpServer
{
public:
    explicit StallingServer(const QString &file)
        : m_file(file)
    { }

protected:
    void handleRequest(const wire::WireRequest &request, QTcpSocket *socket) override
    {
        wire::StreamOptions options;
        options.stallAfter = m_answered++ == 0 ? QFileInfo(m_file).size() / 2 : 0;
        wire::serveFile(socket, request, m_file, "video/mp4", true, options);
    }

private:
    QString m_file;
    int m_answered = 0;
};

// Shows when a widget is shown.
class ShowWatch : public QObject
{
public:
    explicit ShowWatch(std::function<void()> shown)
        : m_shown(std::move(shown))
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_shown();
        return false;
    }

private:
    std::function<void()> m_shown;
};

// A video page's player whose server stalls half way through: the time from the last picture
// painted to the spinner, against the 1 s without pictures after which a video counts as
// waiting for data. What is over the 1 s is the way the pictures and the word of the wait take
// from the decoder to the page.
void BM_SpinnerAfterStall(benchmark::State &state)
{
    std::vector<double> delaysMs;
    const auto report = [&] {
        Summary::instance().ratio("stalled stream: last picture to the spinner / the 1 s watch",
                                  median(delaysMs), platform::VideoBackend::kDataWatchMs, 1.5);
    };
    if (const QString why = testclips::unavailableReason(); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return report();
    }
    const QString clip = testclips::makeStreamingClip(4);
    if (clip.isEmpty()) {
        state.SkipWithError("the clip could not be made");
        return report();
    }
    QWidget window;
    window.resize(375, 667);
    window.show();
    // One stall, or -1 when no picture came or the spinner did not show within its time.
    auto stall = [&]() -> double {
        StallingServer server(clip);
        const quint16 port = server.listen(QHostAddress::LocalHost);
        if (port == 0)
            return -1;
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        view->show();
        SteadyClock::time_point lastPainted;
        bool painted = false;
        QEventLoop loop;
        double delay = -1;
        QObject::connect(view, &JRPlayerView::framePainted, &loop, [&] {
            lastPainted = SteadyClock::now();
            painted = true;
        });
        // The spinner shows while the video loads, too: only its first show after a picture
        // counts.
        ShowWatch watch([&] {
            if (painted && delay < 0) {
                delay = msSince(lastPainted);
                loop.quit();
            }
        });
        view->readyPlay(QUrl(QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(port)));
        view->activity()->installEventFilter(&watch);
        QTimer::singleShot(benchsupport::waitMs(20000), &loop, &QEventLoop::quit);
        loop.exec();
        view->activity()->removeEventFilter(&watch);
        delete view;
        settle();
        return delay;
    };
    // The first pipeline of the process loads the plugins; the quick mode goes without.
    if (!benchsupport::quick())
        stall();
    for (auto _ : state) {
        const double ms = stall();
        if (ms < 0) {
            state.SkipWithError("no picture, or no spinner after the stall");
            delaysMs.clear();
            break;
        }
        delaysMs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["delay_ms"] = median(delaysMs);
    report();
}

// Serves one video at a set rate, as a slow link does: every range asked, the bytes of all
// its answers together at the rate, and none saved up while nothing is asked. Each answer
// closes its connection, so that no answer waits behind another on one connection.
class ThrottledServer : public wire::HttpServer
{
public:
    ThrottledServer(const QString &file, qint64 bytesPerSecond)
        : m_bytesPerSecond(bytesPerSecond)
    {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            m_file = in.readAll();
        m_tick.setInterval(20);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { pump(); });
    }

protected:
    void handleRequest(const wire::WireRequest &request, QTcpSocket *socket) override
    {
        const wire::ByteRange range = wire::ByteRange::of(request.header("Range"), m_file.size());
        wire::HttpResponse head;
        head.setHeader("Content-Type", "video/mp4");
        range.applyTo(head);
        if (range.status == 416 || request.method == "HEAD") {
            socket->write(head.serializeHead(range.length, false));
            socket->disconnectFromHost();
            return;
        }
        socket->write(head.serializeHead(range.length, false));
        if (!m_clock.isValid())
            m_clock.start();
        // A link that was idle has no bytes in hand.
        if (m_answers.empty())
            m_sent = std::max(m_sent, m_clock.elapsed() * m_bytesPerSecond / 1000);
        m_answers.push_back({socket, range.from, range.from + range.length});
        m_tick.start();
    }

private:
    struct Answer
    {
        QPointer<QTcpSocket> socket;
        qint64 next;
        qint64 end;
    };

    void pump()
    {
        qint64 allowed = m_clock.elapsed() * m_bytesPerSecond / 1000 - m_sent;
        for (Answer &answer : m_answers) {
            if (!answer.socket || answer.socket->state() != QAbstractSocket::ConnectedState) {
                answer.next = answer.end;
                continue;
            }
            const qint64 n = std::min(allowed, answer.end - answer.next);
            if (n <= 0)
                continue;
            answer.socket->write(m_file.constData() + answer.next, n);
            answer.next += n;
            m_sent += n;
            allowed -= n;
            if (answer.next == answer.end)
                answer.socket->disconnectFromHost();
        }
        std::erase_if(m_answers, [](const Answer &a) { return a.next >= a.end; });
        if (m_answers.empty())
            m_tick.stop();
    }

    const qint64 m_bytesPerSecond;
    QByteArray m_file;
    std::vector<Answer> m_answers;
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_sent = 0;
};

// A clip served slower than it plays (at half its own rate, sound and pictures together): the
// pictures the page shows, each counted once by its time in the clip, against the clip's own
// picture count. A player that buffers shows every one, later; one whose clock runs on without
// the data shows a few and reaches the end over a frozen picture.
void BM_PicturesFromASlowSource(benchmark::State &state)
{
    constexpr int fps = 25;
    // The quick mode plays a second.
    const int seconds = benchsupport::quick() ? 1 : 5;
    const int pictures = seconds * fps;
    std::vector<double> ratios;
    std::vector<double> endMs;
    qint64 rate = 0;
    qint64 ownRate = 0;
    int limitMs = 0;
    const auto report = [&] {
        Summary &summary = Summary::instance();
        const std::string what = Summary::format(
            "pictures shown / the clip's %d, served at %lld KB/s (its own rate %lld KB/s)",
            pictures, rate / 1000, ownRate / 1000);
        const double middle = ratios.empty() ? -1 : median(ratios);
        if (middle < 0) {
            summary.add(what, "-", ">= 0.95x", "NOT MEASURED");
        } else {
            summary.add(
                what,
                Summary::format("%.2fx (%.0f / %d pictures)", middle, middle * pictures, pictures),
                ">= 0.95x", Summary::verdict(middle >= 0.95));
            summary.info(Summary::format("slow source: readyPlay to the end of the clip, or "
                                         "the %d ms limit (median run)",
                                         limitMs),
                         Summary::amount(median(endMs), "ms"));
        }
    };
    if (const QString why = testclips::unavailableReason(); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return report();
    }
    const QString clip = testclips::makeStreamingClip(seconds);
    if (clip.isEmpty()) {
        state.SkipWithError("the clip could not be made");
        return report();
    }
    ownRate = QFileInfo(clip).size() / seconds;
    rate = ownRate / 2;
    // Time enough to fetch the clip twice over at the rate, and to play it.
    limitMs = int(2 * 1000 * QFileInfo(clip).size() / rate) + seconds * 1000;
    QWidget window;
    window.resize(375, 667);
    window.show();
    // One run: the share of the clip's pictures shown, or -1 when none was.
    auto run = [&](double *ms) -> double {
        ThrottledServer server(clip, rate);
        const quint16 port = server.listen(QHostAddress::LocalHost);
        if (port == 0)
            return -1;
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        view->show();
        QSet<qint64> shown;
        QObject::connect(view, &JRPlayerView::framePainted, view, [&] {
            if (auto *backend = qobject_cast<platform::VideoBackendQt *>(view->player());
                backend && backend->currentFrameTime().isValid())
                shown.insert(qRound64(backend->currentFrameTime().toMSecs() * fps / 1000.0));
        });
        const auto start = SteadyClock::now();
        view->readyPlay(QUrl(QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(port)));
        waitFor(view, &JRPlayerView::itemDidPlayToEndTime, limitMs);
        *ms = msSince(start);
        delete view;
        settle();
        return shown.isEmpty() ? -1 : double(shown.size()) / pictures;
    };
    // The first pipeline of the process loads the plugins; the quick mode goes without.
    if (!benchsupport::quick()) {
        double ignored = 0;
        run(&ignored);
    }
    for (auto _ : state) {
        double ms = 0;
        const double ratio = run(&ms);
        if (ratio < 0) {
            state.SkipWithError("no picture came");
            ratios.clear();
            break;
        }
        ratios.push_back(ratio);
        endMs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["shown"] = median(ratios) * pictures;
    report();
}

} // namespace

BENCHMARK(BM_FirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::runs(10));
BENCHMARK(BM_Paint720p30)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::runs(5));
BENCHMARK(BM_StripThumbnails)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::runs(5));
BENCHMARK(BM_SpinnerAfterStall)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::runs(7));
BENCHMARK(BM_PicturesFromASlowSource)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(benchsupport::runs(5));

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Summary::instance().print("player");
}
