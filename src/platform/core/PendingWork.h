#pragma once

#include <QHash>
#include <QObject>

namespace platform {

// Counts work that an object started and that has not reported yet (server calls, in
// practice). The network manager retains the screen that made a call and releases it after
// the completion ran; the navigation stack deletes a popped screen only once its count is
// zero, so a late completion never reaches freed memory.
class PendingWork : public QObject
{
    Q_OBJECT
public:
    static PendingWork &instance();

    void retain(QObject *owner);
    void release(QObject *owner);
    int count(QObject *owner) const;

    // Deletes `owner` (deleteLater) now if nothing is pending, else once the count drops to zero.
    void deleteWhenIdle(QObject *owner);

Q_SIGNALS:
    void drained(QObject *owner);

private:
    QHash<QObject *, int> m_counts;
    QHash<QObject *, bool> m_deleteWhenIdle;
};

} // namespace platform
