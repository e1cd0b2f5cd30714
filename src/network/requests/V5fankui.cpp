/*
 * Posts a feedback message; both reply handlers share one Plain-family rule, which lists 1901 and
 * selects the Whole payload before Message.
 */
#include "V5fankui.h"

#include "network/ServerAddress.h"

namespace requests {

V5fankui *V5fankui::request()
{
    return new V5fankui(ServerAddress::urlFor(QStringLiteral("FeedBack/Information")));
}

const ReplyRule &V5fankui::rule()
{
    static const ReplyRule rule {
        {1901}, ReplyRule::Payload::Whole, ReplyRule::Payload::Message, ReplyRule::Family::Plain};
    return rule;
}

void V5fankui::processResponse()
{
    judgeResponse(rule());
}

void V5fankui::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
