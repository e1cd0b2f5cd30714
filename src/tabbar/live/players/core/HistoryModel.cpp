/*
 * Converts a stopped play position to and from a table row, with the address and the time both
 * kept as text.
 */
#include "HistoryModel.h"

#include "tabbar/content/core/ModelColumns.h"

QString HistoryModel::getTableName()
{
    return QStringLiteral("proHistory");
}

QString HistoryModel::getPrimaryKey()
{
    return QStringLiteral("programUrl");
}

QStringList HistoryModel::columnNames()
{
    // These names must match the keys used in toRow and fromRow, or a column would lose its value.
    return {QStringLiteral("programUrl"), QStringLiteral("playTime")};
}

QVariantMap HistoryModel::toRow() const
{
    return {{QStringLiteral("programUrl"), ModelColumns::textOrEmpty(programUrl)},
            {QStringLiteral("playTime"), ModelColumns::textOrEmpty(playTime)}};
}

void HistoryModel::fromRow(const QVariantMap &row)
{
    programUrl = ModelColumns::text(row, QStringLiteral("programUrl"));
    playTime = ModelColumns::text(row, QStringLiteral("playTime"));
}
