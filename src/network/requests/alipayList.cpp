/*
 * Builds the payout-account POST and judges its replies under the Quiet family. Unlike a rule with
 * a Message payload, this one names IsZhifumima, so a failure delivers the password state instead.
 */
#include "alipayList.h"

#include "network/ServerAddress.h"

namespace requests {

alipayList *alipayList::request()
{
    return new alipayList(ServerAddress::urlFor(QStringLiteral("WoolAccountNumber/Information")));
}

const ReplyRule &alipayList::rule()
{
    static const ReplyRule rule {{3603},
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Payload::IsZhifumima,
                                 ReplyRule::Family::Quiet};
    return rule;
}

void alipayList::processResponse()
{
    judgeResponse(rule());
}

void alipayList::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
