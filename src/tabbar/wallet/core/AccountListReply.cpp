/*
 * Sorts the account-list result into the accounts and two flags, reading a success and a failure
 * by different rules.
 */
#include "AccountListReply.h"

#include "common/QDVText.h"

#include <QVariantMap>

namespace {
bool saysNone(const QVariant &value)
{
    return QDV::textValue(value) == QLatin1String("0");
}
} // namespace

QVariantList AccountListReply::accountsOf(const QVariant &reply)
{
    QVariantList accounts;
    const QVariant info = reply.toMap().value(QStringLiteral("info"));
    if (info.typeId() != QMetaType::QVariantList)
        return accounts;
    for (const QVariant &row : info.toList()) {
        if (row.typeId() == QMetaType::QVariantMap)
            accounts.append(row);
    }
    return accounts;
}

AccountListReply AccountListReply::read(const QVariant &result, bool success)
{
    AccountListReply out;
    if (success) {
        out.accounts = accountsOf(result);
        // A reply without this key does not read as "0", so isSecond becomes true.
        out.isSecond = !saysNone(result.toMap().value(QStringLiteral("is_zhifumima")));
        out.isSet = false;
        return out;
    }
    // On failure the flags are opposites: "0" sets isSet, any other text sets isSecond.
    out.isSet = saysNone(result);
    out.isSecond = !out.isSet;
    return out;
}
