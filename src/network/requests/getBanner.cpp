#include "getBanner.h"

#include "network/ServerAddress.h"

namespace requests {

getBanner *getBanner::requestByStr(const QString &str)
{
    // The banners are the same for everyone; the argument is not used.
    Q_UNUSED(str);
    return new getBanner(ServerAddress::urlFor(QStringLiteral("Banner/Information")));
}

const ReplyRule &getBanner::rule()
{
    static const ReplyRule rule {
        {7001}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Logged};
    return rule;
}

void getBanner::processResponse()
{
    judgeResponse(rule());
}

void getBanner::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
