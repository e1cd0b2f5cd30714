/*
 * Converts the category list and the chosen number to a two-column text row and back. The column
 * names in columnNames(), toRow() and fromRow() must stay the same.
 */
#include "FenleiModel.h"

#include "ModelColumns.h"

#include <limits>

QString FenleiModel::getTableName()
{
    return QStringLiteral("PlayKindProgram");
}

QString FenleiModel::getPrimaryKey()
{
    return QString();
}

QStringList FenleiModel::columnNames()
{
    return {QStringLiteral("programkindArray"), QStringLiteral("programkindSelect")};
}

QVariantMap FenleiModel::toRow() const
{
    return {{QStringLiteral("programkindArray"), ModelColumns::fromList(programkindArray)},
            {QStringLiteral("programkindSelect"), ModelColumns::fromInt(programkindSelect)}};
}

void FenleiModel::fromRow(const QVariantMap &row)
{
    programkindArray = ModelColumns::toList(row, QStringLiteral("programkindArray"));
    // The bounds make the narrowing cast lossless: a stored "3000000000" does not fit and reads as
    // -1, no choice.
    programkindSelect = qint32(ModelColumns::toInt(row, QStringLiteral("programkindSelect"), -1,
                                                   std::numeric_limits<qint32>::min(),
                                                   std::numeric_limits<qint32>::max()));
}
