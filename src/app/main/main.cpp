#include "app/main/AppDelegate.h"
#include "app/main/ApplicationLifecycle.h"
#include "app/main/NetworkActivity.h"
#include "platform/core/Paths.h"
#include "platform/services/LocalPushService.h"
#include "platform/services/Services.h"
#include "platform/ui/PhoneWindow.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("velmora");
    QApplication::setApplicationDisplayName("Velmora");
    QApplication::setDesktopFileName("velmora");
    QApplication::setWindowIcon(QIcon(":/images/velmora.svg"));

    NetworkActivity::showInStatusBar();

    AppDelegate delegate;
    ApplicationLifecycle lifecycle(&delegate);

    // A notification that "launched" the application was left with the push service.
    QVariantMap options;
    const QVariantMap launchNotification = platform::Services::push().takeLaunchNotification();
    if (!launchNotification.isEmpty())
        options.insert(AppDelegate::RemoteNotificationKey, launchNotification);
    delegate.willFinishLaunchingWithOptions(options);
    delegate.didFinishLaunchingWithOptions(options);
    if (delegate.window())
        lifecycle.watchWindow(delegate.window()->windowHandle());

    // Notifications dropped as JSON files into <home>/push arrive as pushes do.
    if (auto *push = dynamic_cast<platform::LocalPushService *>(&platform::Services::push()))
        push->watchFolder(platform::Paths::home() + "/push");

    // An address on the command line opens the application the way an outside one would.
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i]);
        if (url.isValid() && !url.scheme().isEmpty())
            QTimer::singleShot(0, &delegate, [&delegate, url] { delegate.openURL(url); });
    }
    return app.exec();
}
