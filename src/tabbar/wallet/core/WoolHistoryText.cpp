#include "WoolHistoryText.h"

#include "common/QDVText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace WoolHistoryText {

namespace {
QString rowText(const QVariantMap &row, const char *key)
{
    return QDV::textValue(row.value(QLatin1String(key)));
}
} // namespace

Row income(const QVariantMap &row)
{
    const bool spending = QDV::isText1(row.value(QStringLiteral("type")));
    return {rowText(row, "title"), rowText(row, "time_start"),
            (spending ? QStringLiteral("-¥") : QStringLiteral("+¥")) + rowText(row, "rmb")};
}

Row withdrawal(const QVariantMap &row)
{
    return {rowText(row, "title"), rowText(row, "time"),
            QStringLiteral("+¥") + rowText(row, "rmb")};
}

double numberValue(const QVariant &value)
{
    const int type = value.typeId();
    double number = 0;
    if (type == QMetaType::QString) {
        // Only a plain decimal prefix: no "inf", "nan" or hexadecimal, which C's strtod
        // would take.
        static const QRegularExpression decimal(
            QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
        const QRegularExpressionMatch match = decimal.match(value.toString());
        if (!match.hasMatch())
            return 0;
        number = match.captured(0).trimmed().toDouble();
    } else if (QDV::isIntegerType(type) || type == QMetaType::Float || type == QMetaType::Double) {
        number = value.toDouble();
    } else {
        return 0;
    }
    return std::isfinite(number) ? number : 0;
}

QString total(const QVariant &reply)
{
    const double withdrawn = numberValue(reply.toMap().value(QStringLiteral("his_rmb")));
    // The C library's own formatting: QString::asprintf rounds a tie such as 12.25 away from
    // zero, where C rounds the binary value to even.
    const int length = std::snprintf(nullptr, 0, "%.1f", withdrawn);
    QByteArray text(qMax(length, 0) + 1, '\0');
    std::snprintf(text.data(), size_t(text.size()), "%.1f", withdrawn);
    text.chop(1);
    return QString::fromLatin1(text);
}

QString totalCaption(const QString &total)
{
    return QStringLiteral("总提现：%1元").arg(total);
}

} // namespace WoolHistoryText
