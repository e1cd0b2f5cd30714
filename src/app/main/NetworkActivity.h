#pragma once

namespace NetworkActivity {

// Turns the status bar's spinner while any server request is in progress.
void showInStatusBar();

} // namespace NetworkActivity
