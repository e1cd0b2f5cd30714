/*
 * Creates the POST for the forgotten-password identity check and judges its reply, in both
 * handlers, by a single Quiet-family rule that lists code 4204.
 */
#include "ForgetCode.h"

#include "network/ServerAddress.h"

namespace requests {

ForgetCode *ForgetCode::request()
{
    return new ForgetCode(ServerAddress::urlFor(QStringLiteral("WoolVerification/ForgetPassword")));
}

const ReplyRule &ForgetCode::rule()
{
    static const ReplyRule rule {
        {4204}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void ForgetCode::processResponse()
{
    judgeResponse(rule());
}

void ForgetCode::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
