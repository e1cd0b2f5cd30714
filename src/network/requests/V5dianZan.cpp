/*
 * Posts a like to the QuestionClickLike path and judges the reply, in both handlers, by one
 * Plain-family rule that lists the code 1805.
 */
#include "V5dianZan.h"

#include "network/ServerAddress.h"

namespace requests {

V5dianZan *V5dianZan::request()
{
    return new V5dianZan(ServerAddress::urlFor(QStringLiteral("QuestionClickLike/Information")));
}

const ReplyRule &V5dianZan::rule()
{
    static const ReplyRule rule {
        {1805}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void V5dianZan::processResponse()
{
    judgeResponse(rule());
}

void V5dianZan::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
