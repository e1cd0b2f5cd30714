/*
 * Points the environment at a new temporary folder and a server address, then has the stores
 * reload; the variables must be set before the reloads.
 */
#include "TestHome.h"

#include "common/DBModel.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

QString useFreshHome(const QString &server)
{
    // Static, so a folder outlives the call: QTemporaryDir removes its folder when it is
    // destroyed.
    static std::vector<std::unique_ptr<QTemporaryDir>> homes;
    homes.push_back(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmora-test-XXXXXX"));
    const QString path = homes.back()->path();
    qputenv("VELMORA_HOME", path.toUtf8());
    qputenv("VELMORA_SERVER",
            (server.isEmpty() ? QString("http://127.0.0.1:9/") : server).toUtf8());
    platform::Paths::reload();
    platform::UserDefaults::standard().reload();
    DBModel::reload();
    return path;
}

} // namespace testsupport
