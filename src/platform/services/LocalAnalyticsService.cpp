/*
 * Keeps analytics calls in memory and writes them to the shared journal through note(). Each
 * method updates its own fields and then journals the call. Page begins and ends feed both an
 * ordered history and the list of open pages.
 */
#include "LocalAnalyticsService.h"

#include "ServiceJournal.h"

namespace platform {

namespace {
void note(const QString &name, const QVariantList &args = {})
{
    ServiceJournal::shared().record("analytics", name, args);
}
} // namespace

void LocalAnalyticsService::startWithAppkey(const QString &appKey, int reportPolicy,
                                            const QString &channelId)
{
    m_appKey = appKey;
    m_policy = reportPolicy;
    m_channel = channelId;
    note("startWithAppkey", {appKey, reportPolicy, channelId});
}

void LocalAnalyticsService::setAppVersion(const QString &version)
{
    m_version = version;
    note("setAppVersion", {version});
}

void LocalAnalyticsService::beginLogPageView(const QString &page)
{
    m_pages.append("begin:" + page);
    m_open.append(page);
    note("beginLogPageView", {page});
}

void LocalAnalyticsService::endLogPageView(const QString &page)
{
    m_pages.append("end:" + page);
    // Only one match is removed: a page begun twice and ended once is still open once.
    m_open.removeOne(page);
    note("endLogPageView", {page});
}

void LocalAnalyticsService::event(const QString &eventId)
{
    m_events.append(eventId);
    note("event", {eventId});
}

} // namespace platform
