/*
 * Turns a list of variants into a one-column row and back: toRow writes the list as compact JSON
 * text, and fromRow parses that text into the list again.
 */
#include "IndexModel.h"

#include <QJsonArray>
#include <QJsonDocument>

IndexModel::IndexModel(const QVariantList &array)
    : questionArr(array)
{ }

QString IndexModel::getTableName()
{
    return QStringLiteral("IndexModel");
}

QString IndexModel::getPrimaryKey()
{
    return QString();
}

QStringList IndexModel::columnNames()
{
    return {QStringLiteral("questionArr")};
}

QVariantMap IndexModel::toRow() const
{
    // The list is kept as JSON text.
    return {{QStringLiteral("questionArr"),
             QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(questionArr))
                                   .toJson(QJsonDocument::Compact))}};
}

void IndexModel::fromRow(const QVariantMap &row)
{
    const QJsonDocument doc
        = QJsonDocument::fromJson(row.value(QStringLiteral("questionArr")).toString().toUtf8());
    // Missing text, text that does not parse and a JSON object all give an empty list, replacing
    // whatever was held.
    questionArr = doc.isArray() ? doc.array().toVariantList() : QVariantList();
}
