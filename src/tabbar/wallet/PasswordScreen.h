#pragma once

#include <QString>

class QWidget;
class SixDigitEntry;

namespace platform {
class ViewController;
} // namespace platform

// What the two password screens share: the title bar, the prompt and the entry box.
namespace PasswordScreen {

// The prompt at (0, 80, 320, 20) and the box at x 35, y 120, W − 70 points wide, with its
// dots of 20; the box takes the keyboard at once.
SixDigitEntry *build(platform::ViewController *screen, const QString &prompt);

} // namespace PasswordScreen
