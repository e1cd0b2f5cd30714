#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace platform {

namespace {
QMutex homeMutex;
QString cachedHome;

QString resolveHome()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_HOME");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(fromEnv).absolutePath());
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(data + "/velmora");
}
} // namespace

QString Paths::home()
{
    QMutexLocker lock(&homeMutex);
    if (cachedHome.isEmpty()) {
        cachedHome = resolveHome();
        QDir().mkpath(cachedHome);
    }
    return cachedHome;
}

void Paths::reload()
{
    QMutexLocker lock(&homeMutex);
    cachedHome.clear();
}

QString Paths::folder(const QString &relative)
{
    const QString path = home() + '/' + relative;
    // Created on first use so callers can write straight away; a failure shows up as a
    // failed write later, which every caller already handles.
    QDir().mkpath(path);
    return path;
}

QString Paths::documents()
{
    return folder("Documents");
}
QString Paths::caches()
{
    return folder("Library/Caches");
}
QString Paths::preferences()
{
    return folder("Library/Preferences");
}
QString Paths::tmp()
{
    return folder("tmp");
}

bool Paths::isInsideHome(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString root = QFileInfo(home()).canonicalFilePath();
    QFileInfo info(path);
    // Resolve links of the existing part so "Documents/../.." or a symlink cannot escape.
    QString resolved = info.exists() ? info.canonicalFilePath()
                                     : QDir::cleanPath(QDir(home()).absoluteFilePath(path));
    if (!info.exists()) {
        const QFileInfo parent(QFileInfo(resolved).absolutePath());
        if (parent.exists())
            resolved = parent.canonicalFilePath() + '/' + QFileInfo(resolved).fileName();
    }
    return !root.isEmpty() && resolved.startsWith(root + '/') && resolved != root;
}

} // namespace platform
