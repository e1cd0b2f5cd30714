// The HTTP pieces of the client and its servers: a Range header decided over a resource of
// any size, and the reply head and body written for it.
#include "FuzzSupport.h"

#include "network/wire/ByteRange.h"
#include "network/wire/HttpResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    // Sizes near zero and near the top of the range both matter.
    qint64 total = input.i64();
    if (total < 0)
        total = total == std::numeric_limits<qint64>::min() ? 0 : -total;
    if (input.byte() & 1)
        total %= 100000;
    const QByteArray header = input.piece();

    const wire::ByteRange range = wire::ByteRange::of(header, total);
    fuzz::check(range.total == total, "the range keeps the resource's size");
    switch (range.status) {
    case 200:
        fuzz::check(range.from == 0 && range.length == total, "200 is the whole resource");
        break;
    case 206:
        fuzz::check(range.from >= 0 && range.length > 0 && range.from < total
                        && range.length <= total - range.from,
                    "206 lies inside the resource");
        break;
    case 416:
        fuzz::check(range.length == 0, "416 has no body");
        break;
    default:
        fuzz::fail("a range answers 200, 206 or 416");
    }

    // The head written for it, and a reply of any status, headers and body.
    wire::HttpResponse response;
    response.status = int(input.u32() % 1000);
    while (input.left() > 0 && response.headers.size() < 16) {
        const QByteArray name = input.piece();
        response.setHeader(name, input.piece());
        response.header(name);
    }
    range.applyTo(response);
    response.header("Content-Range");
    response.body = header;
    const QByteArray wireText = response.serialize(input.byte() & 1);
    fuzz::check(wireText.endsWith(response.body), "the body ends the reply");
    response.serializeHead(range.length, true);
    response.serializeHead(-1, false);
    wire::HttpResponse::reasonPhrase(response.status);
    return 0;
}
