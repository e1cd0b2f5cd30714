/*
 * Posts a withdrawal code for checking; both reply handlers hand the base class the same
 * Quiet-family rule, whose only listed code is 3902.
 */
#include "TXphone.h"

#include "network/ServerAddress.h"

namespace requests {

TXphone *TXphone::request()
{
    return new TXphone(ServerAddress::urlFor(QStringLiteral("WoolVerification/Telphone")));
}

const ReplyRule &TXphone::rule()
{
    static const ReplyRule rule {
        {3902}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void TXphone::processResponse()
{
    judgeResponse(rule());
}

void TXphone::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
