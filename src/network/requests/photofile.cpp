/*
 * Builds a POST to the upload test base instead of the usual server address, then judges replies
 * by one rule.
 */
#include "photofile.h"

#include "network/ServerAddress.h"

namespace requests {

photofile *photofile::request()
{
    // The path is appended without a separator, so the base must already end in a slash.
    return new photofile(QUrl::fromEncoded(
        (ServerAddress::uploadTestBase() + QStringLiteral("index.php/Test/index")).toUtf8(),
        QUrl::TolerantMode));
}

const ReplyRule &photofile::rule()
{
    static const ReplyRule rule {{5005, 5003},
                                 ReplyRule::Payload::Info,
                                 ReplyRule::Payload::Message,
                                 ReplyRule::Family::Plain};
    return rule;
}

void photofile::processResponse()
{
    judgeResponse(rule());
}

void photofile::processWrong()
{
    judgeWrong(rule());
}

} // namespace requests
