/*
 * Builds the POST that deletes comments. Both handlers fetch the same static rule, which lists
 * 2501 and pairs the Whole payload with Message.
 */
#include "deleteRe.h"

#include "network/ServerAddress.h"

namespace requests {

deleteRe *deleteRe::request()
{
    return new deleteRe(ServerAddress::urlFor(QStringLiteral("PersonalComments/Delete")));
}

const ReplyRule &deleteRe::rule()
{
    static const ReplyRule rule {
        {2501}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void deleteRe::processResponse()
{
    judgeResponse(rule());
}

void deleteRe::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
