/*
 * Posts the withdrawal password check and routes both reply paths through one Quiet-family rule,
 * which lists 4103 as its single code.
 */
#include "Mima.h"

#include "network/ServerAddress.h"

namespace requests {

Mima *Mima::request()
{
    return new Mima(ServerAddress::urlFor(QStringLiteral("WoolVerification/Password")));
}

const ReplyRule &Mima::rule()
{
    static const ReplyRule rule {
        {4103}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void Mima::processResponse()
{
    judgeResponse(rule());
}

void Mima::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
