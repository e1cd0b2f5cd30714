#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Points VELMORA_HOME at a new empty folder (removed when the process ends) and makes
// every store (user defaults, the object store) read it again. VELMORA_SERVER is set to `server`,
// or to a closed loopback port when none is given, so a test can never reach anything outside the
// machine.
QString useFreshHome(const QString &server = {});

// Saves a PNG of `widget` as <build>/screens/<name>.png; returns the file path. The screen is
// settled first (settleScreen), and a view that the window cuts fails the calling test. Defined
// in the screen part of the test support (velmora_testsupport_screen), which screen tests link.
QString saveScreen(QWidget *widget, const QString &name);

// Lets the pictures on their way to `widget`'s window arrive and ends every running fade and
// slide, so the screen stands as the user sees it once it is still.
void settleScreen(QWidget *widget);

// Puts back what one test may leave set process-wide for the next: the status bar's style and
// visibility, the activity indicator, the badge, the way the device is held, the screen size.
void resetScreenState();

} // namespace testsupport
