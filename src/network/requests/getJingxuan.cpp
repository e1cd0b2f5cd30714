/*
 * Builds a GET for a page of picks from a query string and judges its reply. Its rule names Whole
 * as the second payload and uses the WholeReply family, so its receivers cannot be treated like
 * those of a Message rule.
 */
#include "getJingxuan.h"

#include "network/ServerAddress.h"

namespace requests {

getJingxuan *getJingxuan::requestByStr(const QString &str)
{
    return new getJingxuan(
        ServerAddress::urlForQuery(QStringLiteral("Choice/Information/?data="), str));
}

const ReplyRule &getJingxuan::rule()
{
    static const ReplyRule rule {{1701, 1703},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Whole,
                                 ReplyRule::Family::WholeReply};
    return rule;
}

void getJingxuan::processResponse()
{
    judgeResponse(rule());
}

void getJingxuan::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
