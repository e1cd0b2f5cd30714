/*
 * Carries a push message between its fields, its row in the store and a dictionary. The store
 * operations inherited from StoredModel call the static methods for the table's shape, toRow()
 * when saving and fromRow() for each row found. A new column has to be added to columnNames(),
 * toRow() and fromRow() together.
 */
#include "V5TuisongModel.h"

namespace {

QString textOrEmpty(const QString &text)
{
    // A null text becomes an empty, non-null one; other texts pass unchanged.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

// All fields start as empty, non-null texts, so a new message's isready is neither "0" nor "1"
// until it is set.
V5TuisongModel::V5TuisongModel()
    : demand_id(QLatin1String(""))
    , title(QLatin1String(""))
    , image(QLatin1String(""))
    , time(QLatin1String(""))
    , isready(QLatin1String(""))
    , localTime(QLatin1String(""))
{ }

QVariantMap V5TuisongModel::getDic() const
{
    return {{QStringLiteral("demand_id"), textOrEmpty(demand_id)},
            {QStringLiteral("time"), textOrEmpty(time)},
            {QStringLiteral("title"), textOrEmpty(title)},
            {QStringLiteral("image"), textOrEmpty(image)},
            {QStringLiteral("isready"), textOrEmpty(isready)},
            {QStringLiteral("localTime"), textOrEmpty(localTime)}};
}

QString V5TuisongModel::getTableName()
{
    return QStringLiteral("V5TuisongModel");
}

QString V5TuisongModel::getPrimaryKey()
{
    // The key is the arrival second, not the sender's time: messages with equal time but different
    // localTime keep separate rows, while an equal localTime replaces the stored row.
    return QStringLiteral("localTime");
}

QStringList V5TuisongModel::columnNames()
{
    return {QStringLiteral("demand_id"), QStringLiteral("title"),   QStringLiteral("image"),
            QStringLiteral("time"),      QStringLiteral("isready"), QStringLiteral("localTime")};
}

QVariantMap V5TuisongModel::toRow() const
{
    // Fields go to the store as they are, without the null replacement getDic() makes.
    return {{QStringLiteral("demand_id"), demand_id}, {QStringLiteral("title"), title},
            {QStringLiteral("image"), image},         {QStringLiteral("time"), time},
            {QStringLiteral("isready"), isready},     {QStringLiteral("localTime"), localTime}};
}

void V5TuisongModel::fromRow(const QVariantMap &row)
{
    demand_id = row.value(QStringLiteral("demand_id")).toString();
    title = row.value(QStringLiteral("title")).toString();
    image = row.value(QStringLiteral("image")).toString();
    time = row.value(QStringLiteral("time")).toString();
    isready = row.value(QStringLiteral("isready")).toString();
    localTime = row.value(QStringLiteral("localTime")).toString();
}
