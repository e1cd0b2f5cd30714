// The request reader of the test and demo servers: raw bytes as any local program may send
// them, whole, split into pieces or several requests in a row, what a connection is charged
// for while they come, and the decoding of each request's query, form and scrambled `data`
// field.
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
// piece takes what is left), through the reader the server keeps for each connection, and
// looks at what the server charges the connection for after every step.
Taken readConnection(const QByteArray &bytes, const QList<int> &pieces)
{
    Taken taken;
    wire::RequestReader reader;
    qsizetype at = 0;
    qsizetype takes = 0;
    for (qsizetype i = 0; i <= pieces.size() && at < bytes.size(); ++i) {
        const qsizetype n = i < pieces.size() ? pieces[i] : bytes.size() - at;
        reader.append(bytes.mid(at, n));
        at += n;
        for (;;) {
            const qsizetype before = reader.held();
            wire::WireRequest request;
            const wire::Take take = reader.take(request);
            ++takes;
            fuzz::check(reader.held() >= 0 && reader.held() <= at, "what is held has come");
            fuzz::check(reader.announced() >= 0
                            && reader.announced() <= wire::HttpServer::maxBodyBytes,
                        "an announced body is one this server reads");
            // Each byte is gone through once, but for the few bytes a search looks at again
            // when its pattern may straddle two pieces.
            fuzz::check(reader.examined() <= at + 5 * takes, "each byte is read once");
            if (take == wire::Take::Incomplete)
                break;
            if (take == wire::Take::Bad) {
                fuzz::check(reader.held() == 0, "a bad request holds nothing");
                taken.bad = true;
                return taken;
            }
            fuzz::check(reader.held() < before, "a request takes bytes");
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
    const Taken split = readConnection(bytes, pieces);
    // Below the head limit the way the bytes arrive changes nothing.
    if (bytes.size() <= wire::HttpServer::maxHeadBytes) {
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
        fuzz::check(request.fields.size() + request.files.size() <= wire::WireRequest::maxFields,
                    "no more fields are read than the bound");
        if (request.tooManyFields)
            fuzz::check(request.fields.isEmpty() && request.files.isEmpty()
                            && request.params.isEmpty(),
                        "a body of too many fields is not read");
    }
    return 0;
}
