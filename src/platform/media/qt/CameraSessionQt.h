#pragma once

#include "platform/media/CameraSession.h"

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoSink;
class QCameraDevice;

namespace platform {

// The camera session on Qt Multimedia: the camera, its capture session, a still-image capture
// and a video sink for the preview.
class CameraSessionQt : public CameraSession
{
    Q_OBJECT
public:
    CameraSessionQt(const QCameraDevice &device, QObject *parent = nullptr);
    ~CameraSessionQt() override;

    void start() override;
    bool isReadyForCapture() const override;
    void capture() override;

private:
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QImageCapture *m_capture = nullptr;
    QVideoSink *m_sink = nullptr;
};

} // namespace platform
