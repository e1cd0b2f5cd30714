/*
 * Builds the profile-edit POST and passes the same rule to the inherited judging from both
 * handlers. The rule lists two codes, 2603 and 2606, and pairs the Info payload with Message.
 */
#include "Xfile.h"

#include "network/ServerAddress.h"

namespace requests {

Xfile *Xfile::request()
{
    return new Xfile(ServerAddress::urlFor(QStringLiteral("PersonalInformationModification/Edit")));
}

const ReplyRule &Xfile::rule()
{
    static const ReplyRule rule {{2603, 2606},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Plain};
    return rule;
}

void Xfile::processResponse()
{
    judgeResponse(rule());
}

void Xfile::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
