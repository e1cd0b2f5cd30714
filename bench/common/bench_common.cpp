// Our text, log and store routines against the bare library calls doing the same work.
#include "RatioReporter.h"
#include "TemporaryHome.h"
#include "common/DBModel.h"
#include "common/QDV.h"
#include "common/V5TuisongModel.h"
#include "platform/core/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Times pairs of benchmarks: one side calls QDV or V5TuisongModel, the other does comparable work
// with plain Qt or sqlite3. Inputs are built before the timed loops, and the two text pairs share
// theirs through function-local statics, so both sides see the same characters. The store and log
// pairs keep their state on disk, so each benchmark clears or refills its own before counting on
// it. After the run, main looks the timings up by benchmark name and prints one ratio per pair, so
// a renamed benchmark must be renamed there too.
constexpr qsizetype mebibyte = 1024 * 1024;

// A feed reply of about 1 MiB: the envelope around many video dictionaries.
const QString &feedReply()
{
    static const QString reply = [] {
        QString rows;
        int i = 0;
        // The length is counted in UTF-16 units, not bytes, and the loop ends with the row that
        // passes the mark, so the reply is never cut inside a row.
        while (rows.size() < mebibyte - 100) {
            if (i > 0)
                rows += ',';
            // Each arg() fills every occurrence of the lowest marker left, so the first one puts i
            // in all the %1 places and the next four take %2 to %5 in order.
            rows += QString::fromUtf8(
                        R"({"video":"http://127.0.0.1:8848/v/%1.mp4","title":"第%1个视频 标题",)"
                        R"("image":"http://127.0.0.1:8848/i/%1.jpg","demand_id":"%1",)"
                        R"("headportrait":"http://127.0.0.1:8848/h/%1.png","nickname":"用户%1",)"
                        R"("collection_num":"%2","comment_num":"%3","click_like_num":"%4",)"
                        R"("is_like":"0","is_collection":"1","is_portrait":"0",)"
                        R"("duration":"%5","dlabel":"标签","label":"label"})")
                        .arg(i)
                        .arg(i % 97)
                        .arg(i % 31)
                        .arg(i % 113)
                        .arg(i % 300);
            ++i;
        }
        return R"({"code":9002,"message":"ok","info":[)" + rows + "]}";
    }();
    return reply;
}

// A JSON request text of about 1 MiB.
const QString &requestJson()
{
    static const QString json = [] {
        QVariantMap params {{"user_id", "1234"}, {"demand_id", "56"}};
        // One repeat is 18 characters but 32 bytes in UTF-8, so 30000 of them come to 960000
        // bytes, close to a mebibyte once encoded.
        params.insert("content", QString::fromUtf8("一条很长的评论 with text ").repeated(30000));
        QString text = QDV::dictionaryToJson(params);
        // Counts characters and leaves a shorter text alone. A cut could end the JSON midway,
        // which does no harm here because the text is only encoded, not parsed.
        text.truncate(mebibyte);
        return text;
    }();
    return json;
}

void BM_Jiami(benchmark::State &state)
{
    const QString &text = requestJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(QDV::jiami(text));
}
BENCHMARK(BM_Jiami)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::runs(5));

void BM_BareScramble(benchmark::State &state)
{
    const QString &text = requestJson();
    for (auto _ : state) {
        QByteArray b = text.toUtf8().toBase64();
        // The key is the last decimal digit of the Base64 length: a length of 1280044 gives 4. A
        // length ending in 0 takes 11 instead, since XOR with 0 would change nothing.
        const int k = int(b.size() % 10) == 0 ? 11 : int(b.size() % 10);
        char *p = b.data();
        for (qsizetype i = 0, n = b.size(); i < n; ++i)
            p[i] = char(p[i] ^ k);
        // Appended after the XOR, so these four bytes stay as they are and only pass through the
        // second Base64.
        b.append("AABB");
        benchmark::DoNotOptimize(b.toBase64());
    }
}
BENCHMARK(BM_BareScramble)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::runs(5));

void BM_QDVJSONValue(benchmark::State &state)
{
    const QString &reply = feedReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(QDV::QDVJSONValue(reply));
}
BENCHMARK(BM_QDVJSONValue)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::runs(5));

void BM_BareJson(benchmark::State &state)
{
    const QString &reply = feedReply();
    // fromJson() takes UTF-8 bytes, so the conversion from QString is part of the timed work, as
    // both sides start from the same QString.
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(reply.toUtf8()).toVariant());
}
BENCHMARK(BM_BareJson)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::runs(5));

constexpr int storeRows = 1000;

void BM_StoreSaveAndCount(benchmark::State &state)
{
    for (auto _ : state) {
        V5TuisongModel::deleteWithWhere();
        for (int i = 0; i < storeRows; ++i) {
            V5TuisongModel m;
            m.demand_id = QString::number(i % 50);
            m.title = QStringLiteral("推送消息标题");
            m.image = QStringLiteral("http://127.0.0.1:8848/i.png");
            m.time = QStringLiteral("2016-03-08 21:05:09");
            m.isready = i % 3 == 0 ? QStringLiteral("1") : QStringLiteral("0");
            // One second apart, so all 1000 rows have different times; the bare table uses this
            // value as its primary key.
            m.localTime = QString::number(1457442309 + i);
            m.saveToDB();
        }
        const auto unread
            = V5TuisongModel::searchWithWhere({"isready=?", {"0"}}, "localTime desc", 0, 0);
        // i % 3 is 0 for 334 of the numbers 0 to 999, which are stored as "1"; the other 666 are
        // unread.
        if (unread.size() != 666)
            state.SkipWithError("wrong unread count");
    }
}
BENCHMARK(BM_StoreSaveAndCount)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::runs(5));

void BM_BareSqlite(benchmark::State &state)
{
    const QByteArray path = (platform::Paths::tmp() + "/bare.db").toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open(path.constData(), &db);
    // No transaction is opened around the inserts below, so each one commits by itself. With WAL
    // and synchronous=NORMAL such a commit does not wait for a disk sync.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE IF NOT EXISTS t(demand_id TEXT, title TEXT, image TEXT, time TEXT,"
                 " isready TEXT, localTime TEXT, PRIMARY KEY(localTime))",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    // Both statements are compiled once, outside the timing, and reused through reset. REPLACE
    // means that a repeated localTime would overwrite a row and lower the count.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES(?,?,?,?,?,?)", -1, &insert, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT demand_id, title, image, time, isready, localTime FROM t"
                       " WHERE isready=? ORDER BY localTime desc",
                       -1, &select, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr);
        for (int i = 0; i < storeRows; ++i) {
            const QByteArray demand = QByteArray::number(i % 50);
            const QByteArray title = QByteArray("推送消息标题");
            const QByteArray image("http://127.0.0.1:8848/i.png");
            const QByteArray time("2016-03-08 21:05:09");
            const QByteArray ready(i % 3 == 0 ? "1" : "0");
            const QByteArray local = QByteArray::number(1457442309 + i);
            int column = 0;
            // Parameters are numbered from 1, and the list must keep the table's column order.
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
            for (const QByteArray *v : {&demand, &title, &image, &time, &ready, &local})
                sqlite3_bind_text(insert, ++column, v->constData(), int(v->size()),
                                  SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A stepped statement refuses new bindings until it is reset, so the next row depends
            // on this.
            sqlite3_reset(insert);
        }
        sqlite3_bind_text(select, 1, "0", 1, SQLITE_STATIC);
        int unread = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Reads all six columns, so the bare side fetches the texts and does not merely count
            // rows.
            for (int c = 0; c < 6; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(select, c));
            ++unread;
        }
        sqlite3_reset(select);
        if (unread != 666)
            state.SkipWithError("wrong unread count");
    }
    // Statements go first: sqlite3_close() refuses to close a connection that still has any.
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::runs(5));

// Starts a fresh log with one record from QDV itself, then adds 64 KiB blocks until it holds at
// least the given bytes. It runs before the timed loop, so the measured calls append to an
// existing file.
void fillLog(qint64 bytes)
{
    QFile::remove(QDV::getLogPath());
    QDV::writefile(QStringLiteral("start"));
    QFile log(QDV::getLogPath());
    log.open(QIODevice::Append);
    const QByteArray filler(64 * 1024, 'x');
    while (log.size() < bytes)
        log.write(filler);
}

const QString loggedText = QString::fromUtf8("连接超时");

void BM_LogAppend(benchmark::State &state)
{
    fillLog(state.range(0));
    for (auto _ : state)
        QDV::writefile(loggedText);
}
// Each Arg becomes part of the benchmark's name: 10 * 1048576 gives "BM_LogAppend/10485760", the
// name main asks for.
BENCHMARK(BM_LogAppend)
    ->Arg(10 * mebibyte)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(benchsupport::runs(5));

void BM_BareAppend(benchmark::State &state)
{
    const QString path = platform::Paths::tmp() + "/bare-log.txt";
    QFile::remove(path);
    {
        // The inner scope closes the file, and so flushes the filler, before the timed appends
        // open it again.
        QFile log(path);
        log.open(QIODevice::WriteOnly);
        const QByteArray filler(64 * 1024, 'x');
        while (log.size() < state.range(0))
            log.write(filler);
    }
    // Built once before the loop, so the bare side times only the file work, not the formatting of
    // a record. It ends with the same words as loggedText.
    const QByteArray record
        = QString::fromUtf8("\n时间:2016-03-08 21:05:09\n手机token值:\n"
                            "app版本号:1.0\n手机类型:IPhone 6系列\n用户的uid:0\n"
                            "具体错误详情:\n连接超时")
              .toUtf8();
    for (auto _ : state) {
        // Opened and closed again for each record, so both costs are in the figure. Append keeps
        // WriteOnly from emptying the file.
        QFile log(path);
        log.open(QIODevice::WriteOnly | QIODevice::Append);
        log.write(record);
    }
}
BENCHMARK(BM_BareAppend)
    ->Arg(10 * mebibyte)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(benchsupport::runs(5));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::TemporaryHome home;
    DBModel::reload();
    // A log of 10 MiB must stay one file while it is measured.
    QDV::setLogRotationSize(qint64(1) << 40);

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);

    reporter.printRatio("jiami of 1 MiB / bare Base64, XOR, Base64", "BM_Jiami", "BM_BareScramble",
                        1.5);
    reporter.printRatio("QDVJSONValue of 1 MiB / bare fromJson().toVariant()", "BM_QDVJSONValue",
                        "BM_BareJson", 1.3);
    reporter.printRatio("store: save 1000 + count unread / bare sqlite3", "BM_StoreSaveAndCount",
                        "BM_BareSqlite", 2.0);
    // The sizes in these names must follow the Arg values of both append benchmarks.
    reporter.printRatio("log record on a 10 MiB log / bare QFile append", "BM_LogAppend/10485760",
                        "BM_BareAppend/10485760", 3.0);
    reporter.printRatio("log record on a 1 KiB log / bare QFile append", "BM_LogAppend/1024",
                        "BM_BareAppend/1024", 3.0);
    return benchsupport::Summary::instance().print("common routines");
}
