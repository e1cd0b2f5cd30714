/*
 * Posts the request to send a registration code; its Plain-family rule lists 3002 and selects the
 * Whole payload first, where many sibling requests select Info.
 */
#include "PostCodeMa.h"

#include "network/ServerAddress.h"

namespace requests {

PostCodeMa *PostCodeMa::request()
{
    return new PostCodeMa(ServerAddress::urlFor(QStringLiteral("Code/SendOut")));
}

const ReplyRule &PostCodeMa::rule()
{
    static const ReplyRule rule {
        {3002}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void PostCodeMa::processResponse()
{
    judgeResponse(rule());
}

void PostCodeMa::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
