#pragma once

#include <QString>

namespace platform {

// Usage analytics: pages seen and user actions, reported under fixed names. GUI thread only.
class AnalyticsService
{
public:
    virtual ~AnalyticsService();

    virtual void startWithAppkey(const QString &appKey, int reportPolicy, const QString &channelId)
        = 0;
    virtual void setAppVersion(const QString &version) = 0;
    virtual void beginLogPageView(const QString &page) = 0;
    virtual void endLogPageView(const QString &page) = 0;
    virtual void event(const QString &eventId) = 0;
};

} // namespace platform
