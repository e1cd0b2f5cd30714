/*
 * Turns an order into the text that gets signed, and scans its values for characters that would
 * break that text. Both walks use one table pairing each key with its member, so a row added there
 * is written and checked alike. The check has to come before signing, since the writer escapes
 * nothing.
 */
#include "Order.h"

namespace {

struct Field
{
    const char *key;
    Order::Text Order::*text;
};

// The order of the rows is the order of the pairs in the signed text. With partner "1", seller
// unset and tradeNO "7" the text is partner="1"&out_trade_no="7".
const Field fields[] = {
    {"partner", &Order::partner},          {"seller_id", &Order::seller},
    {"out_trade_no", &Order::tradeNO},     {"subject", &Order::productName},
    {"body", &Order::productDescription},  {"total_fee", &Order::amount},
    {"notify_url", &Order::notifyURL},     {"service", &Order::service},
    {"payment_type", &Order::paymentType}, {"_input_charset", &Order::inputCharset},
    {"it_b_pay", &Order::itBPay},          {"show_url", &Order::showUrl},
    {"sign_date", &Order::rsaDate},        {"app_id", &Order::appID},
};

} // namespace

QString Order::description() const
{
    QString text;
    bool first = true;
    for (const Field &f : fields) {
        const Text &value = this->*(f.text);
        if (!value)
            continue;
        // Only the partner pair goes without "&": the pairs after an unset partner keep it.
        if (!first || f.text != &Order::partner)
            text += QLatin1Char('&');
        text += QLatin1String(f.key) + QStringLiteral("=\"") + *value + QLatin1Char('"');
        first = false;
    }
    if (m_extraParams) {
        for (const auto &pair : *m_extraParams)
            text += QLatin1Char('&') + pair.first + QStringLiteral("=\"") + pair.second
                + QLatin1Char('"');
    }
    return text;
}

bool Order::isUnsafeValue(const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || c == QChar(0))
            return true;
    }
    return false;
}

// Extra pairs are checked on both sides, because description() writes their keys unescaped as
// well.
bool Order::holdsUnsafeValue() const
{
    for (const Field &f : fields) {
        const Text &value = this->*(f.text);
        if (value && isUnsafeValue(*value))
            return true;
    }
    if (m_extraParams) {
        for (const auto &pair : *m_extraParams) {
            if (isUnsafeValue(pair.first) || isUnsafeValue(pair.second))
                return true;
        }
    }
    return false;
}
