#pragma once

#include <QVariant>
#include <QVariantList>

// What the account-list call tells the withdrawal flow. On success the result is the whole
// reply: its `info` lists the bound accounts (anything but a list counts as none) and its
// `is_zhifumima` says whether a withdrawal password exists. On failure the result is the
// reply's `is_zhifumima` or a failure text. "0", read as text (so the number 0 counts too and
// null does not), means no password.
struct AccountListReply
{
    QVariantList accounts; // valid only for a success
    bool isSecond = false; // a withdrawal password exists
    bool isSet = false; // neither accounts nor a password: the first binding starts

    static AccountListReply read(const QVariant &result, bool success);
    // The list under `info` of a whole reply, keeping only dictionaries.
    static QVariantList accountsOf(const QVariant &reply);
};
