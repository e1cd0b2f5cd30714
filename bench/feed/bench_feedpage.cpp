// Applying one feed page as the home feed does (read the reply, take its 20 rows into the
// list, store them as the cached first page) against a bare QJsonDocument::fromJson and one
// sqlite3 insert of the same text.
#include "RatioReporter.h"
#include "TemporaryHome.h"
#include "common/DBModel.h"
#include "common/FirstPageStore.h"
#include "common/PagedList.h"
#include "common/QDV.h"
#include "platform/core/Paths.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Two different pages taken in turn, so no write finds the same bytes already stored.
QString replyText(int variant)
{
    QVariantList rows;
    for (int i = 0; i < 20; ++i) {
        // Variant 0 numbers its rows 1000 to 1019 and variant 1 numbers them 2000 to 2019, so the
        // two pages share no demand_id.
        rows.append(QVariantMap {
            {"demand_id", QString::number(1000 * (variant + 1) + i)},
            {"title", QStringLiteral("夜里的猫咪第%1集：窗台上的月亮 %2").arg(i).arg(variant)},
            {"duration", 60 + i * 7},
            {"dlabel", QStringLiteral("萌宠")},
            {"label", QStringLiteral("#猫宠# #夜生活#")},
            {"nickname", QStringLiteral("梦游的猫%1").arg(i)},
            {"headportrait", QStringLiteral("http://127.0.0.1:8848/media/head%1.png").arg(i)},
            {"image", QStringLiteral("http://127.0.0.1:8848/media/cover%1.jpg").arg(i)},
            {"video", QStringLiteral("http://127.0.0.1:8848/media/video%1.mp4").arg(i)},
            {"is_portrait", 0},
            {"collection_num", QString::number(i * 3)},
            {"is_collection", 0},
            {"comment_num", QString::number(i * 5)},
            {"is_like", i % 2},
            {"click_like_num", QString::number(i * 11)},
        });
    }
    // BM_FeedApplyPage takes the rows back out by the key "info", so the two must stay in step.
    const QVariantMap reply {{"code", 9002}, {"message", "ok"}, {"info", rows}};
    return QString::fromUtf8(QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact));
}

const QString &text(int n)
{
    // Both pages are built on the first call. That call is the one main makes to print the reply's
    // size, so the building falls outside the timed loops.
    static const QString t[2] = {replyText(0), replyText(1)};
    // The lowest bit picks the page: the callers' ++n gives 1, 2, 3 and so page 1, page 0, page 1.
    return t[n & 1];
}

void BM_BareParseAndInsert(benchmark::State &state)
{
    // Each repetition calls the function again and opens the same database, hence the IF NOT
    // EXISTS below. The rows are never deleted, so the table grows by one per iteration.
    const QString path = platform::Paths::documents() + "/bare.db";
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Under WAL this setting lets a commit go through without a sync of its own. Each insert below
    // runs outside a transaction and so commits by itself.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS page (questionArr TEXT)", nullptr, nullptr,
                 nullptr);
    int n = 0;
    for (auto _ : state) {
        const QByteArray bytes = text(++n).toUtf8();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        // Nothing else reads the parsed document, and without this the compiler could drop work
        // whose time is wanted.
        benchmark::DoNotOptimize(doc);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO page (questionArr) VALUES (?)", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        // An INSERT returns no rows, so SQLITE_DONE is its one successful result.
        if (sqlite3_step(stmt) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}
// Medians of several runs: the machine's other work moves single runs a lot.
BENCHMARK(BM_BareParseAndInsert)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchsupport::minTime(0.5))
    ->Repetitions(benchsupport::runs(7))
    ->ReportAggregatesOnly(true);

// The timed part runs from the reply's text to the applied rows: parse, take a ticket from
// reload(), then hand "info" to apply() with that ticket. One pager serves the whole loop, so each
// page lands on a list that already holds the page before it.
void BM_FeedApplyPage(benchmark::State &state)
{
    PagedList pager;
    // The pager does not know the store; it gets it through this callback, which is the
    // counterpart of the bare benchmark's insert.
    pager.saveFirstPage = [](const QVariantList &list) {
        FirstPageStore::indexModel().save(list);
    };
    int n = 0;
    for (auto _ : state) {
        const QVariant reply = QDV::QDVJSONValue(text(++n));
        const PagedList::Ticket ticket = pager.reload();
        pager.apply(ticket, true, reply.toMap().value("info"));
        // This also proves that a page replaces the one before: if rows were appended, the second
        // iteration would count 40.
        if (pager.count() != 20)
            state.SkipWithError("rows lost");
    }
}
BENCHMARK(BM_FeedApplyPage)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchsupport::minTime(0.5))
    ->Repetitions(benchsupport::runs(7))
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    // Comes after the temporary home is set up, which lives until main returns.
    DBModel::reload();
    std::printf("feed page: 20 rows, %lld bytes of reply\n", qlonglong(text(0).toUtf8().size()));

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);
    // The benchmarks are looked up by their function names, so renaming one means changing it here
    // too. With a bare median of 100 us, the limit of 2.0 allows the feed 200 us.
    reporter.printRatio("feed page applied / bare parse + insert", "BM_FeedApplyPage",
                        "BM_BareParseAndInsert", 2.0);
    return benchsupport::Summary::instance().print("feed page");
}
