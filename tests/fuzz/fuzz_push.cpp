// Push payloads as they arrive: a file dropped into the push folder (any bytes), its `aps`
// and the application's own part `zidingyi` (a JSON text, or an object from a lenient
// sender), stored in the message inbox and listed again.
#include "FuzzSupport.h"

#include "platform/services/LocalPushService.h"
#include "platform/services/ServiceJournal.h"
#include "usercentre/core/V5MessInbox.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const qint64 arrival = input.u32();
    const QByteArray bytes = input.rest();
    const QString folder = fuzz::home() + QStringLiteral("/push");
    QDir().mkpath(folder);
    {
        QFile file(folder + QStringLiteral("/0.launch.json"));
        fuzz::check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                    "the input is written");
    }

    platform::LocalPushService push;
    const QString path = folder + QStringLiteral("/0.launch.json");
    const bool isObject = QJsonDocument::fromJson(bytes).isObject();
    fuzz::check(push.takeLaunchFile(folder) == isObject, "a launch file is taken when whole");
    // A file that holds no JSON object is left where it lies, never deleted unread.
    fuzz::check(QFile::exists(path) != isObject, "only a taken file is removed");
    if (!isObject) {
        QFile::remove(path);
        return 0;
    }
    const QVariantMap payload = push.takeLaunchNotification();

    // The application's own part, read as the application delegate reads it.
    const QVariant own
        = payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("zidingyi"));
    QVariantMap parsed;
    if (own.typeId() == QMetaType::QVariantMap)
        parsed = own.toMap();
    else if (own.typeId() == QMetaType::QString)
        parsed = QJsonDocument::fromJson(own.toString().toUtf8()).object().toVariantMap();

    const QString key = V5MessInbox::addMessage(parsed, arrival);
    fuzz::check(!key.isEmpty(), "a message is stored");
    const QList<V5TuisongModel> messages = V5MessInbox::messages();
    fuzz::check(!messages.isEmpty() && V5MessInbox::unreadCount() > 0, "it is listed unread");
    V5MessInbox::markAllRead(messages.first().demand_id);
    V5MessInbox::markRead(key);
    // The inbox starts empty for every input, so its size stays small.
    V5TuisongModel::deleteWithWhere();
    platform::ServiceJournal::shared().clear();
    return 0;
}
