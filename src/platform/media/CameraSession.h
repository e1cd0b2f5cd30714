#pragma once

#include <QImage>
#include <QObject>

namespace platform {

// The machine's camera: a live preview and a shutter. Made by the media module on first use,
// like the other media stand-ins, so that nothing of Qt Multimedia loads before a camera is
// asked for. Every call and signal belongs to the thread that made it (the GUI thread).
class CameraSession : public QObject
{
    Q_OBJECT
public:
    // Whether the machine has a camera; false where the media module cannot be loaded.
    static bool hasCamera();
    // A session on the default camera, not yet started; nullptr when there is none.
    static CameraSession *create(QObject *parent = nullptr);

    explicit CameraSession(QObject *parent = nullptr);
    ~CameraSession() override;

    virtual void start() = 0;
    virtual bool isReadyForCapture() const = 0;
    // Takes a picture; it arrives through imageCaptured.
    virtual void capture() = 0;

Q_SIGNALS:
    void previewChanged(const QImage &frame);
    void imageCaptured(const QImage &image);
    void readyForCaptureChanged(bool ready);
    // The camera broke off or cannot be used.
    void failed();
};

} // namespace platform
