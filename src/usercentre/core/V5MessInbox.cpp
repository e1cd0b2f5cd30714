/*
 * Writes, counts and marks push messages through V5TuisongModel queries. localTime is both the
 * arrival order and the key by which a single message is found again, so addMessage settles on a
 * free one before it saves.
 */
#include "V5MessInbox.h"

namespace {

// The value as text: texts as they are, numbers written plainly; anything else is empty.
QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return value.toString();
    default:
        return QLatin1String("");
    }
}

bool taken(qint64 seconds)
{
    return V5TuisongModel::searchSingleWithWhere({"localTime = ?", {QString::number(seconds)}})
        .has_value();
}

} // namespace

QString V5MessInbox::addMessage(const QVariantMap &own, qint64 arrivalSeconds)
{
    qint64 key = arrivalSeconds;
    if (taken(key)) {
        // Several messages in one second: the later one goes after the newest stored one.
        const auto newest = V5TuisongModel::searchSingleWithWhere(
            {"CAST(localTime AS INTEGER) >= ?", {key}}, "localTime desc");
        // With 100, 101 and 105 stored, a message arriving at 100 gets 106.
        if (newest)
            key = qMax(key, newest->localTime.toLongLong()) + 1;
        while (taken(key))
            ++key;
    }
    V5TuisongModel model;
    model.demand_id = textOf(own.value("demand_id"));
    model.title = textOf(own.value("title"));
    model.image = textOf(own.value("image"));
    model.time = textOf(own.value("time"));
    // Must stay the value that unreadCount selects on.
    model.isready = QStringLiteral("0");
    model.localTime = QString::number(key);
    return model.saveToDB() ? model.localTime : QString();
}

int V5MessInbox::unreadCount()
{
    // Counts the fetched rows, so 150 unread messages give 100.
    return int(
        V5TuisongModel::searchWithWhere("isready=0", "localTime desc", 0, badgeLimit).size());
}

QList<V5TuisongModel> V5MessInbox::messages()
{
    return V5TuisongModel::searchWithWhere({}, "localTime desc", 0, listLimit);
}

void V5MessInbox::markRead(const QString &localTime)
{
    // Keys are unique, so this touches at most one row.
    V5TuisongModel::updateToDBWithSet("isready =1", {"localTime=?", {localTime}});
}

void V5MessInbox::markAllRead(const QString &demandId)
{
    // Several messages can share a video, so this may change many rows.
    V5TuisongModel::updateToDBWithSet("isready =1", {"demand_id =?", {demandId}});
}
