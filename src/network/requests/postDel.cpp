/*
 * Builds the POST that takes a programme out of the collection. Its rule lists 1509 where postADD
 * lists 1506; the payloads and family are the same.
 */
#include "postDel.h"

#include "network/ServerAddress.h"

namespace requests {

postDel *postDel::request()
{
    return new postDel(ServerAddress::urlFor(QStringLiteral("Collection/Down")));
}

const ReplyRule &postDel::rule()
{
    static const ReplyRule rule {
        {1509}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void postDel::processResponse()
{
    judgeResponse(rule());
}

void postDel::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
