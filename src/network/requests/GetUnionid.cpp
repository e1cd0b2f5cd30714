#include "GetUnionid.h"

#include "network/ServerAddress.h"

namespace requests {

GetUnionid *GetUnionid::requestByStr(const QString &str)
{
    // The query goes to the chat platform as it is, neither encoded nor escaped.
    return new GetUnionid(QUrl::fromEncoded(
        (ServerAddress::chatApiBase() + QStringLiteral("sns/userinfo?") + str).toUtf8(),
        QUrl::TolerantMode));
}

const ReplyRule &GetUnionid::rule()
{
    static const ReplyRule rule {
        {}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void GetUnionid::processResponse()
{
    judgeResponse(rule());
}

void GetUnionid::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
