#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The one clearing of what the application keeps as cache: the image loader's pictures (on
// disk, then in memory) and the Documents folder "TaviAmr" (voice clips, recordings, head
// pictures), which is left as an empty folder. Nothing else in Documents is touched, and a
// link standing for "TaviAmr" is removed as a link, never followed.
namespace CacheClearing {

// Documents/TaviAmr under the application's home.
QString folderPath();

// Clears the files on a worker, so that ten thousand files do not hold the screen, then
// the pictures kept in memory on the GUI thread; `done` runs on the GUI thread after that,
// unless `context` is gone by then, told whether both folders were left empty.
void clearCachesInBackground(QObject *context, std::function<void(bool cleared)> done);

// Waits for background clearings started so far (for tests and shutdown).
void waitForBackground();

} // namespace CacheClearing
