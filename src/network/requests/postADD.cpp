/*
 * Creates the POST that collects a programme. Its rule lists 1506 and selects the Whole payload,
 * and it stays valid for the program's lifetime.
 */
#include "postADD.h"

#include "network/ServerAddress.h"

namespace requests {

postADD *postADD::request()
{
    return new postADD(ServerAddress::urlFor(QStringLiteral("Collection/Up")));
}

const ReplyRule &postADD::rule()
{
    static const ReplyRule rule {
        {1506}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void postADD::processResponse()
{
    judgeResponse(rule());
}

void postADD::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
