#pragma once

#include "common/StoredModel.h"

#include <QVariantMap>

// The home data of the live shows as one dictionary.
class tavijinxingshiModel : public StoredModel<tavijinxingshiModel>
{
public:
    tavijinxingshiModel() = default;
    // Takes a dictionary, whatever the name says.
    explicit tavijinxingshiModel(const QVariantMap &dictionary);

    QVariantMap getDic() const { return shouyeDic; }

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QVariantMap shouyeDic;
};
