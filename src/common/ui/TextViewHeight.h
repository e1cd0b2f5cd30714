#pragma once

#include <QString>

// Measuring a text as a text view shows it, for rows that size themselves to their text.
namespace TextViewHeight {

// The height of a text view `width` wide holding `text` in the system font of `fontSize`:
// the wrapped text, rounded up, with the view's 8 points above and below it.
qreal heightForString(const QString &text, qreal fontSize, qreal width);

} // namespace TextViewHeight
