#include "LocalPushService.h"

#include "ServiceJournal.h"
#include "platform/core/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>

namespace platform {

namespace {
void note(const QString &name, const QVariantList &args = {})
{
    ServiceJournal::shared().record("push", name, args);
}
} // namespace

LocalPushService::LocalPushService(QObject *parent)
    : QObject(parent)
{
    // A device token is 32 bytes; this one stays the same for the life of the service.
    m_token.resize(32);
    for (char &c : m_token)
        c = char(QRandomGenerator::global()->bounded(256));
}

void LocalPushService::startWithAppkey(const QString &appKey, const QVariantMap &launchOptions)
{
    m_appKey = appKey;
    note("startWithAppkey", {appKey, launchOptions});
}

void LocalPushService::setLogEnabled(bool on)
{
    m_log = on;
    note("setLogEnabled", {on});
}

void LocalPushService::setAutoAlert(bool on)
{
    m_autoAlert = on;
    note("setAutoAlert", {on});
}

void LocalPushService::registerDeviceToken(const QByteArray &deviceToken)
{
    m_registeredToken = deviceToken;
    note("registerDeviceToken", {deviceToken});
}

void LocalPushService::didReceiveRemoteNotification(const QVariantMap &payload)
{
    m_received.append(payload);
    note("didReceiveRemoteNotification", {payload});
}

void LocalPushService::setRegistrationHandlers(TokenHandler onToken, ErrorHandler onError,
                                               SettingsHandler onSettings)
{
    m_onToken = std::move(onToken);
    m_onError = std::move(onError);
    m_onSettings = std::move(onSettings);
}

void LocalPushService::setNotificationHandler(NotificationHandler handler)
{
    m_onNotification = std::move(handler);
}

void LocalPushService::registerUserNotificationSettings(int types, const QVariantList &categories)
{
    m_types = types;
    note("registerUserNotificationSettings", {types, categories});
    QTimer::singleShot(0, this, [this, types] {
        if (m_onSettings)
            m_onSettings(types);
    });
}

void LocalPushService::registerForRemoteNotifications(int types)
{
    if (types)
        m_types = types;
    note("registerForRemoteNotifications", {types});
    // The phone answers a registration later, never inside the call.
    Timer::singleShot(m_delayMs, this, [this] {
        if (!m_error.isEmpty()) {
            if (m_onError)
                m_onError(m_error);
        } else if (m_onToken) {
            m_onToken(m_token);
        }
    });
}

QVariantMap LocalPushService::takeLaunchNotification()
{
    return std::exchange(m_launch, {});
}

void LocalPushService::cancelAllLocalNotifications()
{
    note("cancelAllLocalNotifications");
}

bool LocalPushService::deliver(const QVariantMap &payload, ApplicationState state)
{
    if (state == ApplicationState::Launch) {
        m_launch = payload;
        return true;
    }
    if (!m_onNotification)
        return false;
    m_onNotification(payload, state);
    return true;
}

QVariantMap LocalPushService::payload(const QString &alert, const QVariantMap &own)
{
    const QString ownText
        = QString::fromUtf8(QJsonDocument::fromVariant(own).toJson(QJsonDocument::Compact));
    return {{"aps", QVariantMap {{"alert", alert}, {"zidingyi", ownText}}}};
}

void LocalPushService::watchFolder(const QString &folder)
{
    m_folder = folder;
    QDir().mkpath(folder);
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scanFolder(); });
    }
    m_watcher->addPath(folder);
    scanFolder();
}

QVariantMap LocalPushService::readPayloadFile(const QString &path, bool *readable)
{
    QFile file(path);
    *readable = file.open(QIODevice::ReadOnly);
    if (!*readable)
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    // Whatever the file holds is delivered as it stands, as a real push would be.
    QVariantMap payload = QJsonDocument::fromJson(bytes).toVariant().toMap();
    if (payload.isEmpty())
        payload = {{"aps", QVariantMap {{"alert", QString::fromUtf8(bytes)}}}};
    return payload;
}

bool LocalPushService::takeLaunchFile(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList({"*.launch.json"}, QDir::Files, QDir::Name)) {
        bool readable = false;
        const QVariantMap payload = readPayloadFile(dir.filePath(name), &readable);
        if (readable)
            return deliver(payload, ApplicationState::Launch);
    }
    return false;
}

void LocalPushService::scanFolder()
{
    QDir dir(m_folder);
    const QStringList names = dir.entryList({"*.json"}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        bool readable = false;
        const QVariantMap payload = readPayloadFile(dir.filePath(name), &readable);
        if (!readable)
            continue;
        // A notification that would have launched the application was tapped, as far as a
        // running application can tell.
        const bool tapped = name.endsWith(".background.json") || name.endsWith(".launch.json");
        deliver(payload, tapped ? ApplicationState::Background : ApplicationState::Active);
    }
}

} // namespace platform
