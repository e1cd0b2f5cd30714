/*
 * Keeps one list for the whole process, appended to in call order. The queries scan it and return
 * copies, so a result does not change with later records or a clear().
 */
#include "ServiceJournal.h"

namespace platform {

ServiceJournal &ServiceJournal::shared()
{
    static ServiceJournal journal;
    return journal;
}

void ServiceJournal::record(const QString &service, const QString &name, const QVariantList &args)
{
    m_calls.append({service, name, args});
}

QList<ServiceCall> ServiceJournal::calls(const QString &service) const
{
    QList<ServiceCall> found;
    for (const ServiceCall &c : m_calls) {
        if (c.service == service)
            found.append(c);
    }
    return found;
}

QStringList ServiceJournal::labels(const QString &service) const
{
    QStringList out;
    for (const ServiceCall &c : m_calls) {
        // An empty name selects every service here, while calls(service) would compare it
        // literally.
        if (service.isEmpty() || c.service == service)
            out.append(c.label());
    }
    return out;
}

ServiceCall ServiceJournal::last(const QString &service, const QString &name) const
{
    // Searched from the end, so the first match is the latest call.
    for (auto it = m_calls.crbegin(); it != m_calls.crend(); ++it) {
        if (it->service == service && it->name == name)
            return *it;
    }
    return {};
}

int ServiceJournal::count(const QString &service, const QString &name) const
{
    int n = 0;
    for (const ServiceCall &c : m_calls) {
        if (c.service == service && c.name == name)
            ++n;
    }
    return n;
}

} // namespace platform
