/*
 * Reads typed and stored amounts through one parser, then judges them.
 */
#include "WithdrawAmount.h"

#include "common/QDVText.h"

namespace WithdrawAmount {

qint64 normalise(const QString &typed)
{
    return QDV::integerValue(typed);
}

qint64 balance(const QString &stored)
{
    return QDV::integerValue(stored);
}

Verdict judge(qint64 amount, qint64 balance)
{
    // Tested first: 800 against a balance of 500 is OverBalance, not BelowMinimum.
    if (amount > balance)
        return Verdict::OverBalance;
    if (amount < minimum)
        return Verdict::BelowMinimum;
    return Verdict::Accepted;
}

} // namespace WithdrawAmount
