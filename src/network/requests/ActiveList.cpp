/*
 * Builds a GET request from plain query text and judges both replies and transport failures by one
 * shared rule.
 */
#include "ActiveList.h"

#include "network/ServerAddress.h"

namespace requests {

ActiveList *ActiveList::requestByStr(const QString &str)
{
    return new ActiveList(
        ServerAddress::urlForQuery(QStringLiteral("Activity/Information?data="), str));
}

const ReplyRule &ActiveList::rule()
{
    // Code 4702 delivers `info` with true; 4701 would deliver `message` with false and be logged.
    static const ReplyRule rule {
        {4702}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Logged};
    return rule;
}

void ActiveList::processResponse()
{
    judgeResponse(rule());
}

void ActiveList::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
