/*
 * Creates the POST that applies for host status. The rule lists 4504 and selects the Whole
 * payload, with Message as the second one, in the Plain family.
 */
#include "postVuser.h"

#include "network/ServerAddress.h"

namespace requests {

postVuser *postVuser::request()
{
    return new postVuser(ServerAddress::urlFor(QStringLiteral("ApplyGuest/Information")));
}

const ReplyRule &postVuser::rule()
{
    static const ReplyRule rule {
        {4504}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void postVuser::processResponse()
{
    judgeResponse(rule());
}

void postVuser::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
