// The module's entry point: the media stand-ins on Qt Multimedia.
#include "platform/media/MediaBackends.h"
#include "platform/media/qt/AudioPlayerQt.h"
#include "platform/media/qt/AudioRecorderQt.h"
#include "platform/media/qt/CameraSessionQt.h"
#include "platform/media/qt/StreamingAudioPlayerQt.h"
#include "platform/media/qt/ThumbnailGeneratorQt.h"
#include "platform/media/qt/VideoBackendQt.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace {

// Hands out the Qt Multimedia implementations behind the platform's abstract interfaces. It holds
// no state of its own, so one instance can serve all callers.
class QtMediaBackends : public platform::MediaBackends
{
public:
    platform::AudioPlayer *makeAudioPlayer(const QUrl &url, const QByteArray &data) override
    {
        return platform::AudioPlayerQt::make(url, data);
    }
    void warmUpAudioPlayer() override { platform::AudioPlayerQt::warmUp(); }
    platform::AudioRecorder *
    makeAudioRecorder(const QString &filePath,
                      const platform::AudioRecorderSettings &settings) override
    {
        // Made without a parent, unlike the objects below that take one, so no parent object will
        // delete it.
        return new platform::AudioRecorderQt(filePath, settings);
    }
    platform::StreamingAudioPlayer *makeStreamingAudioPlayer(QObject *parent) override
    {
        return new platform::StreamingAudioPlayerQt(parent);
    }
    platform::VideoBackend *makeVideoBackend(QObject *parent) override
    {
        return new platform::VideoBackendQt(parent);
    }
    platform::ThumbnailGenerator *makeThumbnailGenerator(const QUrl &asset,
                                                         QObject *parent) override
    {
        return new platform::ThumbnailGeneratorQt(asset, parent);
    }
    // Asks the system anew on each call, so a camera plugged in or removed later changes the
    // answer.
    bool hasCamera() override { return !QMediaDevices::videoInputs().isEmpty(); }
    platform::CameraSession *makeCameraSession(QObject *parent) override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        // Without a default camera the result is nullptr, which the caller has to check for.
        return device.isNull() ? nullptr : new platform::CameraSessionQt(device, parent);
    }
};

} // namespace

// C linkage keeps the exported symbol unmangled, so it can be looked up by its plain name.
extern "C" Q_DECL_EXPORT platform::MediaBackends *velmoraMediaBackends()
{
    // Built on the first call and shared by later ones; callers get a pointer to a static object
    // and must not delete it.
    static QtMediaBackends backends;
    return &backends;
}
