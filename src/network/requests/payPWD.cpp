/*
 * Creates the POST for the withdrawal password. Its rule lists 3702 and uses the Quiet family,
 * with Info and Message as the two payloads.
 */
#include "payPWD.h"

#include "network/ServerAddress.h"

namespace requests {

payPWD *payPWD::request()
{
    return new payPWD(ServerAddress::urlFor(QStringLiteral("WoolPassword/Information")));
}

const ReplyRule &payPWD::rule()
{
    static const ReplyRule rule {
        {3702}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void payPWD::processResponse()
{
    judgeResponse(rule());
}

void payPWD::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
