/*
 * Builds the POST that removes collected programmes. The rule lists 2202 and selects the Whole
 * payload rather than Info, so receivers must expect the whole reply.
 */
#include "deleteCollect.h"

#include "network/ServerAddress.h"

namespace requests {

deleteCollect *deleteCollect::request()
{
    return new deleteCollect(ServerAddress::urlFor(QStringLiteral("PersonalCollection/Delete")));
}

const ReplyRule &deleteCollect::rule()
{
    static const ReplyRule rule {
        {2202}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void deleteCollect::processResponse()
{
    judgeResponse(rule());
}

void deleteCollect::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
