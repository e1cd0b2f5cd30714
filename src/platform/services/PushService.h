#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

// How a notification reaches the application, as the phone delivers it.
enum class ApplicationState {
    Active, // the application is in front
    Background, // the user tapped the notification while the application was in the background
    Launch, // the user tapped it while the application was not running: it opens the launch
};

// Remote notifications: the push service proper (started with a key, told of tokens and
// arrivals) together with the phone's side of it (registration, the device token, delivery,
// and the application's local notifications). Used on the GUI thread only; every handler is called
// there.
class PushService
{
public:
    // Notification types of a registration; combine them (7 = all three).
    enum Type { Badge = 1, Sound = 2, Alert = 4 };

    using TokenHandler = std::function<void(const QByteArray &deviceToken)>;
    using ErrorHandler = std::function<void(const QString &error)>;
    using SettingsHandler = std::function<void(int types)>;
    using NotificationHandler
        = std::function<void(const QVariantMap &payload, ApplicationState state)>;

    // The launch options key under which a launch by notification hands its payload.
    static constexpr const char *LaunchNotificationKey = "remoteNotification";

    virtual ~PushService();

    virtual void startWithAppkey(const QString &appKey, const QVariantMap &launchOptions) = 0;
    virtual void setLogEnabled(bool on) = 0;
    // Off: the service shows nothing itself when a notification arrives in front.
    virtual void setAutoAlert(bool on) = 0;
    virtual void registerDeviceToken(const QByteArray &deviceToken) = 0;
    virtual void didReceiveRemoteNotification(const QVariantMap &payload) = 0;

    // Where registration answers and notifications go; set them before registering.
    virtual void setRegistrationHandlers(TokenHandler onToken, ErrorHandler onError,
                                         SettingsHandler onSettings = {})
        = 0;
    virtual void setNotificationHandler(NotificationHandler handler) = 0;
    // `categories`: one map per category ({"identifier", "actions": [{"identifier",
    // "title", ...}]}), kept as given.
    virtual void registerUserNotificationSettings(int types, const QVariantList &categories) = 0;
    // Answers later, through the token or the error handler.
    virtual void registerForRemoteNotifications(int types) = 0;
    // The notification that launched the application, once; empty when there was none.
    virtual QVariantMap takeLaunchNotification() = 0;

    virtual void cancelAllLocalNotifications() = 0;
};

} // namespace platform
