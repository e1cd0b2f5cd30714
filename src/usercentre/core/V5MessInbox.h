#pragma once

#include "common/V5TuisongModel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The device's inbox of push messages, kept as V5TuisongModel rows: what arrival stores,
// what the home feed's badge counts and what the message list shows and marks read.
// Every value reaches the store as a bound parameter.
class V5MessInbox
{
public:
    static constexpr int badgeLimit = 100;
    static constexpr int listLimit = 200;

    // Stores one unread message from the notification's own part (`demand_id`, `title`,
    // `image`, `time`; missing ones stay empty). Its key is `arrivalSeconds`, or the next
    // free second after the newest message when that second is taken, so no message is
    // ever replaced. Returns the key it was stored under (empty when the store failed).
    static QString addMessage(const QVariantMap &own, qint64 arrivalSeconds);
    // Unread messages, counted up to badgeLimit.
    static int unreadCount();
    // The newest listLimit messages, newest first.
    static QList<V5TuisongModel> messages();
    static void markRead(const QString &localTime);
    // Every stored message about the video, listed or not.
    static void markAllRead(const QString &demandId);
};
