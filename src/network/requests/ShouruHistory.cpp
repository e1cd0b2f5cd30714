/*
 * Posts for a page of income history and judges the reply by one shared rule.
 */
#include "ShouruHistory.h"

#include "network/ServerAddress.h"

namespace requests {

ShouruHistory *ShouruHistory::request()
{
    return new ShouruHistory(ServerAddress::urlFor(QStringLiteral("WoolHistory/Payment")));
}

const ReplyRule &ShouruHistory::rule()
{
    // Unlike Money's rule, this selects Whole rather than Info first; it lists 3403 and 3404.
    static const ReplyRule rule {{3403, 3404},
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Quiet};
    return rule;
}

void ShouruHistory::processResponse()
{
    judgeResponse(rule());
}

void ShouruHistory::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
