#include "Launcher.h"

#include "AppDelegate.h"
#include "ApplicationLifecycle.h"
#include "platform/core/Paths.h"
#include "platform/services/LocalPushService.h"
#include "platform/services/Services.h"
#include "platform/ui/PhoneWindow.h"

#include <QTimer>

namespace Launcher {

QString pushFolder()
{
    return platform::Paths::home() + QStringLiteral("/push");
}

QList<QUrl> addressesIn(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i]);
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    return urls;
}

void start(AppDelegate &delegate, ApplicationLifecycle *lifecycle, const QList<QUrl> &urls)
{
    auto *localPush = dynamic_cast<platform::LocalPushService *>(&platform::Services::push());
    // A notification the user "tapped" while the application was not running waits in the
    // push folder; it reaches the launch through the launch options, as on the phone.
    if (localPush)
        localPush->takeLaunchFile(pushFolder());

    QVariantMap options;
    const QVariantMap launchNotification = platform::Services::push().takeLaunchNotification();
    if (!launchNotification.isEmpty())
        options.insert(AppDelegate::RemoteNotificationKey, launchNotification);
    delegate.willFinishLaunchingWithOptions(options);
    delegate.didFinishLaunchingWithOptions(options);
    if (lifecycle && delegate.window())
        lifecycle->watchWindow(delegate.window()->windowHandle());

    if (localPush)
        localPush->watchFolder(pushFolder());

    // An address on the command line opens the application the way an outside one would.
    for (const QUrl &url : urls)
        QTimer::singleShot(0, &delegate, [&delegate, url] { delegate.openURL(url); });
}

void openHandedOver(AppDelegate &delegate, const QList<QUrl> &urls)
{
    if (platform::PhoneWindow *window = delegate.window()) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    for (const QUrl &url : urls)
        delegate.openURL(url);
}

} // namespace Launcher
