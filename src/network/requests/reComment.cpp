/*
 * Builds a GET for one page of sent comments, placing the caller's string after the query prefix.
 * Replies are judged by one Logged rule that lists both 2303 and 2304 and selects Info.
 */
#include "reComment.h"

#include "network/ServerAddress.h"

namespace requests {

reComment *reComment::requestByStr(const QString &str)
{
    return new reComment(
        ServerAddress::urlForQuery(QStringLiteral("PersonalComments/Myself?data="), str));
}

const ReplyRule &reComment::rule()
{
    static const ReplyRule rule {{2303, 2304},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Logged};
    return rule;
}

void reComment::processResponse()
{
    judgeResponse(rule());
}

void reComment::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
