/*
 * Posts a phone sign-in; both reply handlers use one Plain-family rule that lists 5002 and selects
 * the Whole payload first, then Message.
 */
#include "Shouji.h"

#include "network/ServerAddress.h"

namespace requests {

Shouji *Shouji::request()
{
    return new Shouji(ServerAddress::urlFor(QStringLiteral("MobileLogin/Login")));
}

const ReplyRule &Shouji::rule()
{
    static const ReplyRule rule {
        {5002}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void Shouji::processResponse()
{
    judgeResponse(rule());
}

void Shouji::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
