#pragma once

#include <QString>

// The typing rule of a six-digit withdrawal password: text is only added at the end or taken
// from the end; an insertion must be ASCII digits only and may not make the entry longer than
// six (a pasted "1234567" is refused whole, not cut); removing from an empty entry changes
// nothing.
namespace PasswordEntry {

constexpr int length = 6;

// The entry after inserting `inserted` (empty: delete the last character) into `current`;
// false, and `next` untouched, when the change is refused.
bool change(const QString &current, const QString &inserted, QString *next);

// Six ASCII digits.
bool isComplete(const QString &entry);

} // namespace PasswordEntry
