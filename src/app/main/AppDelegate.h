#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/services/ChatPlatformDelegate.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

class V4IndexViewController;

namespace platform {
class PhoneWindow;
}

// The application delegate: it starts the outside services in their order,
// makes the one window with the first-run guide or the home feed, routes the
// URLs that outside applications open it with, registers for push, keeps every
// arriving message in the inbox and opens the message list for a notification
// the user tapped. GUI thread only.
class AppDelegate
    : public QObject
    , public platform::ChatPlatformDelegate
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch options key of a launch by notification.
    static constexpr const char *RemoteNotificationKey = "remoteNotification";

    // Launch.
    bool willFinishLaunchingWithOptions(const QVariantMap &launchOptions);
    bool didFinishLaunchingWithOptions(const QVariantMap &launchOptions);
    bool isFirst();
    void initUmeng();

    // Opening by URL.
    bool openURL(const QUrl &url, const QString &sourceApplication = {},
                 const QVariant &annotation = {});
    bool handleOpenURL(const QUrl &url);
    void onResp(const platform::ChatResponse &response) override;

    // Life cycle.
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();

    // Push.
    void registrationMessage();
    void didRegisterUserNotificationSettings(int types);
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const QString &error);
    void didReceiveRemoteNotification(const QVariantMap &userInfo);
    void addMessageFromRemoteNotification(const QVariantMap &userInfo, bool updateUI);
    void presentView(const platform::Notification &notification);
    // A JSON object text as a map; nothing (an invalid QVariant) for no text, bad
    // JSON or JSON that is not an object.
    static QVariant dictionaryWithJsonString(const QString &jsonString);
    // The token's text as the phone writes data: "<0a1b2c3d 4e5f...>".
    static QString dataDescription(const QByteArray &data);

    static qint64 fileSizeAtPath(const QString &path);
    void removeNotification();

    platform::PhoneWindow *window() const { return m_window; }
    // The home feed made the root at launch; empty on a first run.
    V4IndexViewController *test() const;
    bool isBackground() const { return m_isBackground; }
    // How often the device was made to vibrate (the desktop has nothing to
    // vibrate).
    int vibrationCount() const { return m_vibrations; }

private:
    void vibrate();
    void showPendingInbox();
    void updateBadge(int unread);

    platform::PhoneWindow *m_window = nullptr;
    QPointer<V4IndexViewController> m_test;
    bool m_isBackground = false;
    bool m_observing = false;
    // "PresentView" arrived before any root screen existed.
    bool m_inboxPending = false;
    int m_vibrations = 0;
};
