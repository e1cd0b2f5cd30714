/*
 * Converts a play list and the index of its selected entry to and from a table row with one column
 * for each.
 */
#include "PlayProgramModel.h"

#include "tabbar/content/core/ModelColumns.h"

#include <limits>

QString PlayProgramModel::getTableName()
{
    return QStringLiteral("PlayProgram");
}

QString PlayProgramModel::getPrimaryKey()
{
    return QString();
}

QStringList PlayProgramModel::columnNames()
{
    return {QStringLiteral("programArray"), QStringLiteral("programSelect")};
}

QVariantMap PlayProgramModel::toRow() const
{
    return {{QStringLiteral("programArray"), ModelColumns::fromList(programArray)},
            {QStringLiteral("programSelect"), ModelColumns::fromInt(programSelect)}};
}

void PlayProgramModel::fromRow(const QVariantMap &row)
{
    programArray = ModelColumns::toList(row, QStringLiteral("programArray"));
    // The qint32 limits are passed as bounds because the result is cast to qint32. The fallback -1
    // equals the field's default, meaning no selection.
    programSelect = qint32(ModelColumns::toInt(row, QStringLiteral("programSelect"), -1,
                                               std::numeric_limits<qint32>::min(),
                                               std::numeric_limits<qint32>::max()));
}
