/*
 * Builds the question POST and judges its reply in the Logged family. It shares its path with
 * postQuestion, so the type chosen decides how a reply is read.
 */
#include "question.h"

#include "network/ServerAddress.h"

namespace requests {

question *question::request()
{
    return new question(ServerAddress::urlFor(QStringLiteral("PutQuestion/Information")));
}

const ReplyRule &question::rule()
{
    static const ReplyRule rule {
        {1407}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Logged};
    return rule;
}

void question::processResponse()
{
    judgeResponse(rule());
}

void question::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
