/*
 * Builds the GET for a page of questions, with the caller's string as the query data. Both
 * handlers use one Logged rule, whose list holds 1203 and 1204, so either code matches the same
 * entry.
 */
#include "getQuestion.h"

#include "network/ServerAddress.h"

namespace requests {

getQuestion *getQuestion::requestByStr(const QString &str)
{
    return new getQuestion(
        ServerAddress::urlForQuery(QStringLiteral("QuestionList/Information?data="), str));
}

const ReplyRule &getQuestion::rule()
{
    static const ReplyRule rule {{1203, 1204},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Logged};
    return rule;
}

void getQuestion::processResponse()
{
    judgeResponse(rule());
}

void getQuestion::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
