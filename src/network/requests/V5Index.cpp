/*
 * Sends a GET for a home feed page, built from the caller's query text.
 */
#include "V5Index.h"

#include "network/ServerAddress.h"

namespace requests {

V5Index *V5Index::requestByStr(const QString &str)
{
    return new V5Index(
        ServerAddress::urlForQuery(QStringLiteral("HomePage/Information/?data="), str));
}

const ReplyRule &V5Index::rule()
{
    // Codes 9002 and 9003 are listed; Info comes first and Whole second, in the WholeReply family.
    static const ReplyRule rule {{9002, 9003},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Family::WholeReply};
    return rule;
}

void V5Index::processResponse()
{
    judgeResponse(rule());
}

void V5Index::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
