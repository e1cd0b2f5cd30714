#include "ApplicationMain.h"

#include "app/main/AppDelegate.h"
#include "app/main/ApplicationLifecycle.h"
#include "app/main/Launcher.h"
#include "app/main/NetworkActivity.h"
#include "app/main/SingleInstance.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QIcon>

namespace ApplicationMain {

int run(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("velmora");
    QApplication::setApplicationDisplayName("Velmora");
    QApplication::setApplicationVersion(platform::DeviceFacts::instance().shortVersion());
    QApplication::setDesktopFileName("velmora");
    QApplication::setWindowIcon(QIcon(":/images/velmora.svg"));

    const QList<QUrl> urls = Launcher::addressesIn(QApplication::arguments());
    // Two applications on one home would overwrite each other's user defaults: a second
    // start hands its addresses to the one that runs and ends.
    SingleInstance instance(platform::Paths::home());
    if (instance.claim() == SingleInstance::Claim::Taken) {
        instance.handOver(urls, [](bool delivered) { QCoreApplication::exit(delivered ? 0 : 1); });
        return app.exec();
    }

    NetworkActivity::showInStatusBar();

    AppDelegate delegate;
    ApplicationLifecycle lifecycle(&delegate);
    Launcher::start(delegate, &lifecycle, urls);
    QObject::connect(
        &instance, &SingleInstance::addressesReceived, &delegate,
        [&delegate](const QList<QUrl> &handed) { Launcher::openHandedOver(delegate, handed); });
    return app.exec();
}

} // namespace ApplicationMain
