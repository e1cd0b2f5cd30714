#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace platform {

struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// Named notifications delivered synchronously on the posting thread (the GUI thread in
// this application). An observer belongs to an owner object and goes away with it, so a
// deleted screen is never called.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    void addObserver(QObject *owner, const QString &name, Handler handler);
    void removeObserver(QObject *owner);
    void removeObserver(QObject *owner, const QString &name);
    void postNotification(const QString &name, const QVariant &object = {},
                          const QVariantMap &userInfo = {});
    int observerCount(const QString &name) const;

private:
    struct Entry
    {
        QPointer<QObject> owner;
        QString name;
        Handler handler;
        quint64 id;
    };
    std::vector<Entry> m_entries;
    QSet<QObject *> m_watchedOwners;
    quint64 m_nextId = 1;
};

} // namespace platform
