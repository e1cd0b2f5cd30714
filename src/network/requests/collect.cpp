/*
 * Turns a query string into a GET for one page of the collection and judges the reply by one
 * shared rule. That rule lists both 2103 and 2104 and belongs to the Logged family.
 */
#include "collect.h"

#include "network/ServerAddress.h"

namespace requests {

collect *collect::requestByStr(const QString &str)
{
    return new collect(
        ServerAddress::urlForQuery(QStringLiteral("PersonalCollection/Information?data="), str));
}

const ReplyRule &collect::rule()
{
    static const ReplyRule rule {{2103, 2104},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Logged};
    return rule;
}

void collect::processResponse()
{
    judgeResponse(rule());
}

void collect::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
