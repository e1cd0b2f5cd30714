/*
 * Converts between typed values and the text kept in a row's columns. The from… functions write,
 * the to… functions read and fall back instead of reporting an error.
 */
#include "ModelColumns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ModelColumns {

QString textOrEmpty(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QString text(const QVariantMap &row, const QString &column)
{
    // A missing column yields an invalid variant, whose text is null; textOrEmpty() turns that
    // into the empty text.
    return textOrEmpty(row.value(column).toString());
}

QString fromList(const QVariantList &list)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact));
}

QString fromMap(const QVariantMap &map)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QVariantList toList(const QVariantMap &row, const QString &column, const QVariantList &fallback)
{
    // Missing or broken text parses to a null document, which is no array, so it takes the
    // fallback too.
    const QJsonDocument doc = QJsonDocument::fromJson(row.value(column).toString().toUtf8());
    return doc.isArray() ? doc.array().toVariantList() : fallback;
}

QVariantMap toMap(const QVariantMap &row, const QString &column, const QVariantMap &fallback)
{
    const QJsonDocument doc = QJsonDocument::fromJson(row.value(column).toString().toUtf8());
    return doc.isObject() ? doc.object().toVariantMap() : fallback;
}

QString fromInt(qint64 value)
{
    return QString::number(value);
}

qint64 toInt(const QVariantMap &row, const QString &column, qint64 fallback, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 value = row.value(column).toString().trimmed().toLongLong(&ok);
    // Out-of-range numbers are not clamped: with a range of 0 to 10, " 7 " gives 7, but "11" and
    // "7x" give the fallback.
    return ok && value >= min && value <= max ? value : fallback;
}

QString fromFlag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool toFlag(const QVariantMap &row, const QString &column, bool fallback)
{
    const QString value = row.value(column).toString();
    // The match is exact, so "true" or " 1" gives the fallback.
    if (value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("0"))
        return false;
    return fallback;
}

} // namespace ModelColumns
