/*
 * Builds a POST to the order-creating path and ties both reply handlers to one static rule, so
 * changing its 3201 or its payloads affects both.
 */
#include "Weixin.h"

#include "network/ServerAddress.h"

namespace requests {

Weixin *Weixin::request()
{
    return new Weixin(ServerAddress::urlFor(QStringLiteral("WeiXin/CreateOrderid")));
}

const ReplyRule &Weixin::rule()
{
    static const ReplyRule rule {
        {3201}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void Weixin::processResponse()
{
    judgeResponse(rule());
}

void Weixin::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
