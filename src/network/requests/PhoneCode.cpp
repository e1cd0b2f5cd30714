/*
 * Posts for a withdrawal code at its own address, while its rule has the same values as ForCode's:
 * code 7002, Quiet family.
 */
#include "PhoneCode.h"

#include "network/ServerAddress.h"

namespace requests {

PhoneCode *PhoneCode::request()
{
    return new PhoneCode(ServerAddress::urlFor(QStringLiteral("Code/WidthCode")));
}

const ReplyRule &PhoneCode::rule()
{
    static const ReplyRule rule {
        {7002}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Quiet};
    return rule;
}

void PhoneCode::processResponse()
{
    judgeResponse(rule());
}

void PhoneCode::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
