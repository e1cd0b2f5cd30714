#pragma once

#include <QString>
#include <QtGlobal>

// The amount rules of a withdrawal, in 根 of wool, the unit the amount screen shows, checks
// and sends. The typed text is read as a whole number the way every reply number is read
// (QDV::integerValue: leading blanks and a sign, then digits; "12.9" is 12, no digits is 0,
// past the 64-bit range it saturates).
namespace WithdrawAmount {

constexpr qint64 minimum = 1000;

enum class Verdict { Accepted, OverBalance, BelowMinimum };

qint64 normalise(const QString &typed);
// The balance stored under `vy_rmb`, read the same way.
qint64 balance(const QString &stored);
Verdict judge(qint64 amount, qint64 balance);

} // namespace WithdrawAmount
