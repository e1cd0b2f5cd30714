/*
 * Creates the store on first use and drops it on reload(), both under one mutex. The mutex does
 * not cover work done with the store, and a reference from share() ends with reload().
 */
#include "DBModel.h"

#include "ObjectStore.h"
#include "platform/core/Paths.h"

#include <QMutex>
#include <memory>

namespace {

QMutex storeMutex;
std::unique_ptr<ObjectStore> sharedStore;

} // namespace

ObjectStore &DBModel::share()
{
    QMutexLocker lock(&storeMutex);
    if (!sharedStore)
        sharedStore = std::make_unique<ObjectStore>(platform::Paths::documents()
                                                    + QStringLiteral("/velmora.db"));
    return *sharedStore;
}

void DBModel::reload()
{
    QMutexLocker lock(&storeMutex);
    sharedStore.reset();
}
