#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Points VELMORA_HOME at a new empty folder (removed when the process ends) and makes
// every store (user defaults, the object store) read it again. VELMORA_SERVER is set to `server`,
// or to a closed loopback port when none is given, so a test can never reach anything outside the
// machine.
QString useFreshHome(const QString &server = {});

// Saves a PNG of `widget` as <build>/screens/<name>.png; returns the file path. Defined in the
// screen part of the test support (velmora_testsupport_screen), which screen tests link.
QString saveScreen(QWidget *widget, const QString &name);

} // namespace testsupport
