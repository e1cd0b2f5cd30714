#include "WoolBalanceReply.h"

#include "common/QDVText.h"

#include <QVariantMap>

WoolBalanceReply WoolBalanceReply::read(const QVariant &reply)
{
    const QVariantMap whole = reply.toMap();
    const QVariantMap info = whole.value(QStringLiteral("info")).toMap();
    WoolBalanceReply out;
    out.wool = QDV::textValue(info.value(QStringLiteral("wool")));
    out.ketixian = QDV::textValue(whole.value(QStringLiteral("is_wool"))) + QStringLiteral("元");
    // The number 1 or a null is no host: only the text the server writes for one.
    out.isV = QDV::isText1(info.value(QStringLiteral("is_v")));
    return out;
}
