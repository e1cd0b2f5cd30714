#pragma once

#include "platform/media/AudioRecorder.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class QObject;

namespace platform {

class AudioPlayer;
class StreamingAudioPlayer;
class CameraSession;
class ThumbnailGenerator;
class VideoBackend;

// The media stand-ins on Qt Multimedia. They live in a module of their own that is loaded
// when the first sound, recording, video, thumbnail or camera needs it, so that starting the
// application loads neither Qt Multimedia nor the audio libraries behind it.
class MediaBackends
{
public:
    virtual ~MediaBackends() = default;

    virtual AudioPlayer *makeAudioPlayer(const QUrl &url, const QByteArray &data) = 0;
    virtual void warmUpAudioPlayer() = 0;
    virtual AudioRecorder *makeAudioRecorder(const QString &filePath,
                                             const AudioRecorderSettings &settings)
        = 0;
    virtual StreamingAudioPlayer *makeStreamingAudioPlayer(QObject *parent) = 0;
    virtual VideoBackend *makeVideoBackend(QObject *parent) = 0;
    virtual ThumbnailGenerator *makeThumbnailGenerator(const QUrl &asset, QObject *parent) = 0;
    virtual bool hasCamera() = 0;
    // A session on the default camera; nullptr when the machine has none.
    virtual CameraSession *makeCameraSession(QObject *parent) = 0;

    // The module's implementations, loaded on the first call; nullptr (with one warning)
    // where the module cannot be loaded.
    static MediaBackends *qt();
};

} // namespace platform

// The module's one entry point.
extern "C" platform::MediaBackends *velmoraMediaBackends();
