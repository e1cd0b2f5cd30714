/*
 * Builds the POST that likes an answer. Both handlers pass one static rule, listing 4605, to the
 * inherited judging, so they stay in step.
 */
#include "postZan.h"

#include "network/ServerAddress.h"

namespace requests {

postZan *postZan::request()
{
    return new postZan(ServerAddress::urlFor(QStringLiteral("QuestionClickLike/Information")));
}

const ReplyRule &postZan::rule()
{
    static const ReplyRule rule {
        {4605}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void postZan::processResponse()
{
    judgeResponse(rule());
}

void postZan::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
