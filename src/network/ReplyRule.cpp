#include "ReplyRule.h"

#include "common/QDV.h"

#include <algorithm>

qint64 ReplyRule::codeOf(const QVariant &parsed)
{
    if (parsed.typeId() != QMetaType::QVariantMap)
        return 0;
    return QDV::integerValue(parsed.toMap().value(QStringLiteral("code")));
}

QVariant ReplyRule::payloadOf(const QVariant &parsed, Payload payload)
{
    if (payload == Payload::Whole)
        return parsed;
    if (parsed.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = parsed.toMap();
    switch (payload) {
    case Payload::Info:
        return map.value(QStringLiteral("info"));
    case Payload::Result:
        return map.value(QStringLiteral("result"));
    case Payload::Message:
        return map.value(QStringLiteral("message"));
    case Payload::IsZhifumima:
        return map.value(QStringLiteral("is_zhifumima"));
    case Payload::Whole:
        break;
    }
    return {};
}

void ReplyRule::judgeResponse(const QString &text, const QDVCallBack &deliver) const
{
    // Only a reply that is not JSON can be an error page: a JSON reply may well carry "<div"
    // in a user's text, and taking it for a page would break that list for every viewer.
    const QVariant parsed = QDV::QDVJSONValue(text);
    if (!parsed.isValid() && QDV::isDiv(text)) {
        if (family == Family::Quiet) {
            deliver(divText(), false);
            return;
        }
        QDV::writefile(text);
        deliver(text, false);
        return;
    }
    if (codes.isEmpty()) {
        deliver(payloadOf(parsed, success), true);
        return;
    }
    const qint64 code = codeOf(parsed);
    if (std::any_of(codes.begin(), codes.end(), [code](int c) { return c == code; })) {
        deliver(payloadOf(parsed, success), true);
        return;
    }
    if (family == Family::Logged || family == Family::WholeReply)
        QDV::writefile(text);
    deliver(payloadOf(parsed, family == Family::WholeReply ? Payload::Whole : failure), false);
}

void ReplyRule::judgeWrong(const QDVCallBack &deliver) const
{
    // Every family reports a lost connection to its caller: a list screen that waits for a
    // reply that never comes would spin forever instead of showing what it has stored.
    if (family != Family::Quiet)
        QDV::writefile(timeoutText());
    deliver(timeoutText(), false);
}
