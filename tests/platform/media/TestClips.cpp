#include "TestClips.h"

#include <QDir>
#include <QFile>
#include <QMediaFormat>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

namespace testclips {

QString unavailableReason()
{
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        return QStringLiteral("ffmpeg is not installed");
    QMediaFormat format;
    if (!format.supportedVideoCodecs(QMediaFormat::Decode).contains(QMediaFormat::VideoCodec::H264))
        return QStringLiteral("no H.264 decoder for Qt Multimedia");
    if (!format.supportedAudioCodecs(QMediaFormat::Decode).contains(QMediaFormat::AudioCodec::AAC))
        return QStringLiteral("no AAC decoder for Qt Multimedia");
    return {};
}

QString makeClip(int seconds, int width, int height, int fps, bool withSound)
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir)
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmora-clips-XXXXXX");
    const QString name = QString("%1/clip-%2s-%3x%4-%5%6.mp4")
                             .arg(dir->path())
                             .arg(seconds)
                             .arg(width)
                             .arg(height)
                             .arg(fps)
                             .arg(withSound ? "-av" : "");
    if (QFile::exists(name))
        return name;
    QStringList args {"-v",
                      "error",
                      "-y",
                      "-f",
                      "lavfi",
                      "-i",
                      QString("testsrc2=duration=%1:size=%2x%3:rate=%4")
                          .arg(seconds)
                          .arg(width)
                          .arg(height)
                          .arg(fps)};
    if (withSound)
        args << "-f"
             << "lavfi"
             << "-i" << QString("sine=frequency=440:duration=%1").arg(seconds);
    args << "-c:v"
         << "libx264"
         << "-preset"
         << "veryfast"
         << "-g" << QString::number(fps) << "-pix_fmt"
         << "yuv420p";
    if (withSound)
        args << "-c:a"
             << "aac"
             << "-shortest";
    else
        args << "-an";
    args << name;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    return name;
}

QString makeStreamingClip(int seconds)
{
    const QString clip = makeClip(seconds, 320, 240, 25);
    if (clip.isEmpty())
        return {};
    const QString name = clip.chopped(4) + "-streaming.mp4";
    if (QFile::exists(name))
        return name;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-y", "-i", clip, "-c", "copy", "-movflags", "+faststart", name});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return name;
}

void refuseSoundServer()
{
    // A port just given up refuses the connection.
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        qFatal("no loopback port to refuse sound on");
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("PULSE_SERVER", QString("tcp:127.0.0.1:%1").arg(port).toLatin1());
}

} // namespace testclips
