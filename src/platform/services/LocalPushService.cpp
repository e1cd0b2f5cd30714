/*
 * Simulates the phone's push service: registrations are answered through handlers, and payloads
 * come from deliver() or from JSON files put in a folder. watchFolder() sets up a directory
 * watcher and a poll timer, which both lead to scanFolder(); that reads files which have stopped
 * changing and passes them to deliver(). deliver() keeps a launch payload for
 * takeLaunchNotification() and gives others to the notification handler. Handlers should be set
 * before watchFolder(), which scans at once.
 */
#include "LocalPushService.h"

#include "ServiceJournal.h"
#include "platform/core/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcPush, "velmora.push", QtInfoMsg)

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
    // bounded(256) excludes 256, so a byte takes a value from 0 to 255.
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
    // Answered from the event loop, after this call has returned. With this as the context object,
    // the answer is dropped if the service is destroyed first.
    QTimer::singleShot(0, this, [this, types] {
        if (m_onSettings)
            m_onSettings(types);
    });
}

void LocalPushService::registerForRemoteNotifications(int types)
{
    // Zero names no types, so those from registerUserNotificationSettings() stay in force.
    if (types)
        m_types = types;
    note("registerForRemoteNotifications", {types});
    // The phone answers a registration later, never inside the call.
    Timer::singleShot(m_delayMs, this, [this] {
        // m_error is read when the answer falls due, not when the registration was made. A
        // non-empty error replaces the token answer.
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
    // The exchange empties m_launch, so a launch notification is handed out once and a second call
    // gives an empty map.
    return std::exchange(m_launch, {});
}

void LocalPushService::cancelAllLocalNotifications()
{
    note("cancelAllLocalNotifications");
}

bool LocalPushService::deliver(const QVariantMap &payload, ApplicationState state)
{
    // A launch payload does not reach the handler; it waits here, and a newer one replaces it.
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
    // The own fields travel as JSON text, not as a nested map: own with id 7 puts the string
    // {"id":7} under zidingyi.
    const QString ownText
        = QString::fromUtf8(QJsonDocument::fromVariant(own).toJson(QJsonDocument::Compact));
    return {{"aps", QVariantMap {{"alert", alert}, {"zidingyi", ownText}}}};
}

void LocalPushService::watchFolder(const QString &folder)
{
    m_folder = folder;
    // Entries are keyed by bare file name, so those of an earlier folder could be taken for files
    // of the same name here.
    m_seen.clear();
    // The folder has to exist before addPath(), which cannot watch a missing path.
    QDir().mkpath(folder);
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scanFolder(); });
        // A file written in place changes without a change of the folder: while any is
        // waiting, the folder is looked at again.
        m_poll = new Timer(this);
        m_poll->setSingleShot(true);
        m_poll->setInterval(settleMs);
        connect(m_poll, &Timer::timeout, this, [this] { scanFolder(); });
    }
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    scanFolder();
}

// An empty object {} is a valid payload and gives an empty map, just as a failure does; only the
// readable flag tells them apart.
QVariantMap LocalPushService::readPayloadFile(const QString &path, bool *readable)
{
    QFile file(path);
    *readable = false;
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Half a payload is no JSON object yet: the writer has not finished.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    *readable = true;
    return document.object().toVariantMap();
}

// Takes the first readable launch file in name order and leaves further ones in place, where
// scanFolder() would deliver them as Background. There is no settling time here: a half-written
// file is skipped.
bool LocalPushService::takeLaunchFile(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList({"*.launch.json"}, QDir::Files, QDir::Name)) {
        bool readable = false;
        const QVariantMap payload = readPayloadFile(dir.filePath(name), &readable);
        if (readable) {
            QFile::remove(dir.filePath(name));
            return deliver(payload, ApplicationState::Launch);
        }
    }
    return false;
}

// The target is a subfolder, which scanFolder() does not enter, so a file moved there is not read
// again.
void LocalPushService::moveAside(const QString &name)
{
    QDir dir(m_folder);
    const QString aside = QStringLiteral("unreadable");
    dir.mkpath(aside);
    QString target = dir.filePath(aside + QLatin1Char('/') + name);
    // QFile::rename() does not overwrite, so a free name is sought: bad.json, then bad.json.1,
    // then bad.json.2.
    for (int n = 1; QFile::exists(target); ++n)
        target = dir.filePath(QStringLiteral("%1/%2.%3").arg(aside, name).arg(n));
    if (QFile::rename(dir.filePath(name), target))
        qCWarning(lcPush, "push file %s holds no JSON object; moved to %s", qPrintable(name),
                  qPrintable(target));
    else
        qCWarning(lcPush, "push file %s holds no JSON object and could not be moved aside",
                  qPrintable(name));
}

void LocalPushService::scanFolder()
{
    QDir dir(m_folder);
    const qint64 now = Clock::instance().currentMSecsSinceEpoch();
    const QFileInfoList files = dir.entryInfoList({"*.json"}, QDir::Files, QDir::Name);
    // Built afresh on each scan, so files that were delivered, moved or deleted drop out of
    // m_seen.
    QHash<QString, Seen> seen;
    QStringList gone;
    for (const QFileInfo &info : files) {
        const QString name = info.fileName();
        Seen look {info.size(), info.lastModified(), now};
        const auto before = m_seen.constFind(name);
        // With size and modification time as before, the file keeps its earlier start time; any
        // difference starts the wait again from now.
        if (before != m_seen.cend() && before->size == look.size
            && before->modified == look.modified)
            look.unchangedSinceMs = before->unchangedSinceMs;
        // A file unchanged since 1000 and looked at again at 1500 gives 500; a new or changed one
        // gives 0.
        const qint64 unchanged = now - look.unchangedSinceMs;
        bool readable = false;
        // The file is not opened until it has been still for settleMs, which gives its writer time
        // to finish.
        const QVariantMap payload
            = unchanged >= settleMs ? readPayloadFile(info.filePath(), &readable) : QVariantMap();
        if (readable) {
            // Removed before delivery, so a scan started from within the handler cannot deliver it
            // twice.
            QFile::remove(info.filePath());
            // A notification that would have launched the application was tapped, as far as
            // a running application can tell.
            const bool tapped = name.endsWith(".background.json") || name.endsWith(".launch.json");
            deliver(payload, tapped ? ApplicationState::Background : ApplicationState::Active);
            continue;
        }
        // Unreadable although unchanged for giveUpMs: no writer is taken to be still at work, and
        // moving the file aside stops it from keeping the poll going.
        if (unchanged >= giveUpMs) {
            moveAside(name);
            continue;
        }
        seen.insert(name, look);
    }
    m_seen = seen;
    // The timer is single-shot and restarted only while files are waiting, so an empty folder is
    // not polled.
    if (!m_seen.isEmpty() && m_poll && !m_poll->isActive())
        m_poll->start();
}

} // namespace platform
