#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

// One call that the application made of an outside service.
struct ServiceCall
{
    QString service; // "push", "analytics", "share", "chat", "payment", "map"
    QString name; // the operation, e.g. "startWithAppkey"
    QVariantList args;

    QString label() const { return service + '.' + name; }
};

// The ordered record of every call made of the local outside services, across all of
// them, so a test can check both what each was told and in which order.
class ServiceJournal
{
public:
    static ServiceJournal &shared();

    void record(const QString &service, const QString &name, const QVariantList &args = {});
    QList<ServiceCall> calls() const { return m_calls; }
    // The calls of one service only.
    QList<ServiceCall> calls(const QString &service) const;
    // "service.name" of every call in order, optionally of one service only.
    QStringList labels(const QString &service = {}) const;
    // The last call of that service and name, or an empty record.
    ServiceCall last(const QString &service, const QString &name) const;
    int count(const QString &service, const QString &name) const;
    void clear() { m_calls.clear(); }

private:
    ServiceJournal() = default;
    QList<ServiceCall> m_calls;
};

} // namespace platform
