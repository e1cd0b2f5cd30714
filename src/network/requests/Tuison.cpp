/*
 * Posts the acknowledgement of a push message, then judges the server's reply under a Quiet-family
 * rule that lists the single code 5701.
 */
#include "Tuison.h"

#include "network/ServerAddress.h"

namespace requests {

Tuison *Tuison::request()
{
    return new Tuison(ServerAddress::urlFor(QStringLiteral("MessageReturn/info")));
}

const ReplyRule &Tuison::rule()
{
    static const ReplyRule rule {
        {5701}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void Tuison::processResponse()
{
    judgeResponse(rule());
}

void Tuison::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
