/*
 * Holds one row in memory as two public fields, which toRow() writes out as text and fromRow()
 * overwrites from a stored row.
 */
#pragma once

#include "common/StoredModel.h"

#include <QVariantList>

// The programme categories and the one chosen (-1: none).
class FenleiModel : public StoredModel<FenleiModel>
{
public:
    FenleiModel() = default;

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QVariantList programkindArray;
    qint32 programkindSelect = -1;
};
