/*
 * Sends a GET for a page of comments, with the caller's query text after "?data=".
 */
#include "V5ping.h"

#include "network/ServerAddress.h"

namespace requests {

V5ping *V5ping::requestByStr(const QString &str)
{
    return new V5ping(
        ServerAddress::urlForQuery(QStringLiteral("QuestionList/Information/?data="), str));
}

const ReplyRule &V5ping::rule()
{
    // Both payloads are Whole, unlike V5Index and V5play, which use Info first; 1202 and 1203 are
    // listed.
    static const ReplyRule rule {{1202, 1203},
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Family::WholeReply};
    return rule;
}

void V5ping::processResponse()
{
    judgeResponse(rule());
}

void V5ping::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
