/*
 * Builds the course-details GET by joining the caller's string to a query prefix. Replies are
 * judged by one Logged rule that lists 9001.
 */
#include "getPre.h"

#include "network/ServerAddress.h"

namespace requests {

getPre *getPre::requestByStr(const QString &str)
{
    return new getPre(
        ServerAddress::urlForQuery(QStringLiteral("CourseDetails/Information?data="), str));
}

const ReplyRule &getPre::rule()
{
    static const ReplyRule rule {
        {9001}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Logged};
    return rule;
}

void getPre::processResponse()
{
    judgeResponse(rule());
}

void getPre::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
