/*
 * Creates the POST to the code-sending path for password recovery. Both handlers judge by a single
 * rule, which lists 4002 and pairs Info with Message.
 */
#include "YanCodeMa.h"

#include "network/ServerAddress.h"

namespace requests {

YanCodeMa *YanCodeMa::request()
{
    return new YanCodeMa(ServerAddress::urlFor(QStringLiteral("Code/FindBack")));
}

const ReplyRule &YanCodeMa::rule()
{
    static const ReplyRule rule {
        {4002}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void YanCodeMa::processResponse()
{
    judgeResponse(rule());
}

void YanCodeMa::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
