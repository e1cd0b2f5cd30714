/*
 * Posts to the "Down" end of the Collection path, reversing V5Collect; the two rules differ only
 * in the code, which is 1406 here.
 */
#include "V5NoCollect.h"

#include "network/ServerAddress.h"

namespace requests {

V5NoCollect *V5NoCollect::request()
{
    return new V5NoCollect(ServerAddress::urlFor(QStringLiteral("Collection/Down")));
}

const ReplyRule &V5NoCollect::rule()
{
    static const ReplyRule rule {
        {1406}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void V5NoCollect::processResponse()
{
    judgeResponse(rule());
}

void V5NoCollect::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
