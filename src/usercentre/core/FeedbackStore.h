#pragma once

#include "common/V5MessModel.h"

#include <QList>
#include <QString>
#include <optional>

// The feedback messages kept on the device as V5MessModel rows. Every value reaches the
// store as a bound parameter.
class FeedbackStore
{
public:
    static constexpr int listLimit = 100;

    // The newest listLimit messages of `userId`, oldest first.
    static QList<V5MessModel> conversation(const QString &userId);
    // Stores one message sent at `seconds`. The key is that second, or the next free second
    // after the newest stored message when it is taken, so no message replaces another.
    // The stored message, or nothing when the store failed.
    static std::optional<V5MessModel> add(const QString &userId, const QString &content,
                                          qint64 seconds);
};
