#pragma once

#include <QString>
#include <QVariant>

// Reading values of a server reply, whatever JSON type the server chose for them.
namespace QDV {

// True only for the text "1": a number 1, "01" or " 1" is not it (Qt 6 compares
// QVariant(1) and QVariant("1") as equal, so a plain == would say yes).
bool isText1(const QVariant &value);

// A text as it is, a whole or decimal number as its shortest decimal text, anything else
// (null, a missing value, a list, a dictionary, a flag) the empty text, never "(null)".
QString textValue(const QVariant &value);

} // namespace QDV
