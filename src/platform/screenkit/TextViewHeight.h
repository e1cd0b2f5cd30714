#pragma once

#include <QString>

// Measuring a text as a text view shows it, for rows that size themselves to their text.
namespace TextViewHeight {

// The height of a text view `width` wide holding `text` in the system font of `fontSize`:
// the wrapped text, rounded up, with the view's 8 points above and below it.
qreal heightForString(const QString &text, qreal fontSize, qreal width);

// The height of a label showing `text` in the system font 14, `width` wide, with `spacing`
// points between its lines: the measured height h plus `spacing` for every `lineStep` points by
// which h exceeds a first line of 33 (all in scaled points), h + spacing·(h − 33k)/lineStep.
// Worked in double and kept as float, as the rows that store it do.
float spacedHeight(const QString &text, qreal width, qreal spacing, qreal lineStep);

} // namespace TextViewHeight
