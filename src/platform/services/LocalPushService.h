#pragma once

#include "PushService.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

class QFileSystemWatcher;

namespace platform {

class Timer;

// Push without any outside service. It records every call in the service journal, hands
// out a device token on registration (a fixed random one, or the one a test sets), and
// delivers payloads as the phone would when a test or the user asks it to.
class LocalPushService
    : public QObject
    , public PushService
{
public:
    explicit LocalPushService(QObject *parent = nullptr);

    void startWithAppkey(const QString &appKey, const QVariantMap &launchOptions) override;
    void setLogEnabled(bool on) override;
    void setAutoAlert(bool on) override;
    void registerDeviceToken(const QByteArray &deviceToken) override;
    void didReceiveRemoteNotification(const QVariantMap &payload) override;
    void setRegistrationHandlers(TokenHandler onToken, ErrorHandler onError,
                                 SettingsHandler onSettings = {}) override;
    void setNotificationHandler(NotificationHandler handler) override;
    void registerUserNotificationSettings(int types, const QVariantList &categories) override;
    void registerForRemoteNotifications(int types) override;
    QVariantMap takeLaunchNotification() override;
    void cancelAllLocalNotifications() override;

    // Driving the answers.
    void setDeviceToken(const QByteArray &token) { m_token = token; }
    QByteArray deviceToken() const { return m_token; }
    // How long the push service takes to answer a registration. A phone's answer needs a
    // trip to the push service, so it never arrives before the first screen is drawn.
    static constexpr int defaultRegistrationDelayMs = 50;
    void setRegistrationDelay(int ms) { m_delayMs = ms; }
    // A non-empty error makes the next registrations fail with it.
    void setRegistrationError(const QString &error) { m_error = error; }
    // Delivers a payload now (Active, Background) or keeps it for the next launch (Launch).
    // Answers false when an Active or Background delivery found no handler.
    bool deliver(const QVariantMap &payload, ApplicationState state = ApplicationState::Active);
    // The usual payload: {"aps": {"alert": alert, "zidingyi": JSON text of `own`}}.
    static QVariantMap payload(const QString &alert, const QVariantMap &own);
    // Every "*.json" file dropped into `folder` is delivered and removed; a name ending in
    // ".background.json" or ".launch.json" arrives as a tapped notification. Lets a user
    // exercise push. A file is taken only once it is complete: it holds a JSON object and
    // has not changed for settleMs. One that still holds no JSON object after giveUpMs
    // without a change is moved, unread, into the sub-folder "unreadable", with a warning.
    void watchFolder(const QString &folder);
    static constexpr int settleMs = 300;
    static constexpr int giveUpMs = 5000;
    // Files of the folder seen but not yet taken or moved aside.
    int pendingFiles() const { return int(m_seen.size()); }
    // At start, before the launch notification is taken: the first "*.launch.json" file in
    // `folder` (by name) that holds a JSON object becomes the notification that launched the
    // application, and is removed. Answers whether there was one.
    bool takeLaunchFile(const QString &folder);

    // What the service was told.
    QString appKey() const { return m_appKey; }
    bool logEnabled() const { return m_log; }
    bool autoAlert() const { return m_autoAlert; }
    int registeredTypes() const { return m_types; }
    QByteArray registeredToken() const { return m_registeredToken; }
    QVariantList receivedPayloads() const { return m_received; }

private:
    void scanFolder();
    void moveAside(const QString &name);
    // The payload a file holds; `readable` is false unless it opened and holds a JSON object.
    static QVariantMap readPayloadFile(const QString &path, bool *readable);

    // What a look at a file found, to tell when it stopped changing.
    struct Seen
    {
        qint64 size = -1;
        QDateTime modified;
        qint64 unchangedSinceMs = 0;
    };

    TokenHandler m_onToken;
    ErrorHandler m_onError;
    SettingsHandler m_onSettings;
    NotificationHandler m_onNotification;
    QByteArray m_token;
    QString m_error;
    QVariantMap m_launch;
    QString m_appKey;
    bool m_log = false;
    bool m_autoAlert = true;
    int m_types = 0;
    QByteArray m_registeredToken;
    QVariantList m_received;
    QFileSystemWatcher *m_watcher = nullptr;
    Timer *m_poll = nullptr;
    QHash<QString, Seen> m_seen;
    int m_delayMs = defaultRegistrationDelayMs;
    QString m_folder;
};

} // namespace platform
