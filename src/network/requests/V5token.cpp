/*
 * Posts the device push token and judges the reply by one Plain-family rule, which lists 2202 and
 * selects Whole, then Message.
 */
#include "V5token.h"

#include "network/ServerAddress.h"

namespace requests {

V5token *V5token::request()
{
    return new V5token(ServerAddress::urlFor(QStringLiteral("Token/Information")));
}

const ReplyRule &V5token::rule()
{
    static const ReplyRule rule {
        {2202}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void V5token::processResponse()
{
    judgeResponse(rule());
}

void V5token::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
