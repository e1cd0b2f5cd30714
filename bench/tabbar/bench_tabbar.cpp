// The home tab's three costs that grow with use:
// - picks appended page by page (50 pages of 20) to our reusing table with the pick rows,
//   against a bare QListView over QStandardItemModel::appendRow of the same rows;
// - the carousel rebuilt by resume: 1,000 times with 5 items (pictures not decoded);
// - the picks page stored as one JSON row, against bare sqlite3 DELETE + INSERT in one
//   transaction.
#include "ProcessMemory.h"
#include "RatioReporter.h"
#include "TemporaryHome.h"
#include "common/DBModel.h"
#include "common/FirstPageStore.h"
#include "common/PagedList.h"
#include "platform/core/Paths.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "tabbar/content/BannerView.h"
#include "tabbar/content/V3IndexTableViewCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QListView>
#include <QStandardItemModel>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using platform::Screen;

namespace {

constexpr int kPages = 50;
constexpr int kPageSize = 20;
const QSize kPhone(375, 667);

// Pages count from 1 and ids run on across them: page 1 gives 1 to 20, page 2 gives 21 to 40 and
// page 50 gives 981 to 1000, so no two rows share a style_id. Both list benchmarks and the saved
// pages take their rows from here.
QVariantList picksPage(int page)
{
    QVariantList rows;
    for (int i = 0; i < kPageSize; ++i) {
        const int id = (page - 1) * kPageSize + i + 1;
        rows.append(QVariantMap {
            {"image", QString()},
            {"title", QStringLiteral("精选第%1期：夜里的猫和窗台上的月亮").arg(id)},
            {"label", QStringLiteral("#猫宠#")},
            {"type", id % 2 ? "1" : "2"},
            {"style_id", QString::number(id)},
            {"href", QStringLiteral("http://127.0.0.1:8848/Consultation/Page?id=%1").arg(id)},
        });
    }
    return rows;
}

// The home tab's list without its server: the same pager, table, rows and insertion.
class PicksScreen
    : public platform::ViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
public:
    PagedList pager;
    platform::TableView *table = nullptr;

    void viewDidLoad() override
    {
        table = new platform::TableView(view()->rect(), platform::TableView::Style::Plain, view());
        table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
        table->setDataSource(this);
        table->setDelegate(this);
    }
    // The table is made with the rect the view has at load time; this keeps it filling the view
    // when that rect changes. The guard covers a layout that comes before viewDidLoad has made the
    // table.
    void viewDidLayoutSubviews() override
    {
        if (table)
            table->setGeometry(view()->rect());
    }
    int numberOfRowsInSection(platform::TableView *, int) override { return pager.count(); }
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override
    {
        // The cast gives null both when no cell was dequeued and when it is of another class;
        // either way a new one is made. The identifier must be the same in both places, or cells
        // would not be found again for reuse.
        auto *cell
            = qobject_cast<V3IndexTableViewCell *>(tableView->dequeueReusableCell("zixunCell"));
        if (!cell)
            cell = new V3IndexTableViewCell(platform::TableViewCell::Style::Default, "zixunCell");
        if (const PagedList::Row row = pager.row(path.row))
            cell->setDic(*row);
        return cell;
    }
    qreal heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &) override
    {
        return Screen::w(192);
    }

    // One pull-up's reply: the rows appended and inserted, the list shown at its end.
    void append(int page)
    {
        // Only page 1 reloads, and nextPage takes no number, so pages must be appended in order
        // from 1 for the pager and the made rows to agree.
        const PagedList::Ticket ticket = page == 1 ? pager.reload() : *pager.nextPage();
        // Taken before apply, so the new rows are those from here up to the new count: for page 2
        // that is 20 to 39.
        const int before = pager.count();
        // The pager takes the rows before the table is told of them, because numberOfRowsInSection
        // and cellForRowAtIndexPath answer straight from it.
        pager.apply(ticket, true, picksPage(page));
        if (page == 1) {
            table->reloadData();
        } else {
            QList<platform::IndexPath> paths;
            for (int row = before; row < pager.count(); ++row)
                paths.append({0, row});
            table->insertRowsAtIndexPaths(paths, platform::TableView::RowAnimation::Fade);
        }
        // Scrolling to the end and delivering the events are part of the measured step, so the
        // cost of showing the new rows counts as well as that of inserting them.
        table->setContentOffset(table->maximumOffset());
        QCoreApplication::processEvents();
    }
};

// Microseconds spent in append for the first and the last page, one entry from each pass of the
// benchmark; main compares their medians.
std::vector<double> g_firstPage;
std::vector<double> g_lastPage;
// Both are overwritten by each pass, so main sees those of the last repetition.
int g_liveCells = 0;
int g_rowsInSight = 0;

// Every pass starts from a new window and an empty list. Building and showing them falls inside
// the pass, as the bare side's view and model do, while the inner timer covers append alone.
void BM_PicksAppendOurs(benchmark::State &state)
{
    for (auto _ : state) {
        platform::PhoneWindow window(kPhone);
        auto *screen = new PicksScreen;
        window.setRootViewController(new platform::NavigationController(screen));
        window.show();
        // Delivers the events of the first showing now, so that they are not charged to page 1,
        // the base of the ratio in main.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        for (int page = 1; page <= kPages; ++page) {
            timer.start();
            screen->append(page);
            const double us = timer.nsecsElapsed() / 1000.0;
            if (page == 1)
                g_firstPage.push_back(us);
            else if (page == kPages)
                g_lastPage.push_back(us);
        }
        if (screen->pager.count() != kPages * kPageSize)
            state.SkipWithError("rows lost");
        g_liveCells = screen->table->liveCellCount();
        g_rowsInSight = int(screen->table->indexPathsForVisibleRows().size());
    }
}
BENCHMARK(BM_PicksAppendOurs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(7))
    ->ReportAggregatesOnly(true);

// The same rows, page steps and scrolling as PicksScreen::append, with the title as the only text
// an item carries.
void BM_PicksAppendBare(benchmark::State &state)
{
    for (auto _ : state) {
        // Declared before the view so that it is destroyed after it; the view never outlives the
        // model it shows.
        QStandardItemModel model;
        QListView view;
        view.resize(kPhone.width(), kPhone.height() - 64 - 49);
        // Lets the view take one item's size for all of them instead of measuring each. It holds
        // here because every item gets the same rowSize.
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.show();
        QCoreApplication::processEvents();
        // The same height that PicksScreen gives its rows, rounded because QSize holds whole
        // numbers.
        const QSize rowSize(kPhone.width(), qRound(Screen::w(192)));
        for (int page = 1; page <= kPages; ++page) {
            for (const QVariant &row : picksPage(page)) {
                auto *item = new QStandardItem(row.toMap().value("title").toString());
                item->setSizeHint(rowSize);
                // The model takes ownership of the item. Rows go in one at a time, so the view is
                // told of 20 insertions a page, where our table gets one call with 20 paths.
                model.appendRow(item);
            }
            view.scrollToBottom();
            QCoreApplication::processEvents();
        }
        if (model.rowCount() != kPages * kPageSize)
            state.SkipWithError("rows lost");
    }
}
BENCHMARK(BM_PicksAppendBare)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsupport::runs(7))
    ->ReportAggregatesOnly(true);

// Resident memory in kB around the timed loop. Each repetition builds a new banner and overwrites
// these, so the growth reported is that of the last one.
long g_rssBefore = 0;
long g_rssAfter = 0;
// Stays -1 if the banner benchmark did not run, which main then reports as OVER because it is not
// 2.
int g_children = -1;

void BM_BannerResume(benchmark::State &state)
{
    platform::PhoneWindow window(kPhone);
    window.show();
    // The banner lives on the stack with the window as its parent. Declared later, it is destroyed
    // first and leaves the window's children, so the window does not try to delete it.
    BannerView banner(Screen::rect(0, 0, 320, 200), &window);
    banner.show();
    QVariantList items;
    for (int i = 0; i < 5; ++i)
        items.append(QVariantMap {{"image", QString()}, {"demand_id", QString::number(i)}});
    // Warm up, so the first allocations of the widgets' classes are not counted as growth.
    for (int i = 0; i < 50; ++i)
        banner.resume(items);
    // Events left by the warm-up are delivered before the first reading, and those of the timed
    // loop before the second, so both are taken at the same point.
    QCoreApplication::processEvents();
    g_rssBefore = benchsupport::statusKb("VmRSS:");
    for (auto _ : state)
        banner.resume(items);
    QCoreApplication::processEvents();
    g_rssAfter = benchsupport::statusKb("VmRSS:");
    // Counted after all the rebuilds: views that a resume left behind as direct children would
    // push this above the 2 that main expects.
    g_children = int(banner.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());
}
BENCHMARK(BM_BannerResume)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(benchsupport::runs(1000))
    ->Repetitions(benchsupport::runs(5))
    ->ReportAggregatesOnly(true);

// The lowest bit of n picks the page: 1 gives page 2, 2 gives page 1, 3 gives page 2 again.
// Counting up therefore makes each save differ from the one before.
const QVariantList &savedPage(int n)
{
    static const QVariantList pages[2] = {picksPage(1), picksPage(2)};
    return pages[n & 1];
}

void BM_PicksSaveOurs(benchmark::State &state)
{
    int n = 0;
    // The store object is obtained anew for each save, so that cost is part of the time.
    for (auto _ : state)
        FirstPageStore::indexModel(QStringLiteral("style_id")).save(savedPage(++n));
}
BENCHMARK(BM_PicksSaveOurs)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchsupport::minTime(0.5))
    ->Repetitions(benchsupport::runs(7))
    ->ReportAggregatesOnly(true);

void BM_PicksSaveBare(benchmark::State &state)
{
    const QString path = platform::Paths::documents() + "/bare.db";
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // With a write-ahead log, synchronous=NORMAL syncs at checkpoints and not at each commit, so
    // the times hold little waiting for the disk.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS page (questionArr TEXT)", nullptr, nullptr,
                 nullptr);
    // Prepared once and reused, so parsing the SQL is not timed. The table must exist by now, or
    // preparing would fail.
    sqlite3_stmt *remove = nullptr;
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM page", -1, &remove, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO page (questionArr) VALUES (?)", -1, &insert, nullptr);
    // The texts are made before timing: the reference does only the store's work, so our side
    // pays for its serialisation on top.
    const QByteArray texts[2]
        = {QJsonDocument::fromVariant(savedPage(0)).toJson(QJsonDocument::Compact),
           QJsonDocument::fromVariant(savedPage(1)).toJson(QJsonDocument::Compact)};
    int n = 0;
    for (auto _ : state) {
        const QByteArray &json = texts[++n & 1];
        // Takes the write lock at once. Delete and insert are committed together, so the table
        // holds one row after each pass.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_step(remove);
        sqlite3_reset(remove);
        sqlite3_bind_text(insert, 1, json.constData(), int(json.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        // A statement must be reset before it is bound again; without this the next pass's bind
        // would be refused.
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Statements go before the connection, since sqlite3_close refuses to close while one is still
    // open.
    sqlite3_finalize(remove);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_PicksSaveBare)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchsupport::minTime(0.5))
    ->Repetitions(benchsupport::runs(7))
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Set up before DBModel::reload and kept until main returns, so it covers all the benchmarks.
    const benchsupport::TemporaryHome home;
    DBModel::reload();
    // Must come before the benchmarks, which take row heights and the banner's frame from Screen.
    Screen::setPortraitSize(kPhone);

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);

    benchsupport::Summary &summary = benchsupport::Summary::instance();
    // Shows whether an insertion gets dearer as the list grows: the 20 rows that bring it to 1,000
    // may take at most 1.5 times as long as the first 20.
    summary.ratio("picks insert at page 50 / at page 1", benchsupport::median(g_lastPage),
                  benchsupport::median(g_firstPage), 1.5, "us");
    reporter.printRatio("50 pages appended / bare QListView appendRow", "BM_PicksAppendOurs",
                        "BM_PicksAppendBare", 2.0);
    // With 4 rows in sight, for example, up to 6 live cells pass; a table that kept a cell for
    // each row would have 1,000.
    summary.add("live pick cells after 50 pages (rows in sight + 2)", std::to_string(g_liveCells),
                "<= " + std::to_string(g_rowsInSight + 2),
                g_liveCells <= g_rowsInSight + 2 ? "ok" : "OVER");
    summary.atMost("banner resume: of 5 items", reporter.time("BM_BannerResume"), "us", 2000, true);
    summary.add("banner resume: children", std::to_string(g_children), "2",
                g_children == 2 ? "ok" : "OVER");
    summary.info("banner resume: resident growth",
                 benchsupport::Summary::format("%+ld kB", g_rssAfter - g_rssBefore));
    reporter.printRatio("picks save / bare sqlite3 DELETE + INSERT", "BM_PicksSaveOurs",
                        "BM_PicksSaveBare", 2.0);
    return summary.print("Tab bar");
}
