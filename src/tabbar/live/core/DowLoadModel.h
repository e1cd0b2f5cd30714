#pragma once

#include "common/StoredModel.h"

// A finished download of the queued download manager, as a row of the table "dowLoad".
class DowLoadModel : public StoredModel<DowLoadModel>
{
public:
    QString programId = QStringLiteral("");

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);
};
