#include "MediaBackends.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace platform {

MediaBackends *MediaBackends::qt()
{
    static QMutex mutex;
    static MediaBackends *backends = nullptr;
    static bool tried = false;
    QMutexLocker lock(&mutex);
    if (tried)
        return backends;
    tried = true;
    // Beside the executable's own libraries in a build, then where it is installed.
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/")
                + QStringLiteral(VELMORA_QTMEDIA_FILE);
    candidates << QStringLiteral(VELMORA_QTMEDIA_INSTALLED "/" VELMORA_QTMEDIA_FILE);
    QString errors;
    for (const QString &file : std::as_const(candidates)) {
        QLibrary module(QDir::cleanPath(file));
        // Kept loaded for the life of the process: its objects are in use until the end.
        module.setLoadHints(QLibrary::PreventUnloadHint);
        using Entry = MediaBackends *(*)();
        if (auto entry = reinterpret_cast<Entry>(module.resolve("velmoraMediaBackends"))) {
            backends = entry();
            return backends;
        }
        errors += QStringLiteral("\n  ") + module.errorString();
    }
    qWarning().noquote() << "the media module cannot be loaded; nothing will play:" << errors;
    return nullptr;
}

} // namespace platform
