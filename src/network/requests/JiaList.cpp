/*
 * Turns a caller's query string into a GET for guest replies and judges what comes back by one
 * shared rule.
 */
#include "JiaList.h"

#include "network/ServerAddress.h"

namespace requests {

// The prefix already ends in "?data=", so str supplies only what follows it.
JiaList *JiaList::requestByStr(const QString &str)
{
    return new JiaList(
        ServerAddress::urlForQuery(QStringLiteral("GuestReply/Information?data="), str));
}

const ReplyRule &JiaList::rule()
{
    static const ReplyRule rule {{2703, 2704},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Logged};
    return rule;
}

void JiaList::processResponse()
{
    judgeResponse(rule());
}

void JiaList::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
