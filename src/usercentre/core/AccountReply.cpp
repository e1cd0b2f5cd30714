/*
 * Reduces a loosely typed reply value to one id text: the stored type decides how it is read, then
 * text and numbers pass the same final checks.
 */
#include "AccountReply.h"

#include <QVariantMap>
#include <cmath>

namespace AccountReply {

QString userId(const QVariant &info)
{
    if (info.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant value = info.toMap().value(QStringLiteral("user_id"));
    QString text;
    switch (value.typeId()) {
    case QMetaType::QString:
        text = value.toString().trimmed();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        if (value.toLongLong() <= 0)
            return {};
        text = QString::number(value.toLongLong());
        break;
    case QMetaType::Double: {
        // JSON numbers arrive as doubles; only whole ones are ids.
        const double number = value.toDouble();
        // The limit 9e15 lies below 2^53, where doubles still hold whole numbers exactly; 42.0
        // becomes "42", 42.5 is refused.
        if (!std::isfinite(number) || number != std::floor(number) || number <= 0 || number > 9e15)
            return {};
        text = QString::number(qint64(number));
        break;
    }
    default:
        return {};
    }
    if (text.isEmpty() || text == QLatin1String("0"))
        return {};
    // Trimming removed outer blanks only, so "12 3" is still refused here.
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return {};
    }
    return text;
}

} // namespace AccountReply
