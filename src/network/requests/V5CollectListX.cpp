/*
 * Sends a GET for collected videos, with the caller's query text after a fixed prefix, and judges
 * replies by one rule.
 */
#include "V5CollectListX.h"

#include "network/ServerAddress.h"

namespace requests {

V5CollectListX *V5CollectListX::requestByStr(const QString &str)
{
    return new V5CollectListX(
        ServerAddress::urlForQuery(QStringLiteral("PersonalCollection/Information/?data="), str));
}

const ReplyRule &V5CollectListX::rule()
{
    // Whole is the second payload here, where most requests use Message, and the family is
    // WholeReply.
    static const ReplyRule rule {{1503, 1504},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Family::WholeReply};
    return rule;
}

void V5CollectListX::processResponse()
{
    judgeResponse(rule());
}

void V5CollectListX::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
