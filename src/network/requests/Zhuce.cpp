/*
 * Creates the registration POST and judges its replies. The rule is a function-local static, built
 * on first use and then shared by later requests of this type.
 */
#include "Zhuce.h"

#include "network/ServerAddress.h"

namespace requests {

Zhuce *Zhuce::request()
{
    return new Zhuce(ServerAddress::urlFor(QStringLiteral("MobileRegister/Register")));
}

const ReplyRule &Zhuce::rule()
{
    static const ReplyRule rule {
        {4004}, ReplyRule::Payload::Info, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void Zhuce::processResponse()
{
    judgeResponse(rule());
}

void Zhuce::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
