/*
 * Fetches guest reviews with a GET whose query text comes from the caller, and judges the reply by
 * one rule.
 */
#include "Jiabing.h"

#include "network/ServerAddress.h"

namespace requests {

Jiabing *Jiabing::requestByStr(const QString &str)
{
    return new Jiabing(ServerAddress::urlForQuery(QStringLiteral("Review/Information?data="), str));
}

const ReplyRule &Jiabing::rule()
{
    // Lists 1601 and 1603; the codes are not consecutive, as 1602 is absent.
    static const ReplyRule rule {{1601, 1603},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Logged};
    return rule;
}

void Jiabing::processResponse()
{
    judgeResponse(rule());
}

void Jiabing::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
