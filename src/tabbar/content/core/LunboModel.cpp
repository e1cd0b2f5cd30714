/*
 * Keeps a list as JSON text in a single-column table: saveList() replaces what is stored, and
 * storedList() reads it back through fromRow().
 */
#include "LunboModel.h"

#include "ModelColumns.h"

#include <QJsonDocument>

LunboModel::LunboModel(const QVariantList &array)
    : luboArr(array)
{ }

bool LunboModel::saveList(const QVariantList &array)
{
    return store().replaceAll(table(), LunboModel(array).toRow());
}

std::optional<QVariantList> LunboModel::storedList()
{
    const QList<QVariantMap> rows = store().selectRows(table(), {}, {}, 0, 1);
    if (rows.isEmpty())
        return std::nullopt;
    // A row whose text is not a JSON list was not written by us: as good as none.
    const QJsonDocument doc = QJsonDocument::fromJson(
        rows.constFirst().value(QStringLiteral("luboArr")).toString().toUtf8());
    // Checked here because toList() turns bad text into an empty list, which would look like a
    // stored empty one. So "[]" gives an empty list, while "{}" or broken text gives nothing.
    if (!doc.isArray())
        return std::nullopt;
    LunboModel model;
    model.fromRow(rows.constFirst());
    return model.getArr();
}

QString LunboModel::getTableName()
{
    return QStringLiteral("LunboModel");
}

QString LunboModel::getPrimaryKey()
{
    return QString();
}

QStringList LunboModel::columnNames()
{
    return {QStringLiteral("luboArr")};
}

QVariantMap LunboModel::toRow() const
{
    return {{QStringLiteral("luboArr"), ModelColumns::fromList(luboArr)}};
}

void LunboModel::fromRow(const QVariantMap &row)
{
    luboArr = ModelColumns::toList(row, QStringLiteral("luboArr"));
}
