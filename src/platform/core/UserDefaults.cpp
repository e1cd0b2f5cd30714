/*
 * Holds the settings in memory as one JSON object and rewrites the whole file after each change.
 * Reads are answered from memory, so outside edits to the file show only after reload(). Public
 * methods take the mutex; load() and save() do not, because their callers already hold it and it
 * is not recursive.
 */
#include "UserDefaults.h"

#include "Paths.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>

namespace platform {

UserDefaults &UserDefaults::standard()
{
    static UserDefaults instance;
    return instance;
}

UserDefaults::UserDefaults()
{
    load();
}

QString UserDefaults::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void UserDefaults::reload()
{
    QMutexLocker lock(&m_mutex);
    load();
}

void UserDefaults::load()
{
    m_path = Paths::preferences() + "/velmora.json";
    // Cleared first, so a missing or unreadable file leaves an empty store and not the values of
    // the previous path.
    m_values = QJsonObject();
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the damaged file for inspection and start empty, as a fresh install would.
        const QString aside
            = m_path + ".corrupt-" + QString::number(QDateTime::currentMSecsSinceEpoch());
        QFile::rename(m_path, aside);
        return;
    }
    m_values = doc.object();
}

bool UserDefaults::save()
{
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), which also
    // returns false if an earlier write failed.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    return file.commit();
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_values.contains(key))
        return {};
    return m_values.value(key).toVariant();
}

QString UserDefaults::stringForKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = m_values.value(key);
    // No conversion takes place: a stored number 5 gives the null text, not "5".
    return value.isString() ? value.toString() : QString();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key).toObject().toVariantMap();
}

bool UserDefaults::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    // An invalid QVariant removes the key, so storing the result of a lookup that found nothing
    // does not create an entry.
    if (!value.isValid()) {
        m_values.remove(key);
    } else {
        m_values.insert(key, QJsonValue::fromVariant(value));
    }
    // A failed write leaves the new value in memory; synchronize() tries again and reports the
    // result.
    save();
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_values.remove(key);
    save();
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    return save();
}

} // namespace platform
