/*
 * Posts a withdrawal and leaves the judgement of its reply to the base class, under a Quiet-family
 * rule with 4303 as its only code.
 */
#include "TXMoney.h"

#include "network/ServerAddress.h"

namespace requests {

TXMoney *TXMoney::request()
{
    return new TXMoney(ServerAddress::urlFor(QStringLiteral("WoolWidth/Information")));
}

const ReplyRule &TXMoney::rule()
{
    static const ReplyRule rule {
        {4303}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void TXMoney::processResponse()
{
    judgeResponse(rule());
}

void TXMoney::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
