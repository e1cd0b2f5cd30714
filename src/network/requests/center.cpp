/*
 * Creates the POST for a profile. Its rule lists 7001 and selects the Info payload, and both
 * handlers read it through rule() so they cannot disagree.
 */
#include "center.h"

#include "network/ServerAddress.h"

namespace requests {

center *center::request()
{
    return new center(ServerAddress::urlFor(QStringLiteral("PersonalInformation/Information")));
}

const ReplyRule &center::rule()
{
    static const ReplyRule rule {
        {7001}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void center::processResponse()
{
    judgeResponse(rule());
}

void center::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
