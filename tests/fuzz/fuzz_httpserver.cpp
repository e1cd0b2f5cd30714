// The request reader of the test and demo servers: raw bytes as any local program may send
// them, whole, split into pieces or several requests in a row, and the decoding of each
// request's query, form and scrambled `data` field.
#include "FuzzSupport.h"

#include "httpserver/HttpServer.h"

#include <QList>

namespace {

struct Taken
{
    QList<wire::WireRequest> requests;
    bool bad = false;
};

// Reads `bytes` as one connection that delivers them in pieces of the given lengths (the last
// piece takes what is left), as the server's read loop does.
Taken readConnection(const QByteArray &bytes, const QList<int> &pieces)
{
    Taken taken;
    QByteArray buffer;
    qsizetype at = 0;
    for (qsizetype i = 0; i <= pieces.size() && at < bytes.size(); ++i) {
        const qsizetype n = i < pieces.size() ? pieces[i] : bytes.size() - at;
        buffer.append(bytes.mid(at, n));
        at += n;
        for (;;) {
            const QByteArray before = buffer;
            wire::WireRequest request;
            const auto take = wire::HttpServer::takeRequest(buffer, request);
            if (take == wire::HttpServer::Take::Incomplete) {
                fuzz::check(buffer == before, "an incomplete request takes nothing");
                break;
            }
            if (take == wire::HttpServer::Take::Bad) {
                taken.bad = true;
                return taken;
            }
            fuzz::check(buffer.size() < before.size(), "a request takes bytes");
            taken.requests.append(request);
        }
    }
    return taken;
}

bool same(const wire::WireRequest &a, const wire::WireRequest &b)
{
    return a.method == b.method && a.target == b.target && a.headers == b.headers
        && a.body == b.body && a.path == b.path && a.query == b.query && a.data == b.data
        && a.params == b.params && a.fields == b.fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    QList<int> pieces;
    for (int n = input.byte() % 8; n > 0; --n)
        pieces.append(1 + input.byte() % 64);
    const QByteArray bytes = input.rest();

    const Taken whole = readConnection(bytes, {});
    // Below the head limit the way the bytes arrive changes nothing.
    if (bytes.size() <= wire::HttpServer::maxHeadBytes) {
        const Taken split = readConnection(bytes, pieces);
        fuzz::check(split.bad == whole.bad, "pieces and the whole agree on a bad request");
        fuzz::check(split.requests.size() == whole.requests.size(),
                    "pieces and the whole give as many requests");
        for (qsizetype i = 0; i < whole.requests.size(); ++i)
            fuzz::check(same(split.requests[i], whole.requests[i]),
                        "pieces and the whole give the same requests");
    }

    for (const wire::WireRequest &request : whole.requests) {
        request.header("Content-Type");
        request.hasField(QStringLiteral("data"));
        request.field(QStringLiteral("data"));
        request.file(QStringLiteral("file"));
        request.arg(QStringLiteral("user_id"));
        request.hasArg(QStringLiteral("page"));
        if (!request.data.isNull())
            fuzz::check(!request.data.isEmpty() || request.params.isEmpty(),
                        "parameters come only from a payload");
    }
    return 0;
}
