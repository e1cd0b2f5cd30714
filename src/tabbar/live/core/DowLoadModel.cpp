/*
 * Maps a finished download to and from a row whose single column, programId, is also the primary
 * key; toRow, fromRow and columnNames must agree on that name.
 */
#include "DowLoadModel.h"

QString DowLoadModel::getTableName()
{
    return QStringLiteral("dowLoad");
}

QString DowLoadModel::getPrimaryKey()
{
    return QStringLiteral("programId");
}

QStringList DowLoadModel::columnNames()
{
    return {QStringLiteral("programId")};
}

QVariantMap DowLoadModel::toRow() const
{
    return {{QStringLiteral("programId"), programId}};
}

void DowLoadModel::fromRow(const QVariantMap &row)
{
    programId = row.value(QStringLiteral("programId")).toString();
}
