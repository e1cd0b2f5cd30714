/*
 * Runs one camera for a live preview and still pictures. The constructor ties camera, video sink
 * and still capture together in one capture session, all owned by this object. After start(),
 * preview frames go out as previewChanged, the picture asked for by capture() as imageCaptured,
 * and camera errors as failed().
 */
#include "CameraSessionQt.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform {

CameraSessionQt::CameraSessionQt(const QCameraDevice &device, QObject *parent)
    : CameraSession(parent)
    , m_camera(new QCamera(device, this))
    , m_session(new QMediaCaptureSession(this))
    , m_capture(new QImageCapture(this))
    , m_sink(new QVideoSink(this))
{
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoSink(m_sink);
    // The conversion to a QImage runs in this slot, once for each frame the sink reports.
    connect(m_sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) { Q_EMIT previewChanged(frame.toImage()); });
    connect(m_capture, &QImageCapture::imageCaptured, this,
            [this](int, const QImage &image) { Q_EMIT imageCaptured(image); });
    connect(m_capture, &QImageCapture::readyForCaptureChanged, this,
            &CameraSession::readyForCaptureChanged);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            Q_EMIT failed();
    });
}

CameraSessionQt::~CameraSessionQt() = default;

void CameraSessionQt::start()
{
    m_camera->start();
}

bool CameraSessionQt::isReadyForCapture() const
{
    return m_capture->isReadyForCapture();
}

void CameraSessionQt::capture()
{
    // Only asks for the picture; it arrives later through the imageCaptured connection made in the
    // constructor.
    m_capture->capture();
}

} // namespace platform
