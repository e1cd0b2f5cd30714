/*
 * Sends a GET to nearly the same path as Live, with a slash before the query, but judges replies
 * by code 1101 and the WholeReply family.
 */
#include "V5play.h"

#include "network/ServerAddress.h"

namespace requests {

V5play *V5play::requestByStr(const QString &str)
{
    return new V5play(
        ServerAddress::urlForQuery(QStringLiteral("LiveDetails/Information/?data="), str));
}

const ReplyRule &V5play::rule()
{
    static const ReplyRule rule {
        {1101}, ReplyRule::Payload::Info, ReplyRule::Payload::Whole, ReplyRule::Family::WholeReply};
    return rule;
}

void V5play::processResponse()
{
    judgeResponse(rule());
}

void V5play::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
