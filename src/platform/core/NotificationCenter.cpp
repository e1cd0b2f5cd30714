/*
 * Keeps a list of handlers by name and owner, and calls the matching ones directly from
 * postNotification(), in the order they were added. Nothing here is locked, so registration,
 * removal and posting belong on one thread. Entries leave the list on request or when their owner
 * is destroyed.
 */
#include "NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *owner, const QString &name, Handler handler)
{
    if (!owner || !handler)
        return;
    m_entries.push_back({owner, name, std::move(handler), m_nextId++});
    // One connection per owner is enough however many names it observes. It outlasts
    // removeObserver(), so an owner that registers again is not connected twice.
    if (!m_watchedOwners.contains(owner)) {
        m_watchedOwners.insert(owner);
        connect(owner, &QObject::destroyed, this, [this, owner] {
            m_watchedOwners.remove(owner);
            removeObserver(owner);
        });
    }
}

void NotificationCenter::removeObserver(QObject *owner)
{
    std::erase_if(m_entries,
                  [owner](const Entry &e) { return e.owner.isNull() || e.owner == owner; });
}

void NotificationCenter::removeObserver(QObject *owner, const QString &name)
{
    std::erase_if(m_entries, [&](const Entry &e) {
        return e.owner.isNull() || (e.owner == owner && e.name == name);
    });
}

void NotificationCenter::postNotification(const QString &name, const QVariant &object,
                                          const QVariantMap &userInfo)
{
    const Notification note {name, object, userInfo};
    // Handlers may add or remove observers; walk a snapshot of ids and look each up again.
    std::vector<quint64> ids;
    for (const Entry &e : m_entries) {
        if (e.name == name)
            ids.push_back(e.id);
    }
    for (quint64 id : ids) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [id](const Entry &e) { return e.id == id; });
        // An observer removed by an earlier handler is skipped, and one added during this post
        // waits for the next.
        if (it == m_entries.end() || it->owner.isNull())
            continue;
        // Called through a copy: the handler may change m_entries, which would invalidate `it` and
        // could destroy the function while it runs.
        Handler handler = it->handler;
        handler(note);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [&](const Entry &e) { return !e.owner.isNull() && e.name == name; }));
}

} // namespace platform
