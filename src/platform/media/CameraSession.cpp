/*
 * Passes camera requests on to the media backends that MediaBackends::qt() returns.
 */
#include "CameraSession.h"

#include "platform/media/MediaBackends.h"

namespace platform {

bool CameraSession::hasCamera()
{
    MediaBackends *backends = MediaBackends::qt();
    return backends && backends->hasCamera();
}

CameraSession *CameraSession::create(QObject *parent)
{
    MediaBackends *backends = MediaBackends::qt();
    // Null backends mean no session, so callers must check the result before use.
    return backends ? backends->makeCameraSession(parent) : nullptr;
}

CameraSession::CameraSession(QObject *parent)
    : QObject(parent)
{ }

CameraSession::~CameraSession() = default;

} // namespace platform
