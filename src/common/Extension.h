#pragma once

#include <QColor>
#include <QString>

// Colours written as text throughout the application ("#f25771").
namespace Extension {

// An optional "0X" and "#" before six hexadecimal digits gives an opaque colour; any other
// length gives the clear colour, QColor(0, 0, 0, 0).
QColor colorWithHexString(const QString &text);

} // namespace Extension
