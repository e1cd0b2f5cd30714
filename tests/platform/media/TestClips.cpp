/*
 * Makes small test videos with the ffmpeg program, gets Qt Multimedia ready to play them, and
 * judges the times of the pictures shown. makeClip() renders into one temporary directory, and a
 * file's name carries its parameters, so a second request finds the first one's file;
 * makeStreamingClip() repacks such a clip beside it. loadBackend() plays a clip once and keeps the
 * outcome for later calls. The two checks at the end take their limits from VideoBackend, so they
 * follow its constants.
 */
#include "TestClips.h"

#include "platform/media/VideoBackend.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

namespace testclips {

// Names the first thing missing, looking for the program before the decoders; a null string means
// that none of the three is missing.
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

QString makeClip(int seconds, int width, int height, int fps, bool withSound, int keyframeSeconds)
{
    // Made on the first call and destroyed at normal process exit, when QTemporaryDir removes the
    // directory with the clips in it.
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir)
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmora-clips-XXXXXX");
    // Every parameter has to be in the name, or two different clips would share a file.
    // makeClip(2, 320, 240, 25) gives clip-2s-320x240-25-av.mp4, and a keyframe distance of 3
    // seconds adds -k3 before the ending.
    const QString name
        = QString("%1/clip-%2s-%3x%4-%5%6%7.mp4")
              .arg(dir->path())
              .arg(seconds)
              .arg(width)
              .arg(height)
              .arg(fps)
              .arg(withSound ? "-av" : "")
              .arg(keyframeSeconds == 1 ? QString() : QString("-k%1").arg(keyframeSeconds));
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
    // The -g option counts pictures, not seconds: 25 a second with a keyframe every 3 seconds
    // gives 75.
    args << "-c:v"
         << "libx264"
         << "-preset"
         << "veryfast"
         << "-g" << QString::number(fps * keyframeSeconds) << "-pix_fmt"
         << "yuv420p";
    // No keyframe at a change of scene either.
    if (keyframeSeconds != 1)
        args << "-sc_threshold"
             << "0";
    if (withSound)
        args << "-c:a"
             << "aac"
             << "-shortest";
    else
        args << "-an";
    // The output name comes last because ffmpeg applies the options before it to that file.
    args << name;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    // waitForFinished() is also false when the program could not start or ran past two minutes.
    // The exit code is looked at only once it has finished.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    return name;
}

QString makeStreamingClip(int seconds, int keyframeSeconds)
{
    const QString clip = makeClip(seconds, 320, 240, 25, true, keyframeSeconds);
    if (clip.isEmpty())
        return {};
    // Dropping the four characters of ".mp4" puts the addition before the ending:
    // clip-2s-320x240-25-av-streaming.mp4.
    const QString name = clip.chopped(4) + "-streaming.mp4";
    if (QFile::exists(name))
        return name;
    QProcess ffmpeg;
    // The streams are copied, not encoded again, so pictures and keyframes stay those of the
    // source clip; only the container is written anew.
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
    // Read before close(), since a server that no longer listens reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    // Applies to connections made after this, so it has to be set before the process first opens
    // its sound output.
    qputenv("PULSE_SERVER", QString("tcp:127.0.0.1:%1").arg(port).toLatin1());
}

QString loadBackend()
{
    // The lambda runs only on the first call; later calls get the stored result, a failure
    // included.
    static QString result = [] {
        // Looked at first because unavailableReason() already asks Qt Multimedia for its decoders,
        // which can load the backend. An unset variable skips this check.
        const QString registry = qEnvironmentVariable("GST_REGISTRY");
        if (!registry.isEmpty() && !QFile::exists(registry))
            return QStringLiteral("no media registry at %1 before the first load").arg(registry);
        if (const QString why = unavailableReason(); !why.isEmpty())
            return QString();
        // The clip has sound by default, so playing it brings in the audio side as well as the
        // video side.
        const QString clip = makeClip(1, 160, 120, 25);
        if (clip.isEmpty())
            return QStringLiteral("the clip to load the backend with could not be made");
        QMediaPlayer player;
        QAudioOutput audio;
        QVideoSink sink;
        player.setAudioOutput(&audio);
        player.setVideoSink(&sink);
        bool shown = false;
        QEventLoop loop;
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop,
                         [&](const QVideoFrame &frame) {
                             // An invalid frame is not a picture, and one valid frame is enough:
                             // an empty one after it does not undo the result.
                             shown = shown || frame.isValid();
                             if (shown)
                                 loop.quit();
                         });
        QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        // Far past any load seen; the load is not what a test measures.
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        player.setSource(QUrl::fromLocalFile(clip));
        player.play();
        // A picture or an error may already have come during play(). A quit() sent before exec()
        // is lost, so entering the loop then could wait for the timeout.
        if (!shown && player.error() == QMediaPlayer::NoError)
            loop.exec();
        player.stop();
        if (!shown)
            return QStringLiteral("the backend showed no picture of a local clip: %1")
                .arg(player.errorString());
        return QString();
    }();
    return result;
}

// The lower bound is included and the upper one is not; both are whole-number divisions.
bool waitSaidInTime(qint64 gapMs)
{
    return gapMs >= platform::VideoBackend::kDataWatchMs / 4
        && gapMs < platform::VideoBackend::kDataWaitLimitMs / 3;
}

bool goesOnFrom(const QList<qint64> &pictures, qsizetype index)
{
    // There must be a picture before index and one at it, so an empty list, index 0 or a video
    // that showed nothing more gives false.
    if (index < 1 || index >= pictures.size())
        return false;
    // A resume may show the picture it stopped on again, or the one before it, once more.
    constexpr qint64 kBackMs = 100;
    const qint64 last = pictures.at(index - 1);
    // With the last picture at 5000 ms, one at 4900 still passes and one at 4899 does not.
    if (pictures.at(index) < last - kBackMs
        || pictures.at(index) > last + platform::VideoBackend::kDataWatchMs)
        return false;
    // From here each picture is measured against its neighbour. If nothing follows index, the loop
    // does not run and the one picture after the stop is enough.
    for (qsizetype i = index + 1; i < pictures.size(); ++i) {
        const qint64 step = pictures.at(i) - pictures.at(i - 1);
        if (step < -kBackMs || step > platform::VideoBackend::kDataWatchMs)
            return false;
    }
    return true;
}

} // namespace testclips
