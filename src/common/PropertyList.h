#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

// Property lists in the phone platform's XML form: dictionaries, arrays, strings, integers,
// data (Base64), reals and truth values. The download managers keep their size list, records
// and finished list in it. Reading never fails loudly: a missing, truncated or corrupt file
// reads as an invalid QVariant, which reads as an empty dictionary or array.
namespace PropertyList {

// A dictionary written with its keys in the order given (a QVariantMap would sort them).
struct Dict
{
    QList<QPair<QString, QVariant>> entries;
    void insert(const QString &key, const QVariant &value) { entries.append({key, value}); }
};

// The root value; dictionaries read as QVariantMap, arrays as QVariantList, integers as
// qint64, data as QByteArray. Invalid when the text is not a whole, well-formed list.
QVariant fromXml(const QByteArray &xml);
QVariant read(const QString &path);

// The XML text of `root`, whose values are texts, whole numbers, byte arrays, reals, truth
// values, QVariantMap, Dict or QVariantList; empty when a value has none of these types.
QByteArray toXml(const QVariant &root);
// Writes atomically (a temporary file that then takes the list's place); false on failure.
bool write(const QString &path, const QVariant &root);

} // namespace PropertyList

Q_DECLARE_METATYPE(PropertyList::Dict)
