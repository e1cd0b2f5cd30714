/*
 * Builds the enrolment POST to the "Up" path. Both handlers judge by one rule, which lists 1106
 * and pairs Whole with Message.
 */
#include "postBao.h"

#include "network/ServerAddress.h"

namespace requests {

postBao *postBao::request()
{
    return new postBao(ServerAddress::urlFor(QStringLiteral("Enroll/Up")));
}

const ReplyRule &postBao::rule()
{
    static const ReplyRule rule {
        {1106}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void postBao::processResponse()
{
    judgeResponse(rule());
}

void postBao::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
