/*
 * Posts a text comment through the PutQuestion path and has both reply handlers apply one
 * Plain-family rule, with 1706 as its only code.
 */
#include "V5resumX.h"

#include "network/ServerAddress.h"

namespace requests {

V5resumX *V5resumX::request()
{
    return new V5resumX(ServerAddress::urlFor(QStringLiteral("PutQuestion/Information")));
}

const ReplyRule &V5resumX::rule()
{
    static const ReplyRule rule {
        {1706}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void V5resumX::processResponse()
{
    judgeResponse(rule());
}

void V5resumX::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
