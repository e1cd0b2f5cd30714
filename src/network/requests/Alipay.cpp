/*
 * Builds a heap-allocated POST for the payment order address and has both reply handlers judge
 * against one shared static rule that lists code 3101.
 */
#include "Alipay.h"

#include "network/ServerAddress.h"

namespace requests {

Alipay *Alipay::request()
{
    return new Alipay(ServerAddress::urlFor(QStringLiteral("ZhiFuBao/CreateOrderid")));
}

const ReplyRule &Alipay::rule()
{
    static const ReplyRule rule {
        {3101}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void Alipay::processResponse()
{
    judgeResponse(rule());
}

void Alipay::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
