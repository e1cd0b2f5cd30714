/*
 * Posts to the ForgetPassword path and judges replies by one rule listing 6004, with the Info
 * payload first and the Plain family.
 */
#include "Wang1.h"

#include "network/ServerAddress.h"

namespace requests {

Wang1 *Wang1::request()
{
    return new Wang1(ServerAddress::urlFor(QStringLiteral("ForgetPassword/Forget")));
}

const ReplyRule &Wang1::rule()
{
    static const ReplyRule rule {
        {6004}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void Wang1::processResponse()
{
    judgeResponse(rule());
}

void Wang1::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
