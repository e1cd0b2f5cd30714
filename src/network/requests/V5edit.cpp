/*
 * Posts a profile edit and judges the reply by a shared rule.
 */
#include "V5edit.h"

#include "network/ServerAddress.h"

namespace requests {

V5edit *V5edit::request()
{
    return new V5edit(
        ServerAddress::urlFor(QStringLiteral("PersonalInformationModification/Edit")));
}

const ReplyRule &V5edit::rule()
{
    // The code list is empty, so no reply code is named here for the base class.
    static const ReplyRule rule {
        {}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void V5edit::processResponse()
{
    judgeResponse(rule());
}

void V5edit::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
