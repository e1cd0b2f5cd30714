/*
 * Maps a feedback message to and from its row in the store, and to a dictionary for callers.
 * StoredModel builds the table from the name, key and columns given here, saves what toRow()
 * returns and refills a new object through fromRow().
 */
#include "V5MessModel.h"

namespace {

QString textOrEmpty(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

V5MessModel::V5MessModel()
    : userid(QLatin1String(""))
    , content(QLatin1String(""))
    , time(QLatin1String(""))
{ }

QVariantMap V5MessModel::getDic() const
{
    return {{QStringLiteral("userid"), textOrEmpty(userid)},
            {QStringLiteral("time"), textOrEmpty(time)},
            {QStringLiteral("content"), textOrEmpty(content)}};
}

QString V5MessModel::getTableName()
{
    return QStringLiteral("V5MessModel");
}

QString V5MessModel::getPrimaryKey()
{
    // Saving a message whose time is already stored replaces that row.
    return QStringLiteral("time");
}

QStringList V5MessModel::columnNames()
{
    // These names must match the keys used in toRow() and fromRow().
    return {QStringLiteral("userid"), QStringLiteral("content"), QStringLiteral("time")};
}

QVariantMap V5MessModel::toRow() const
{
    return {{QStringLiteral("userid"), userid},
            {QStringLiteral("content"), content},
            {QStringLiteral("time"), time}};
}

void V5MessModel::fromRow(const QVariantMap &row)
{
    // A column missing from the row gives a null text, which getDic() later turns into an empty
    // one.
    userid = row.value(QStringLiteral("userid")).toString();
    content = row.value(QStringLiteral("content")).toString();
    time = row.value(QStringLiteral("time")).toString();
}
