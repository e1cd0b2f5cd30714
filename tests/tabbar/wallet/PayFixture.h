/*
 * Helpers for payment tests that fill or clear the merchant settings in the process environment,
 * build an activity record, and drive the clock and the network queue forward. The environment
 * outlives a test function, so values from setMerchant stay in force until clearMerchant runs.
 */
#pragma once

#include "QueueIdle.h"
#include "ScreenStage.h"
#include "payment/PaySupport.h"

#include "common/DBModel.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/ui/Screen.h"

#include <QtTest>

namespace paytest {

// Made-up merchant values of these tests only.
inline const char partner[] = "test-partner-4242";
inline const char seller[] = "seller@merchant.test";
inline const char notifyBase[] = "http://notify-host.test/";
inline const char showHost[] = "m.pay.test";

inline void setMerchant(const QString &key)
{
    qputenv("VELMORA_PAY_PARTNER", partner);
    qputenv("VELMORA_PAY_SELLER", seller);
    qputenv("VELMORA_PAY_NOTIFY", notifyBase);
    qputenv("VELMORA_PAY_SHOW", showHost);
    qputenv("VELMORA_PAY_KEY", key.toLatin1());
}

inline void clearMerchant()
{
    // These are the names setMerchant writes; one added there but not here would leak its value
    // into later tests.
    for (const char *name : {"VELMORA_PAY_PARTNER", "VELMORA_PAY_SELLER", "VELMORA_PAY_NOTIFY",
                             "VELMORA_PAY_SHOW", "VELMORA_PAY_KEY"})
        qunsetenv(name);
}

// An activity record as the activity page hands it over.
inline QVariantMap activity(const QVariant &cost, const QVariant &people = QString())
{
    return {{"cost", cost},
            {"id", "12"},
            {"title", QStringLiteral("周末观影会")},
            {"book_start_time", "12月20日"},
            {"book_end_time", "12月27日"},
            {"address", QStringLiteral("北京市朝阳区")},
            {"narrow_num", "30"},
            {"activity_user_info", people}};
}

inline void settle(int ms = 1000)
{
    // The clock moves first, so that events posted by work falling due are delivered right after.
    platform::Clock::instance().advance(ms);
    QCoreApplication::processEvents();
}

// Every request made has been answered and its completion has run.
inline void waitIdle()
{
    // A timeout fails the test but returns only from this helper; the calling test runs on.
    QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0);
    QCoreApplication::processEvents();
}

} // namespace paytest
