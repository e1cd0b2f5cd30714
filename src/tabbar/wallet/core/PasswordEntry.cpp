/*
 * Works out one edit of the password text at a time and keeps no state; the caller holds the
 * entry.
 */
#include "PasswordEntry.h"

namespace PasswordEntry {

namespace {
// True for empty text, so isComplete() needs its length test as well.
bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

bool change(const QString &current, const QString &inserted, QString *next)
{
    if (inserted.isEmpty()) {
        if (current.isEmpty())
            return false;
        // A null next turns the call into a pure check.
        if (next)
            *next = current.left(current.size() - 1);
        return true;
    }
    if (!allDigits(inserted) || current.size() + inserted.size() > length)
        return false;
    if (next)
        *next = current + inserted;
    return true;
}

bool isComplete(const QString &entry)
{
    return entry.size() == length && allDigits(entry);
}

} // namespace PasswordEntry
