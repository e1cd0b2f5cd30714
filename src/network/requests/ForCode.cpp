/*
 * Creates the POST that asks for a forgotten-password code, then leaves reply judgement to the
 * base class under a Quiet rule listing 7002.
 */
#include "ForCode.h"

#include "network/ServerAddress.h"

namespace requests {

ForCode *ForCode::request()
{
    return new ForCode(ServerAddress::urlFor(QStringLiteral("Code/ForgetWidthCode")));
}

const ReplyRule &ForCode::rule()
{
    static const ReplyRule rule {
        {7002}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void ForCode::processResponse()
{
    judgeResponse(rule());
}

void ForCode::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
