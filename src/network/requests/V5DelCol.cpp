/*
 * Posts the removal of a collected video through the PersonalCollection path, unlike V5NoCollect,
 * which uses Collection; its own rule lists code 1602.
 */
#include "V5DelCol.h"

#include "network/ServerAddress.h"

namespace requests {

V5DelCol *V5DelCol::request()
{
    return new V5DelCol(ServerAddress::urlFor(QStringLiteral("PersonalCollection/Delete")));
}

const ReplyRule &V5DelCol::rule()
{
    static const ReplyRule rule {
        {1602}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void V5DelCol::processResponse()
{
    judgeResponse(rule());
}

void V5DelCol::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
