#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// How the stored models of the tab-bar set keep what is not text: every column is TEXT, so
// whole numbers and flags are written as their decimal text and lists and dictionaries as
// compact JSON. Reading back is forgiving: a missing, corrupt or wrongly shaped value gives
// the model's default, never a half-read value.
namespace ModelColumns {

// The empty text for a null text, so a dictionary never carries a null.
QString textOrEmpty(const QString &text);
// A column's text; a missing or NULL column is the empty text.
QString text(const QVariantMap &row, const QString &column);

QString fromList(const QVariantList &list);
QString fromMap(const QVariantMap &map);
// The JSON text of a column read as a list or a dictionary; anything else gives `fallback`.
QVariantList toList(const QVariantMap &row, const QString &column,
                    const QVariantList &fallback = {});
QVariantMap toMap(const QVariantMap &row, const QString &column, const QVariantMap &fallback = {});

QString fromInt(qint64 value);
// The column as a whole number in [min, max]; text that is not one gives `fallback`.
qint64 toInt(const QVariantMap &row, const QString &column, qint64 fallback, qint64 min,
             qint64 max);

QString fromFlag(bool value);
// "1" is YES, "0" is NO; anything else gives `fallback`.
bool toFlag(const QVariantMap &row, const QString &column, bool fallback);

} // namespace ModelColumns
