#pragma once

#include <QString>

namespace platform {

// The map service: started with an access key, told when the application goes to the
// background and comes back. GUI thread only.
class MapService
{
public:
    virtual ~MapService();

    // False when the service could not start.
    virtual bool start(const QString &accessKey) = 0;
    virtual void willBackGround() = 0;
    virtual void didForeground() = 0;
};

} // namespace platform
