#pragma once

#include "StoredModel.h"

#include <QVariantList>

// The cached first page of the home feed: its video dictionaries in display order.
class IndexModel : public StoredModel<IndexModel>
{
public:
    IndexModel() = default;
    explicit IndexModel(const QVariantList &array);

    QVariantList getArr() const { return questionArr; }

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QVariantList questionArr;
};
