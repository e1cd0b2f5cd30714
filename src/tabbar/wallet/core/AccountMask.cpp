#include "AccountMask.h"

namespace AccountMask {

QString mask(const QString &account)
{
    const qsizetype at = account.indexOf(QLatin1Char('@'));
    qsizetype cut = at >= 0 ? at : qMax<qsizetype>(account.size() - 4, 0);
    // A cut between the halves of a surrogate pair keeps the whole character in the tail.
    if (cut > 0 && cut < account.size() && account.at(cut).isLowSurrogate())
        --cut;
    return account.left(qMin<qsizetype>(3, cut)) + QStringLiteral("***") + account.mid(cut);
}

QString hint(const QString &account)
{
    return account.size() < hintMinimum ? QString() : mask(account);
}

} // namespace AccountMask
