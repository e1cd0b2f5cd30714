/*
 * Builds a GET from a full address rather than a server path, and judges replies by a rule with an
 * empty code list.
 */
#include "Z2loc.h"

#include "network/ServerAddress.h"

namespace requests {

Z2loc *Z2loc::requestByStr(const QString &str)
{
    // Tolerant parsing lets Qt repair common mistakes in the address.
    return new Z2loc(QUrl::fromEncoded(str.toUtf8(), QUrl::TolerantMode));
}

const ReplyRule &Z2loc::rule()
{
    static const ReplyRule rule {
        {}, ReplyRule::Payload::Result, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void Z2loc::processResponse()
{
    judgeResponse(rule());
}

void Z2loc::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
