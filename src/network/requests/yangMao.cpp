/*
 * Creates the POST for the wool balance. Its rule lists 3302 and selects the Whole payload, so
 * receivers get more than an Info part.
 */
#include "yangMao.h"

#include "network/ServerAddress.h"

namespace requests {

yangMao *yangMao::request()
{
    return new yangMao(ServerAddress::urlFor(QStringLiteral("PersonalWool/Information")));
}

const ReplyRule &yangMao::rule()
{
    static const ReplyRule rule {
        {3302}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void yangMao::processResponse()
{
    judgeResponse(rule());
}

void yangMao::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
