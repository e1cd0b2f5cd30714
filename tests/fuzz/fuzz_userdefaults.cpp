// The user-defaults file as whatever bytes lie on disk: read at start, asked for the
// application's keys, then written and read again.
#include "FuzzSupport.h"

#include "app/state/DefaultsKeys.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString path = defaults.filePath();
    // A damaged file is moved aside on reading; the asides of earlier inputs go first.
    QDir folder = QFileInfo(path).dir();
    for (const QString &name : folder.entryList(QDir::Files))
        folder.remove(name);
    {
        QFile file(path);
        fuzz::check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                    "the input is written");
    }
    defaults.reload();

    QStringList keys {DefaultsKeys::vy_userid,
                      DefaultsKeys::vytoken,
                      DefaultsKeys::isFirst,
                      DefaultsKeys::myHead,
                      DefaultsKeys::vy_rmb,
                      DefaultsKeys::TingTong,
                      DefaultsKeys::kAllColorDict,
                      DefaultsKeys::kMaxRequestCount,
                      DefaultsKeys::kAudioAlertSetting};
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    keys += object.keys().mid(0, 8);
    for (const QString &key : std::as_const(keys)) {
        const QVariant value = defaults.objectForKey(key);
        fuzz::check(value.isValid() == defaults.contains(key), "a key is there or not");
        defaults.stringForKey(key);
        defaults.dictionaryForKey(key);
    }

    // Whatever was read survives a write and a new read.
    if (!keys.isEmpty()) {
        const QString key = keys.last();
        const QVariant before = defaults.objectForKey(key);
        defaults.setObject(QStringLiteral("fuzz"), DefaultsKeys::vy_userid);
        fuzz::check(defaults.synchronize(), "the defaults are written");
        defaults.reload();
        fuzz::check(defaults.stringForKey(DefaultsKeys::vy_userid) == QLatin1String("fuzz"),
                    "a written text reads back");
        if (key != DefaultsKeys::vy_userid)
            fuzz::check(defaults.objectForKey(key) == before, "other keys stay as they were");
    }
    return 0;
}
