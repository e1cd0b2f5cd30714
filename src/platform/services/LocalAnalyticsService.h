#pragma once

#include "AnalyticsService.h"

#include <QStringList>

namespace platform {

// Analytics kept on the device: every call goes to the service journal, and the pages and
// events are listed in order for tests.
class LocalAnalyticsService : public AnalyticsService
{
public:
    void startWithAppkey(const QString &appKey, int reportPolicy,
                         const QString &channelId) override;
    void setAppVersion(const QString &version) override;
    void beginLogPageView(const QString &page) override;
    void endLogPageView(const QString &page) override;
    void event(const QString &eventId) override;

    QString appKey() const { return m_appKey; }
    int reportPolicy() const { return m_policy; }
    QString channelId() const { return m_channel; }
    QString appVersion() const { return m_version; }
    // "begin:PageIndex", "end:PageIndex" in the order they were told.
    QStringList pageViews() const { return m_pages; }
    QStringList events() const { return m_events; }
    // Pages begun and not yet ended.
    QStringList openPages() const { return m_open; }

private:
    QString m_appKey;
    int m_policy = -1;
    QString m_channel;
    QString m_version;
    QStringList m_pages;
    QStringList m_events;
    QStringList m_open;
};

} // namespace platform
