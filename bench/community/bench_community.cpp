#include "RatioReporter.h"
#include "ScrollThrough.h"
#include "TemporaryHome.h"
#include "TextRows.h"

#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/community/V3CommentViewController.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The quick mode's list is a few screens long: enough to measure every figure.
const int kRows = benchsupport::quick() ? 60 : 1000;
const QSize kPhone(375, 667);

const QString kWords = QStringLiteral("今晚的节目特别精彩，主持人讲到小时候在外婆家过暑假的故事，"
                                      "院子里的葡萄架、井水里冰着的西瓜，还有夏夜里的萤火虫。"
                                      "I listened to it twice on the way home.");

// Mixed comments: two of three are long texts of different lengths, the third a voice row.
// Each `round` gives texts of its own, so no measurement is remembered from an earlier one.
QVariantList mixedComments(int round)
{
    QVariantList rows;
    for (int i = 0; i < kRows; ++i) {
        const QString id = QString::number(i + 1);
        const bool voice = i % 3 == 2;
        QString text;
        for (int n = 0; n < 1 + i % 4; ++n)
            text += kWords.mid(i % 17) + kWords.left(i % 17);
        text += QString::number(round);
        rows.append(QVariantMap {{"id", id},
                                 {"headportrait", QString()},
                                 {"nickname", QStringLiteral("听众%1").arg(id)},
                                 {"type", voice ? "2" : "1"},
                                 {"content", voice ? QString() : text},
                                 {"voice", voice ? "http://127.0.0.1:9/c.amr" : QString()},
                                 {"voice_time", voice ? "8" : ""},
                                 {"difftime", QStringLiteral("1天前")},
                                 {"demand_id", "3"}});
    }
    return rows;
}

using SentPage = benchsupport::SecondPageWindow<V3CommentViewController>;

SentPage *g_screen = nullptr;
QVariantList g_rows;
benchsupport::ScrollSeen g_seen;
int g_measured = 0;
int g_round = 1000;

// Reloads the sent table with the comments and scrolls it through a screen at a time,
// so every row is filled on its way past; painted when the window shows.
void reloadAndScroll(benchmark::State &state, bool painted)
{
    PagedTable &sent = g_screen->screen->send();
    platform::TableView *table = g_screen->screen->sendTabV();
    g_screen->window->setVisible(painted);
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        const QVariantList rows = mixedComments(++g_round);
        state.ResumeTiming();
        sent.finish(sent.pager.reload(), rows, true);
        benchsupport::scrollThrough(*table, table->height(), &g_seen);
        g_measured = sent.measuredCount();
    }
    if (sent.pager.count() != kRows)
        state.SkipWithError("rows lost");
    else if (sent.measuredCount() != kRows)
        state.SkipWithError("not every row was measured");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The screen's own list requests go to a closed port and fail at once.
    qputenv("VELMORA_SERVER", "http://127.0.0.1:9/");
    QApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    platform::Screen::setPortraitSize(kPhone);
    g_rows = mixedComments(0);
    SentPage screen(kPhone);
    g_screen = &screen;
    // Drawn bare on the table's frames: a text row's text begins 50 points down and has 75 points
    // of row beside it; a voice row is 125 points with nothing drawn.
    benchsupport::registerTextListBenchmarks(
        "SentTableReloadAndScroll", reloadAndScroll, g_rows,
        QSize(kPhone.width(), screen.screen->sendTabV()->height()),
        {platform::Screen::w(56), platform::Screen::w(50), platform::Screen::w(25),
         platform::Screen::w(125)});

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);

    // Drawn frames against a layout that draws nothing tell how much the drawing costs, not
    // how the table compares: shown for information.
    using benchsupport::Summary;
    reporter.printInfo(
        Summary::format(
            "sent table: reload + scroll %d comments, drawn / bare QTextDocument undrawn", kRows)
            .c_str(),
        "BM_SentTableReloadAndScroll", "BM_BareTextDocumentLayout");
    reporter.printRatio(Summary::format("sent table: reload + scroll %d comments, drawn / bare "
                                        "QTextDocument drawn per frame",
                                        kRows)
                            .c_str(),
                        "BM_SentTableReloadAndScroll", "BM_BareTextDocumentDrawn", 2.0);
    reporter.printRatio(
        Summary::format("sent table: reload + scroll %d comments, undrawn / bare QTextDocument",
                        kRows)
            .c_str(),
        "BM_SentTableReloadAndScrollUnpainted", "BM_BareTextDocumentLayout", 2.0);
    auto &summary = Summary::instance();
    summary.atMost("sent table: live row widgets (rows in sight + 2)", g_seen.liveCells, "",
                   g_seen.mostInSight + 2);
    summary.atMost(Summary::format("sent table: rows measured without a row (of %d)", kRows),
                   g_measured, "", kRows);
    summary.info("sent table: rows in sight at most", std::to_string(g_seen.mostInSight));
    g_screen = nullptr;
    return summary.print("community");
}
