#pragma once

#include <QSize>

class QLabel;

// Measuring a label's text the way the label lays it out.
namespace ContentSize {

// The size of the label's text in its font, wrapping and alignment, bounded by its frame.
QSize contentSize(const QLabel *label);

} // namespace ContentSize
