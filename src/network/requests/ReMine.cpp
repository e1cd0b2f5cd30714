/*
 * Issues a GET under the PersonalComments path with the caller's query text, and judges the reply
 * by one shared rule.
 */
#include "ReMine.h"

#include "network/ServerAddress.h"

namespace requests {

ReMine *ReMine::requestByStr(const QString &str)
{
    return new ReMine(
        ServerAddress::urlForQuery(QStringLiteral("PersonalComments/ReturnMyself?data="), str));
}

const ReplyRule &ReMine::rule()
{
    // Both 2403 and 2404 are listed, and the Logged family is chosen.
    static const ReplyRule rule {{2403, 2404},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Logged};
    return rule;
}

void ReMine::processResponse()
{
    judgeResponse(rule());
}

void ReMine::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
