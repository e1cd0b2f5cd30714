#pragma once

#include "common/StoredModel.h"

#include <QString>

// Where the play of a programme address stopped.
class HistoryModel : public StoredModel<HistoryModel>
{
public:
    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString programUrl = QStringLiteral("");
    QString playTime = QStringLiteral("");
};
