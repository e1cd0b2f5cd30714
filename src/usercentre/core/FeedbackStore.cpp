#include "FeedbackStore.h"

#include <algorithm>

namespace {

bool taken(qint64 seconds)
{
    return V5MessModel::searchSingleWithWhere({"time = ?", {QString::number(seconds)}}).has_value();
}

} // namespace

QList<V5MessModel> FeedbackStore::conversation(const QString &userId)
{
    QList<V5MessModel> newestFirst
        = V5MessModel::searchWithWhere({"userid = ?", {userId}}, "time desc", 0, listLimit);
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

std::optional<V5MessModel> FeedbackStore::add(const QString &userId, const QString &content,
                                              qint64 seconds)
{
    qint64 key = seconds;
    if (taken(key)) {
        // Several messages in one second: the later one goes after the newest stored one,
        // which keeps the conversation in the order it was written.
        const auto newest = V5MessModel::searchSingleWithWhere(
            {"CAST(time AS INTEGER) >= ?", {key}}, "time desc");
        if (newest)
            key = qMax(key, newest->time.toLongLong()) + 1;
        while (taken(key))
            ++key;
    }
    V5MessModel model;
    model.userid = userId;
    model.content = content;
    model.time = QString::number(key);
    if (!model.saveToDB())
        return std::nullopt;
    return model;
}
