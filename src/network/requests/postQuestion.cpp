/*
 * Builds a POST to the same path as the question type but judges the reply differently: 1111 with
 * the Whole payload, against 1407 with Info there.
 */
#include "postQuestion.h"

#include "network/ServerAddress.h"

namespace requests {

postQuestion *postQuestion::request()
{
    return new postQuestion(ServerAddress::urlFor(QStringLiteral("PutQuestion/Information")));
}

const ReplyRule &postQuestion::rule()
{
    static const ReplyRule rule {
        {1111}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void postQuestion::processResponse()
{
    judgeResponse(rule());
}

void postQuestion::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
