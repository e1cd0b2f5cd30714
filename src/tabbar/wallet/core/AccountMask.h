#pragma once

#include <QString>

// How a bound payment account is shown: its head, "***", and its tail. The cut point is the
// first "@" (an e-mail keeps everything from "@" on), else four characters before the end
// (a mobile number keeps its last four digits); at most three characters stand before
// "***". Any text can be masked, the empty one included.
namespace AccountMask {

QString mask(const QString &account);

// The identity check's hint: the masked account, or nothing for an account shorter than
// `hintMinimum` characters.
QString hint(const QString &account);
constexpr int hintMinimum = 8;

} // namespace AccountMask
