/*
 * Derives a trade number from the clock: 1.5 seconds gives "15000".
 */
#include "AlipayToolKit.h"

#include "platform/core/Clock.h"

QString AlipayToolKit::genTradeNoWithTime()
{
    return QString::number(qint64(platform::Clock::instance().timeIntervalSince1970() * 10000));
}
