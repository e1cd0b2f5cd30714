/*
 * Keeps a count per owner and puts off a requested deletion until the last release(). Each
 * retain() needs one release(); an owner destroyed early is dropped from both tables.
 */
#include "PendingWork.h"

namespace platform {

PendingWork &PendingWork::instance()
{
    static PendingWork work;
    return work;
}

void PendingWork::retain(QObject *owner)
{
    if (!owner)
        return;
    if (!m_counts.contains(owner)) {
        // An owner deleted by someone else must not leave a dangling key behind.
        connect(owner, &QObject::destroyed, this, [this, owner] {
            m_counts.remove(owner);
            m_deleteWhenIdle.remove(owner);
        });
    }
    ++m_counts[owner];
}

void PendingWork::release(QObject *owner)
{
    auto it = m_counts.find(owner);
    // No entry means the owner was never retained or is already gone, so its address is not
    // dereferenced.
    if (it == m_counts.end())
        return;
    if (--it.value() > 0)
        return;
    // The entry goes before the signal, so slots of drained() already see a count of zero.
    m_counts.erase(it);
    disconnect(owner, &QObject::destroyed, this, nullptr);
    Q_EMIT drained(owner);
    if (m_deleteWhenIdle.take(owner))
        owner->deleteLater();
}

int PendingWork::count(QObject *owner) const
{
    return m_counts.value(owner, 0);
}

void PendingWork::deleteWhenIdle(QObject *owner)
{
    if (!owner)
        return;
    if (count(owner) == 0) {
        owner->deleteLater();
        return;
    }
    m_deleteWhenIdle.insert(owner, true);
}

} // namespace platform
