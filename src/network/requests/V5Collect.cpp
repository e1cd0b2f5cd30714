/*
 * Posts to the "Up" end of the Collection path, the counterpart of V5NoCollect's "Down"; its
 * Plain-family rule lists code 1306.
 */
#include "V5Collect.h"

#include "network/ServerAddress.h"

namespace requests {

V5Collect *V5Collect::request()
{
    return new V5Collect(ServerAddress::urlFor(QStringLiteral("Collection/Up")));
}

const ReplyRule &V5Collect::rule()
{
    static const ReplyRule rule {
        {1306}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void V5Collect::processResponse()
{
    judgeResponse(rule());
}

void V5Collect::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
