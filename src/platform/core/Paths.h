#pragma once

#include <QString>

namespace platform {

// The application's home on disk. Everything the application keeps lives below it:
// Documents/, Library/Caches/, Library/Preferences/ and tmp/. VELMORA_HOME moves it.
class Paths
{
public:
    static QString home();
    static QString documents();
    static QString caches();
    static QString preferences();
    static QString tmp();

    // Reads VELMORA_HOME again; tests call it after pointing the variable elsewhere.
    static void reload();

    // True when `path` lies strictly inside the home (the home itself is not inside).
    static bool isInsideHome(const QString &path);

private:
    static QString folder(const QString &relative);
};

} // namespace platform
