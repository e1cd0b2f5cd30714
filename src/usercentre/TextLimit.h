#pragma once

#include <QString>

// Length limits of the account forms. Lengths count UTF-16 code units, as the texts store
// them.
namespace TextLimit {

// The text cut to at most `limit` code units. A cut that would fall between the two halves
// of a surrogate pair drops the whole character instead, so the result is never a broken
// character. A text within the limit comes back unchanged.
QString cut(const QString &text, int limit);

// Cuts the field's text in place when it is longer than `limit`; true when it was cut.
bool apply(class QLineEdit *field, int limit);

} // namespace TextLimit
