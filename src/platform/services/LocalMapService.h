#pragma once

#include "MapService.h"

namespace platform {

// The map service kept local: calls go to the service journal; a test chooses whether
// starting succeeds.
class LocalMapService : public MapService
{
public:
    bool start(const QString &accessKey) override;
    void willBackGround() override;
    void didForeground() override;

    void setStartAnswer(bool answer) { m_startAnswer = answer; }
    QString accessKey() const { return m_key; }
    bool inForeground() const { return m_foreground; }

private:
    QString m_key;
    bool m_startAnswer = true;
    bool m_foreground = true;
};

} // namespace platform
