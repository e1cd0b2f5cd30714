/*
 * Requests the wallet summary by POST, although the path starts with "Get", and judges replies by
 * a Quiet rule listing 4501.
 */
#include "Money.h"

#include "network/ServerAddress.h"

namespace requests {

Money *Money::request()
{
    return new Money(ServerAddress::urlFor(QStringLiteral("GetWoDeQianBao/info")));
}

const ReplyRule &Money::rule()
{
    static const ReplyRule rule {
        {4501}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void Money::processResponse()
{
    judgeResponse(rule());
}

void Money::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
