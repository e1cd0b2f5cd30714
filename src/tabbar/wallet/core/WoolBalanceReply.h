#pragma once

#include <QString>
#include <QVariant>

// What the wallet home shows of a successful balance reply (the whole reply): the wool count
// of `info`, the withdrawable yuan of the top-level `is_wool`, and whether the user is a
// featured host. Values are read in their text form, so a number shows as its digits and a
// missing value as nothing (never "(null)"); the host flag is only the text "1".
struct WoolBalanceReply
{
    QString wool; // the big label, and what `vy_rmb` stores
    QString ketixian; // "<is_wool>元"
    bool isV = false;

    static WoolBalanceReply read(const QVariant &reply);
};
