#pragma once

#include <QColor>
#include <QString>

// Colours written as text throughout the application ("#f25771").
namespace Extension {

// An optional "0X" and "#" before six hexadecimal digits gives an opaque colour; any other
// length gives the clear colour, QColor(0, 0, 0, 0).
QColor colorWithHexString(const QString &text);

// The same for a Latin-1 literal, the way screens write their colours: hex("#f25771").
QColor hex(const char *text);

} // namespace Extension
