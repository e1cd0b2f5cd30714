/*
 * Turns query text into a Base64 GET address and applies one rule to replies and transport
 * failures.
 */
#include "ActiveX.h"

#include "network/ServerAddress.h"

namespace requests {

ActiveX *ActiveX::requestByStr(const QString &str)
{
    return new ActiveX(
        ServerAddress::urlForQuery(QStringLiteral("PersonalActivity/Information?data="), str));
}

const ReplyRule &ActiveX::rule()
{
    // Either code succeeds, as a number or as text such as "4804". A reply without `code` reads as
    // 0 and delivers `message` with false.
    static const ReplyRule rule {{4803, 4804},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Logged};
    return rule;
}

void ActiveX::processResponse()
{
    judgeResponse(rule());
}

void ActiveX::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
