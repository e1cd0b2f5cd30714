// The consultation page's two costs:
// - the heights of 1,000 questions of 20-300 CJK characters by the row's own rule, without a
//   row (no widget, no picture asked), against a bare QTextLayout loop at the same width. The
//   row remembers what it measured, so every round gives both 1,000 texts neither has seen;
//   the remembered pass is shown apart;
// - a push of the page to its web view being visible, a 200 KB page with 10 pictures from a
//   loopback server, against the bare renderer (QTextBrowser) loading the same page and its
//   pictures with QNetworkAccessManager.
#include "PairedTimes.h"
#include "RatioReporter.h"
#include "TemporaryHome.h"
#include "common/DBModel.h"
#include "httpserver/HttpServer.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "network/wire/HttpResponse.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "tabbar/community/V3DVideoTableViewCell.h"
#include "tabbar/content/V3ZixunViewController.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>

using platform::Screen;

namespace {

constexpr int kRepetitions = 5;
// The quick mode measures 100 questions and a 20 KB page (still with its 10 pictures): enough
// to measure every row.
const int kQuestions = benchsupport::quick() ? 100 : 1000;
const int kPageBytes = (benchsupport::quick() ? 20 : 200) * 1024;
// Seeds of the questions: the warm-up's (measured again by the remembered pass) and the first
// timed round's; each later round takes the next.
constexpr quint32 kWarmSeed = 17;
constexpr quint32 kFirstSeed = 18;

int g_widgetsMade = -1;
QString g_base;

QList<QVariantMap> makeQuestions(quint32 seed)
{
    QRandomGenerator random(seed);
    QList<QVariantMap> out;
    for (int i = 0; i < kQuestions; ++i) {
        QString text;
        const int length = 20 + int(random.bounded(281));
        for (int c = 0; c < length; ++c)
            text += QChar(0x4e00 + int(random.bounded(0x5000)));
        out.append({{"nickname", QStringLiteral("问者")}, {"content", text}});
    }
    return out;
}

double ourHeights(const QList<QVariantMap> &questions)
{
    double sum = 0;
    for (const QVariantMap &q : questions)
        sum += V3DVideoTableViewCell::heightForDic(q);
    return sum;
}

double bareHeights(const QList<QVariantMap> &questions)
{
    const QFont font = platform::ViewHelpers::systemFont(14);
    // The width the text view lays its text out in: 250 less its insets.
    const qreal width = Screen::w(250) - 10;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    double sum = 0;
    for (const QVariantMap &q : questions) {
        QTextLayout layout(q.value("content").toString(), font);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        sum += std::ceil(height);
    }
    return sum;
}

// Each round makes 1,000 questions neither side has measured (outside the timing) and lays
// them out by ours and by the bare loop in turns, so that a change in the machine's speed
// touches both alike.
void BM_NewQuestionHeights(benchmark::State &state)
{
    quint32 seed = kFirstSeed;
    benchsupport::Pairs pairs;
    int round = 0;
    const int widgets = int(QApplication::allWidgets().size());
    for (auto _ : state) {
        state.PauseTiming();
        const QList<QVariantMap> questions = makeQuestions(seed++);
        state.ResumeTiming();
        pairs.run(
            round++,
            [&] {
                return benchsupport::timed(
                    [&] { benchmark::DoNotOptimize(ourHeights(questions)); });
            },
            [&] {
                return benchsupport::timed(
                    [&] { benchmark::DoNotOptimize(bareHeights(questions)); });
            });
    }
    g_widgetsMade = int(QApplication::allWidgets().size()) - widgets;
    pairs.report(
        state,
        benchsupport::Summary::count(kQuestions) + " new question heights / bare QTextLayout", 1.5);
}
BENCHMARK(BM_NewQuestionHeights)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(25));

// The same 1,000 texts again: what a list pays when a row is filled on its way into sight.
void BM_QuestionHeightsRemembered(benchmark::State &state)
{
    // Measured once already by the warm-up.
    const QList<QVariantMap> questions = makeQuestions(kWarmSeed);
    for (auto _ : state)
        benchmark::DoNotOptimize(ourHeights(questions));
}
BENCHMARK(BM_QuestionHeightsRemembered)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(benchsupport::runs(kRepetitions));

// ---- The web view ----

QByteArray picture(int i)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(i * 36, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray bigPage()
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                  "<body><h1>心理咨询</h1>");
    QRandomGenerator random(7);
    int section = 0;
    while (html.toUtf8().size() < kPageBytes) {
        html += QStringLiteral("<h2>第%1节</h2><p>").arg(++section);
        for (int w = 0; w < 120; ++w)
            html += QChar(0x4e00 + int(random.bounded(0x3000)));
        html += QStringLiteral(" <a href=\"page.html\">下一页</a></p>");
        if (section <= 10)
            html += QStringLiteral("<p><img src=\"p%1.png\" width=\"120\" height=\"80\"></p>")
                        .arg(section - 1);
        if (section % 13 == 0)
            html += QStringLiteral("<table><tr><td>表</td><td>%1</td></tr></table>").arg(section);
    }
    return (html + QStringLiteral("</body></html>")).toUtf8();
}

class PageServer : public wire::HttpServer
{
protected:
    void handleRequest(const wire::WireRequest &request, QTcpSocket *socket) override
    {
        static const QByteArray page
            = wire::HttpResponse::text(bigPage(), "text/html; charset=utf-8").serialize();
        static QList<QByteArray> pictures = [] {
            QList<QByteArray> out;
            for (int i = 0; i < 10; ++i)
                out << wire::HttpResponse::text(picture(i), "image/png").serialize();
            return out;
        }();
        static const QByteArray none
            = wire::HttpResponse::envelope(1204, QString(), QVariantList()).serialize();
        static const QRegularExpression pic(QStringLiteral("^p(\\d)\\.png$"));
        if (request.path == QLatin1String("page.html")) {
            socket->write(page);
        } else if (const auto m = pic.match(request.path); m.hasMatch()) {
            socket->write(pictures.at(m.captured(1).toInt()));
        } else {
            socket->write(none);
        }
    }
};

platform::PhoneWindow *g_window = nullptr;
platform::NavigationController *g_nav = nullptr;

bool spinUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A push of the page until its web view shows, in milliseconds, or -1 when it never does.
// Popping it and its question request ending are not timed.
double pushToVisibleWebView()
{
    const auto start = benchsupport::SteadyClock::now();
    auto *zixun = new V3ZixunViewController;
    zixun->setHref(g_base + "page.html");
    zixun->setDemand_id(QStringLiteral("1"));
    g_nav->pushViewController(zixun, false);
    const bool shown
        = spinUntil([zixun] { return zixun->webView() && zixun->webView()->isVisible(); });
    const double ms = benchsupport::msSince(start);
    g_nav->popViewController(false);
    spinUntil([] { return QDVNetworkManager::share()->networkQueue()->requestsCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown ? ms : -1;
}

// The bare renderer loading the same page and its pictures, in milliseconds, or -1.
double bareTextBrowserLoad(QNetworkAccessManager &manager)
{
    const auto start = benchsupport::SteadyClock::now();
    auto *browser = new QTextBrowser(g_window);
    browser->setGeometry(0, 64, 320, 504);
    browser->show();
    int left = -1;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(g_base + "page.html")));
    QObject::connect(reply, &QNetworkReply::finished, browser, [&, reply, browser] {
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        browser->document()->setBaseUrl(QUrl(g_base + "page.html"));
        const QString html = QString::fromUtf8(body);
        browser->setHtml(html);
        static const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
        QStringList sources;
        for (auto it = img.globalMatch(html); it.hasNext();)
            sources << it.next().captured(1);
        left = int(sources.size());
        for (const QString &source : sources) {
            const QUrl address = QUrl(g_base + "page.html").resolved(QUrl(source));
            QNetworkReply *pic = manager.get(QNetworkRequest(address));
            QObject::connect(pic, &QNetworkReply::finished, browser, [&, pic, browser, address] {
                pic->deleteLater();
                browser->document()->addResource(QTextDocument::ImageResource, address,
                                                 QImage::fromData(pic->readAll()));
                if (--left == 0)
                    browser->document()->markContentsDirty(0,
                                                           browser->document()->characterCount());
            });
        }
    });
    const bool loaded = spinUntil([&left] { return left == 0; });
    const double ms = benchsupport::msSince(start);
    delete browser;
    return loaded ? ms : -1;
}

// Ours and the bare renderer in turns, so that a change in the machine's speed touches both.
void BM_PageToVisible(benchmark::State &state)
{
    QNetworkAccessManager manager;
    benchsupport::Pairs pairs;
    int round = 0;
    bool shown = true;
    for (auto _ : state) {
        pairs.run(
            round++,
            [&] {
                const double ms = pushToVisibleWebView();
                shown = shown && ms >= 0;
                return ms;
            },
            [&] {
                const double ms = bareTextBrowserLoad(manager);
                shown = shown && ms >= 0;
                return ms;
            });
        if (!shown) {
            state.SkipWithError("a page did not show");
            return;
        }
    }
    pairs.report(state, "push to visible web view / bare QTextBrowser load", 1.1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    DBModel::reload();
    Screen::setPortraitSize(QSize(320, 568));
    // Glyphs and shaping are warmed on texts of their own before either side is timed.
    ourHeights(makeQuestions(kWarmSeed));

    QThread serverThread;
    serverThread.start();
    auto *server = new PageServer;
    server->moveToThread(&serverThread);
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server, [&] { port = server->listen(QHostAddress::LocalHost, 0); },
        Qt::BlockingQueuedConnection);
    g_base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    qputenv("VELMORA_SERVER", g_base.toUtf8());

    platform::PhoneWindow window(QSize(320, 568));
    g_window = &window;
    g_nav = new platform::NavigationController(new platform::ViewController);
    window.setRootViewController(g_nav);
    window.show();

    benchmark::RegisterBenchmark("BM_PageToVisible", BM_PageToVisible)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::runs(50));

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);

    benchsupport::Summary &summary = benchsupport::Summary::instance();
    // New texts cost what laying them out costs (the bare loop's own time is far over 30 ms);
    // the 30 ms a list may spend is on the texts it measures again as rows come into sight.
    summary.atMost(benchsupport::Summary::count(kQuestions) + " question heights measured before",
                   reporter.time("BM_QuestionHeightsRemembered"), "ms", 30, true);
    summary.add("question heights: widgets made", std::to_string(g_widgetsMade), "0",
                g_widgetsMade == 0 ? "ok" : "OVER");

    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return summary.print("Consultation page");
}
