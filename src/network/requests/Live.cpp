/*
 * Builds a GET for a show's details from the caller's query text; both handlers judge the reply by
 * a Logged-family rule that lists only 1801.
 */
#include "Live.h"

#include "network/ServerAddress.h"

namespace requests {

Live *Live::requestByStr(const QString &str)
{
    return new Live(
        ServerAddress::urlForQuery(QStringLiteral("LiveDetails/Information?data="), str));
}

const ReplyRule &Live::rule()
{
    static const ReplyRule rule {
        {1801}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Logged};
    return rule;
}

void Live::processResponse()
{
    judgeResponse(rule());
}

void Live::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
