// The network manager's own work against the bare Qt calls doing the same: encoding a POST
// body, judging a large reply, and a thousand small calls over loopback.
#include "PairedTimes.h"
#include "RatioReporter.h"
#include "TemporaryHome.h"
#include "common/QDV.h"
#include "httpserver/HttpServer.h"
#include "network/FormDataRequest.h"
#include "network/QDVNetworkManager.h"
#include "network/ReplyRule.h"
#include "network/wire/HttpResponse.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A parameter map of about 10 KB, as a comment or feedback call sends it.
const QVariantMap &params()
{
    static const QVariantMap map = [] {
        QVariantMap m {{"user_id", "1234"}, {"demand_id", "56"}, {"nickname", "梦游者42"}};
        // The repeated text is 28 characters, or 44 bytes in UTF-8, so 300 copies come to 8,400
        // characters and 13,200 bytes before any encoding.
        m.insert("content",
                 QString::fromUtf8("今晚的视频真好看 good night + / = ~ ").repeated(300));
        return m;
    }();
    return map;
}

void BM_PostEncoding(benchmark::State &state)
{
    for (auto _ : state) {
        const QString payload = QDV::jiami(QDV::dictionaryToJson(params()));
        benchmark::DoNotOptimize(
            FormDataRequest::urlEncodedBody({{QStringLiteral("data"), payload}}));
    }
}
BENCHMARK(BM_PostEncoding)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::runs(5));

// The same work in the least way: the JSON text, Base64, the XOR scramble and its tail,
// Base64 again, and the form escaping as one byte loop over the ASCII result.
void BM_BarePostEncoding(benchmark::State &state)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (auto _ : state) {
        const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(params())).toJson();
        QByteArray inner = json.toBase64();
        // The key is the last decimal digit of the Base64 length, taken before the tail is added.
        // A length of 1,236 gives 6; one of 1,240 would give 0, which leaves every byte as it was
        // under XOR, so 11 stands in.
        const int key = inner.size() % 10 == 0 ? 11 : int(inner.size() % 10);
        for (char &c : inner)
            c = char(c ^ key);
        // Added after the loop, so these four bytes are not XORed themselves.
        inner.append("AABB");
        const QByteArray payload = inner.toBase64();
        // Room for the worst case, where every payload byte becomes three characters after the
        // five of "data=". The loop can then write through a raw pointer without growing the
        // array, and truncate() cuts it to the length really written. In Base64 text only +, / and
        // = take the long form; a + becomes %2B.
        QByteArray body(5 + payload.size() * 3, Qt::Uninitialized);
        char *out = body.data();
        std::memcpy(out, "data=", 5);
        out += 5;
        for (const char c : payload) {
            const auto b = static_cast<unsigned char>(c);
            if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
                *out++ = c;
            } else {
                *out++ = '%';
                *out++ = hex[b >> 4];
                *out++ = hex[b & 0xF];
            }
        }
        body.truncate(out - body.constData());
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_BarePostEncoding)->Unit(benchmark::kMicrosecond)->Repetitions(benchsupport::runs(5));

// The quick mode's reply is 100 KB: the reply is made by measuring its text as it grows, which
// at 1 MB takes far longer than the benchmark.
const bool smallReply = benchsupport::quick();

// A feed reply of about 1 MB (100 KB in the quick mode).
const QByteArray &bigReply()
{
    static const QByteArray reply = [] {
        QVariantList rows;
        QByteArray probe;
        for (int i = 0; probe.size() < (smallReply ? 100 : 1000) * 1000; ++i) {
            rows.append(QVariantMap {
                {"video", QStringLiteral("http://127.0.0.1:8848/media/video-%1.mp4").arg(i)},
                {"title", QStringLiteral("第%1个视频 夜里的猫").arg(i)},
                {"image", QStringLiteral("http://127.0.0.1:8848/media/cover-%1.png").arg(i)},
                {"demand_id", QString::number(i)},
                {"headportrait",
                 QStringLiteral("http://127.0.0.1:8848/media/head-%1.png").arg(i % 6)},
                {"nickname", QStringLiteral("用户%1").arg(i)},
                {"collection_num", QString::number(i % 97)},
                {"comment_num", QString::number(i % 31)},
                {"click_like_num", QString::number(i % 113)},
                {"is_like", "0"},
                {"is_collection", "1"},
                {"is_portrait", "0"},
                {"duration", QString::number(i % 300)},
                {"dlabel", QStringLiteral("治愈")},
                {"label", QStringLiteral("#猫宠#")},
            });
            // The size is looked at only after each full hundred rows, since every look serializes
            // all rows so far. The probe stays empty until row 99 is in, and the loop can end only
            // just after a refresh, so the text returned holds every row and their number is a
            // multiple of 100.
            if (i % 100 == 99)
                probe = QJsonDocument::fromVariant(QVariantMap {{"code", 9002}, {"info", rows}})
                            .toJson(QJsonDocument::Compact);
        }
        return probe;
    }();
    return reply;
}

// Ours and the bare parse in pairs, on one processor.
void BM_ReplyHandlingAgainstBare(benchmark::State &state)
{
    static const ReplyRule rule {{9002, 9003},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Family::WholeReply};
    // Each side gets the reply in the type it takes, a QString for the rule and bytes for
    // fromJson(). Both are made here, outside the timed closures.
    const QString text = QString::fromUtf8(bigReply());
    const QByteArray bytes = bigReply();
    benchsupport::Pairs pairs;
    pairs.oneCpu = true;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++,
            [&] {
                // The callback has to run before judgeResponse() returns, because the result is
                // read straight after. Both closures also destroy their QVariant tree before they
                // end, so freeing it weighs on both times alike.
                return benchsupport::timed([&] {
                    QVariant delivered;
                    rule.judgeResponse(text,
                                       [&](const QVariant &result, bool) { delivered = result; });
                    benchmark::DoNotOptimize(delivered);
                });
            },
            [&] {
                return benchsupport::timed(
                    [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).toVariant()); });
            });
    }
    pairs.report(state,
                 smallReply ? "reply handling of 100 KB / bare fromJson().toVariant()"
                            : "reply handling of 1 MB / bare fromJson().toVariant()",
                 1.3);
}
BENCHMARK(BM_ReplyHandlingAgainstBare)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));

// A server on its own thread answering every request with a small feed reply.
class SmallReplyServer : public wire::HttpServer
{
protected:
    void handleRequest(const wire::WireRequest &, QTcpSocket *socket) override
    {
        // Serialized at the first request and written unchanged for every later one. The request
        // is ignored, so the manager and the bare calls get the same bytes whatever their URLs
        // are.
        static const QByteArray reply
            = wire::HttpResponse::json(QVariantMap {{"code", 9002}, {"info", QVariantList()}})
                  .serialize();
        socket->write(reply);
    }
};

// Written once on the server's thread while main() waits, before the benchmarks run; BM_BareCalls
// builds its address from it.
quint16 serverPort = 0;
// The quick mode makes a few dozen calls: enough to measure the row.
const int callCount = benchsupport::quick() ? 40 : 1000;

// Every iteration hands all its calls to the manager at once and then waits in the loop. Failed
// calls are counted too, otherwise one failure would leave the loop waiting for ever. The
// callbacks hold references to locals, which is why only the last of them may end the loop. They
// must arrive from within exec(), as a quit() before it has no effect.
void BM_ManagerCalls(benchmark::State &state)
{
    for (auto _ : state) {
        QEventLoop loop;
        int done = 0;
        for (int i = 0; i < callCount; ++i) {
            QDVNetworkManager::share()->V5Index(QStringLiteral("user_id=0&page=%1").arg(i),
                                                [&](const QVariant &, bool ok) {
                                                    if (!ok)
                                                        state.SkipWithError("call failed");
                                                    if (++done == callCount)
                                                        loop.quit();
                                                });
        }
        loop.exec();
    }
}
BENCHMARK(BM_ManagerCalls)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(3))
    ->Repetitions(benchsupport::runs(7));

void BM_BareCalls(benchmark::State &state)
{
    QNetworkAccessManager nam;
    // The query travels as Base64 in the data parameter: "user_id=0&page=0" is sent as
    // dXNlcl9pZD0wJnBhZ2U9MA==.
    const QString base
        = QStringLiteral("http://127.0.0.1:%1/HomePage/Information/?data=").arg(serverPort);
    for (auto _ : state) {
        QEventLoop loop;
        int started = 0;
        int done = 0;
        // Starts one call, whose finish starts the next, so the number in flight stays at what the
        // first loop began until no calls are left to start. It is a named std::function because
        // the finished handler has to call it again.
        std::function<void()> next = [&] {
            const QUrl url = QUrl::fromEncoded(
                (base
                 + QString::fromLatin1(
                     QStringLiteral("user_id=0&page=%1").arg(started).toUtf8().toBase64()))
                    .toUtf8());
            // Counted after the URL is built, so the pages run from 0 to callCount - 1.
            ++started;
            QNetworkReply *reply = nam.get(QNetworkRequest(url));
            // The reply pointer is captured by value because it is a local of a call that has
            // returned by then; the counters and the loop outlive all replies. With 40 calls, the
            // finishes of the first 36 each start another, and the last four only raise done to
            // 40.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                benchmark::DoNotOptimize(QJsonDocument::fromJson(reply->readAll()));
                reply->deleteLater();
                if (++done == callCount)
                    loop.quit();
                else if (started < callCount)
                    next();
            });
        };
        // Needs callCount to be at least 4, which both of its values are; with fewer, the loop
        // would end while replies were still under way.
        for (int i = 0; i < 4; ++i)
            next();
        loop.exec();
    }
}
BENCHMARK(BM_BareCalls)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(3))
    ->Repetitions(benchsupport::runs(7));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::TemporaryHome home;

    QThread serverThread;
    serverThread.start();
    SmallReplyServer *server = nullptr;
    // A direct call runs at once on this thread. The server is created here and then handed over,
    // as an object can be moved only from the thread it belongs to.
    QMetaObject::invokeMethod(
        &app,
        [&] {
            server = new SmallReplyServer;
            server->moveToThread(&serverThread);
        },
        Qt::DirectConnection);
    // Listening happens on the server's own thread, where its sockets must live. The blocking call
    // returns only when the port is stored, so the next line can read it. Port 0 lets the system
    // pick a free one.
    QMetaObject::invokeMethod(
        server, [&] { serverPort = server->listen(QHostAddress::LocalHost, 0); },
        Qt::BlockingQueuedConnection);
    qputenv("VELMORA_SERVER", QStringLiteral("http://127.0.0.1:%1/").arg(serverPort).toUtf8());

    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);
    // The two names are the ones BENCHMARK takes from the functions, so renaming a function means
    // changing its string here.
    reporter.printRatio("POST encoding of 10 KB / bare toJson, 2x Base64, byte-loop escaping",
                        "BM_PostEncoding", "BM_BarePostEncoding", 1.5);
    reporter.printRatio(benchsupport::Summary::format(
                            "%d GET calls over loopback / bare QNAM, 4 in flight", callCount)
                            .c_str(),
                        "BM_ManagerCalls", "BM_BareCalls", 1.2);

    // The server is deleted on its own thread while that thread's event loop still runs. After
    // quit() nothing would carry out the queued call, and this thread would block for ever.
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    // A QThread must have finished before it is destroyed at the end of main().
    serverThread.wait();
    return benchsupport::Summary::instance().print("network");
}
