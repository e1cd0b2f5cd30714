/*
 * Builds a GET for one page of reservations from the caller's query string. One Logged rule serves
 * both handlers; it lists 2803 and 2804 and pairs Info with Message.
 */
#include "yuyue.h"

#include "network/ServerAddress.h"

namespace requests {

yuyue *yuyue::requestByStr(const QString &str)
{
    return new yuyue(
        ServerAddress::urlForQuery(QStringLiteral("PersonalAppointment/Information?data="), str));
}

const ReplyRule &yuyue::rule()
{
    static const ReplyRule rule {{2803, 2804},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Logged};
    return rule;
}

void yuyue::processResponse()
{
    judgeResponse(rule());
}

void yuyue::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
