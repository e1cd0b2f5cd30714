#include "CacheClearing.h"

#include "ImageLoader.h"

#include "common/QDVFiles.h"
#include "platform/core/Paths.h"
#include "platform/core/PendingWork.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace CacheClearing {

namespace {

// One clearing at a time: two walking the same folders would trip over each other.
QThreadPool &worker()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// The file part, safe off the GUI thread: it touches only files, no loader state. True when
// both folders were left empty.
bool clearFiles(const QString &imageFolder, const QString &folder)
{
    const bool images = ImageLoader::clearDiskFolder(imageFolder);
    return QDV::resetFolder(folder) && images;
}

} // namespace

QString folderPath()
{
    return platform::Paths::documents() + QStringLiteral("/TaviAmr");
}

void clearCachesInBackground(QObject *context, std::function<void(bool cleared)> done)
{
    const QString imageFolder = ImageLoader::shared().diskFolder();
    const QString folder = folderPath();
    QPointer<QObject> guard(context);
    // The context stays alive until its clearing has reported, as it would for a server call.
    if (context)
        platform::PendingWork::instance().retain(context);
    worker().start([imageFolder, folder, guard, done = std::move(done)]() mutable {
        const bool cleared = clearFiles(imageFolder, folder);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, cleared, done = std::move(done)] {
                // Disk first, then memory: a picture read back from disk in between would
                // otherwise stay in memory after the clearing.
                ImageLoader::shared().clearMemory();
                if (!guard)
                    return;
                if (done)
                    done(cleared);
                platform::PendingWork::instance().release(guard);
            },
            Qt::QueuedConnection);
    });
}

void waitForBackground()
{
    worker().waitForDone();
}

} // namespace CacheClearing
