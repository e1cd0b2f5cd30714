#include "ApplicationMain.h"

#include "app/main/AppDelegate.h"
#include "app/main/ApplicationLifecycle.h"
#include "app/main/Launcher.h"
#include "app/main/NetworkActivity.h"
#include "app/main/SingleInstance.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <memory>
#include <thread>

namespace ApplicationMain {

int run(int &argc, char **argv)
{
    QApplication app(argc, argv);
    // Qt reads the machine's font list (every installed face) the first time a text is
    // measured, which falls in the middle of building the first screen and holds its first
    // frame for milliseconds; read on a thread of its own, it is ready by then. Joined before
    // the application ends.
    const std::jthread fontList([] { QFontDatabase::families(); });
    QApplication::setApplicationName("velmora");
    QApplication::setApplicationDisplayName("Velmora");
    QApplication::setApplicationVersion(platform::DeviceFacts::instance().shortVersion());
    QApplication::setDesktopFileName("velmora");
    QApplication::setWindowIcon(QIcon(":/images/velmora.svg"));

    const QList<QUrl> urls = Launcher::addressesIn(QApplication::arguments());
    // Two applications on one home would overwrite each other's user defaults: a second
    // start hands its addresses to the one that runs and ends, unless that one ends first.
    SingleInstance instance(platform::Paths::home());
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<ApplicationLifecycle> lifecycle;
    const auto runHere = [&] {
        NetworkActivity::showInStatusBar();
        delegate = std::make_unique<AppDelegate>();
        lifecycle = std::make_unique<ApplicationLifecycle>(delegate.get());
        Launcher::start(*delegate, lifecycle.get(), urls);
        QObject::connect(&instance, &SingleInstance::addressesReceived, delegate.get(),
                         [&delegate](const QList<QUrl> &handed) {
                             Launcher::openHandedOver(*delegate, handed);
                         });
    };
    if (instance.claim() == SingleInstance::Claim::Taken) {
        instance.handOver(urls, [&runHere](SingleInstance::HandOverResult result) {
            using Result = SingleInstance::HandOverResult;
            if (result == Result::TookOver)
                runHere();
            else
                QCoreApplication::exit(result == Result::Delivered ? 0 : 1);
        });
    } else {
        runHere();
    }
    return app.exec();
}

} // namespace ApplicationMain
