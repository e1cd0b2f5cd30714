// The live tab's question list: 1,000 mixed question rows (long Chinese texts and voice rows)
// given to the list as a first page and scrolled through a screen at a time, against a bare
// QTextDocument layout of the same texts, and against the same documents drawn on the same
// frames. Also: the reload alone, the longest scroll frame, and the row widgets alive at once.
#include "RatioReporter.h"
#include "ScrollThrough.h"
#include "TemporaryHome.h"
#include "TextRows.h"

#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/live/V3PlayerViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The quick mode's list is a few screens long: enough to measure every figure.
const int kRows = benchsupport::quick() ? 60 : 1000;
const QSize kPhone(375, 667);

const QString kWords
    = QStringLiteral("主播今晚讲到自己第一次登台的经历，紧张得忘了词，"
                     "台下的观众却一起为她鼓掌。想问一下，"
                     "遇到这种情况应该怎样调整心态，才能不被一次失误影响后面的表现？");

// Two of three rows are long texts of different lengths, the third a voice question. Each
// `round` has texts of its own, so no height is remembered from an earlier round.
QVariantList mixedQuestions(int round)
{
    QVariantList rows;
    for (int i = 0; i < kRows; ++i) {
        const QString id = QString::number(i + 1);
        const bool voice = i % 3 == 2;
        QString text;
        for (int n = 0; n < 1 + i % 5; ++n)
            text += kWords.mid(i % 23) + kWords.left(i % 23);
        text += QString::number(round);
        rows.append(QVariantMap {{"id", id},
                                 {"userid", QString::number(9000 + i % 50)},
                                 {"headportrait", QString()},
                                 {"nickname", QStringLiteral("听众%1").arg(id)},
                                 {"type", voice ? "2" : "1"},
                                 {"content", voice ? QString() : text},
                                 {"voice", voice ? "http://127.0.0.1:9/c.amr" : QString()},
                                 {"voice_time", voice ? "12" : ""},
                                 {"difftime", QStringLiteral("5分钟前")},
                                 {"return_id", id},
                                 {"return_user_id", QString::number(9000 + i % 50)},
                                 {"is_v", "0"},
                                 {"is_click_like", "0"},
                                 {"click_like_num", "3"},
                                 {"demand_id", "1"}});
    }
    return rows;
}

} // namespace

// Hands the screen a first page of questions as a reply would.
class LiveQuestionsBench
{
public:
    static void showFirstPage(V3PlayerViewController *live, const QVariantList &rows)
    {
        live->finishList(V3PlayerViewController::List::Questions, live->m_questions.reload(), rows,
                         true);
    }
};

namespace {

using LivePage = benchsupport::SecondPageWindow<V3PlayerViewController>;

LivePage *g_screen = nullptr;
QVariantList g_rows;
int g_round = 1000;
std::vector<double> g_reloadMs;
benchsupport::ScrollSeen g_seen;
benchsupport::ScrollSeen g_unseen;

void reloadAndScroll(benchmark::State &state, bool painted)
{
    platform::TableView *table = g_screen->screen->tabV();
    g_screen->window->setVisible(painted);
    QApplication::processEvents();
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        const QVariantList rows = mixedQuestions(++g_round);
        state.ResumeTiming();
        clock.start();
        LiveQuestionsBench::showFirstPage(g_screen->screen, rows);
        QApplication::processEvents();
        if (painted)
            g_reloadMs.push_back(clock.nsecsElapsed() / 1e6);
        // Hidden, a step draws nothing: only the drawn steps count as frames.
        benchsupport::scrollThrough(*table, table->height(), painted ? &g_seen : &g_unseen);
    }
    if (g_screen->screen->questions().count() != kRows)
        state.SkipWithError("rows lost");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The screen's own requests go to a closed port and fail at once.
    qputenv("VELMORA_SERVER", "http://127.0.0.1:9/");
    QApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    platform::Screen::setPortraitSize(kPhone);
    g_rows = mixedQuestions(0);
    LivePage screen(kPhone);
    g_screen = &screen;
    // Drawn bare on the table's frames: a text row is its text and 50 points below it; a voice
    // row is 105 points with nothing drawn.
    benchsupport::registerTextListBenchmarks(
        "LiveQuestionsReloadAndScroll", reloadAndScroll, g_rows,
        QSize(kPhone.width(), screen.screen->tabV()->height()),
        {platform::Screen::w(56), 0, platform::Screen::w(50), platform::Screen::w(105)});

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);

    // Drawn frames against a layout that draws nothing tell how much the drawing costs, not
    // how the list compares: shown for information.
    using benchsupport::Summary;
    reporter.printInfo(
        Summary::format(
            "live questions: reload + scroll %d rows, drawn / bare QTextDocument undrawn", kRows)
            .c_str(),
        "BM_LiveQuestionsReloadAndScroll", "BM_BareTextDocumentLayout");
    reporter.printRatio(
        Summary::format("live questions: reload + scroll %d rows, undrawn / bare QTextDocument",
                        kRows)
            .c_str(),
        "BM_LiveQuestionsReloadAndScrollUnpainted", "BM_BareTextDocumentLayout", 2.0);
    reporter.printRatio(Summary::format("live questions: reload + scroll %d rows, drawn / bare "
                                        "QTextDocument drawn per frame",
                                        kRows)
                            .c_str(),
                        "BM_LiveQuestionsReloadAndScroll", "BM_BareTextDocumentDrawn", 2.0);
    auto &summary = Summary::instance();
    summary.atMost(Summary::format("live questions: reload of %d rows (median)", kRows),
                   g_reloadMs.empty() ? -1 : benchsupport::median(g_reloadMs), "ms", 50, true);
    const int liveCells = std::max(g_seen.liveCells, g_unseen.liveCells);
    const int mostInSight = std::max(g_seen.mostInSight, g_unseen.mostInSight);
    summary.atMost("live questions: longest scroll frame", g_seen.longestStepMs, "ms", 16);
    summary.atMost("live questions: live row widgets (rows in sight + 2)", liveCells, "",
                   mostInSight + 2);
    summary.info("live questions: rows in sight at most", std::to_string(mostInSight));
    g_screen = nullptr;
    return summary.print("live questions");
}
