/*
 * Posts to the payout binding address; either reply handler passes the same rule to the base
 * class.
 */
#include "AlipayInfo.h"

#include "network/ServerAddress.h"

namespace requests {

AlipayInfo *AlipayInfo::request()
{
    return new AlipayInfo(ServerAddress::urlFor(QStringLiteral("WoolWidth/ZhifubaoBinding")));
}

const ReplyRule &AlipayInfo::rule()
{
    // Two codes, 4402 and 4403, are listed here, so a change affects both handlers at once.
    static const ReplyRule rule {{4402, 4403},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Quiet};
    return rule;
}

void AlipayInfo::processResponse()
{
    judgeResponse(rule());
}

void AlipayInfo::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
