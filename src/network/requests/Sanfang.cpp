/*
 * Posts an outside sign-in and passes one shared rule to the base class from both reply handlers.
 */
#include "Sanfang.h"

#include "network/ServerAddress.h"

namespace requests {

Sanfang *Sanfang::request()
{
    return new Sanfang(ServerAddress::urlFor(QStringLiteral("ThreePartyLogin/Login")));
}

const ReplyRule &Sanfang::rule()
{
    // Lists 3002 and 3003, with Whole as the first payload.
    static const ReplyRule rule {{3002, 3003},
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Plain};
    return rule;
}

void Sanfang::processResponse()
{
    judgeResponse(rule());
}

void Sanfang::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
