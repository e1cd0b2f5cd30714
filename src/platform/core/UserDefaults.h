#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QVariant>

namespace platform {

// The phone's user-defaults store: keys and values kept as one JSON object in
// Library/Preferences/velmora.json. Every write goes to disk atomically, so a crash
// never leaves half a file. Texts stay texts ("0" is the text "0").
class UserDefaults
{
public:
    static UserDefaults &standard();

    // Absent key: an invalid QVariant.
    QVariant objectForKey(const QString &key) const;
    // Absent key or a value that is no text: the null QString.
    QString stringForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    bool contains(const QString &key) const;

    void setObject(const QVariant &value, const QString &key);
    void removeObjectForKey(const QString &key);
    // Writes now; returns false when the file could not be written.
    bool synchronize();

    QString filePath() const;
    // Reads the file again (tests, after moving the application home).
    void reload();

private:
    UserDefaults();
    void load();
    bool save();

    mutable QMutex m_mutex;
    QJsonObject m_values;
    QString m_path;
};

} // namespace platform
