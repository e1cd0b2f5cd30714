/*
 * Keeps a whole dictionary in a single column: toRow packs it with ModelColumns::fromMap and
 * fromRow unpacks it with ModelColumns::toMap.
 */
#include "tavijinxingshiModel.h"

#include "ModelColumns.h"

tavijinxingshiModel::tavijinxingshiModel(const QVariantMap &dictionary)
    : shouyeDic(dictionary)
{ }

QString tavijinxingshiModel::getTableName()
{
    return QStringLiteral("tavijinxingshiprogram");
}

QString tavijinxingshiModel::getPrimaryKey()
{
    // Unlike the other models, this one names no key column.
    return QString();
}

QStringList tavijinxingshiModel::columnNames()
{
    return {QStringLiteral("shouyeDic")};
}

QVariantMap tavijinxingshiModel::toRow() const
{
    return {{QStringLiteral("shouyeDic"), ModelColumns::fromMap(shouyeDic)}};
}

void tavijinxingshiModel::fromRow(const QVariantMap &row)
{
    shouyeDic = ModelColumns::toMap(row, QStringLiteral("shouyeDic"));
}
