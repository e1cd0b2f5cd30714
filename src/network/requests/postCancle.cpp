/*
 * Builds the POST to the "Down" path that undoes an enrolment. Its rule lists 1111, not the 1106
 * that postBao uses for enrolling.
 */
#include "postCancle.h"

#include "network/ServerAddress.h"

namespace requests {

postCancle *postCancle::request()
{
    return new postCancle(ServerAddress::urlFor(QStringLiteral("Enroll/Down")));
}

const ReplyRule &postCancle::rule()
{
    static const ReplyRule rule {
        {1111}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void postCancle::processResponse()
{
    judgeResponse(rule());
}

void postCancle::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
