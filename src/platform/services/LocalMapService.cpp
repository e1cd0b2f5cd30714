/*
 * Journals map service calls, keeping the last access key and a foreground flag for a test to
 * read; start() returns the preset answer.
 */
#include "LocalMapService.h"

#include "ServiceJournal.h"

namespace platform {

bool LocalMapService::start(const QString &accessKey)
{
    m_key = accessKey;
    ServiceJournal::shared().record("map", "start", {accessKey});
    return m_startAnswer;
}

void LocalMapService::willBackGround()
{
    m_foreground = false;
    ServiceJournal::shared().record("map", "willBackGround");
}

void LocalMapService::didForeground()
{
    m_foreground = true;
    ServiceJournal::shared().record("map", "didForeground");
}

} // namespace platform
