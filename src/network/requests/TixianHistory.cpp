/*
 * Posts for a page of withdrawal history and judges the reply by one shared rule.
 */
#include "TixianHistory.h"

#include "network/ServerAddress.h"

namespace requests {

TixianHistory *TixianHistory::request()
{
    return new TixianHistory(ServerAddress::urlFor(QStringLiteral("WoolHistory/Withdraw")));
}

const ReplyRule &TixianHistory::rule()
{
    // Matches ShouruHistory's rule in payloads and family; only the codes differ, here 3503 and
    // 3504.
    static const ReplyRule rule {{3503, 3504},
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Quiet};
    return rule;
}

void TixianHistory::processResponse()
{
    judgeResponse(rule());
}

void TixianHistory::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
