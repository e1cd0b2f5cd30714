#pragma once

#include "common/StoredModel.h"

#include <QVariantList>
#include <optional>

// The last banner list of the home tab, kept for when the server cannot be reached. The
// table holds at most one row.
class LunboModel : public StoredModel<LunboModel>
{
public:
    LunboModel() = default;
    explicit LunboModel(const QVariantList &array);

    QVariantList getArr() const { return luboArr; }

    // Makes `array` the one stored row, in one transaction.
    static bool saveList(const QVariantList &array);
    // The stored list, or nothing when no usable row is stored.
    static std::optional<QVariantList> storedList();

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QVariantList luboArr;
};
