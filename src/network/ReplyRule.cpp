#include "ReplyRule.h"

#include "common/QDV.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

qint64 leadingInteger(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == '+' || text.at(i) == '-')) {
        negative = text.at(i) == '-';
        ++i;
    }
    qint64 value = 0;
    bool any = false;
    for (; i < n && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
        any = true;
        const int digit = text.at(i).unicode() - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    if (!any)
        return 0;
    return negative ? -value : value;
}

} // namespace

qint64 ReplyRule::codeOf(const QVariant &parsed)
{
    if (parsed.typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariant code = parsed.toMap().value(QStringLiteral("code"));
    switch (code.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return code.toLongLong();
    case QMetaType::Double: {
        const double d = std::trunc(code.toDouble());
        if (!std::isfinite(d))
            return 0;
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    case QMetaType::QString:
        return leadingInteger(code.toString());
    default:
        return 0;
    }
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
