#include "platform/core/Wav.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/ThumbnailGenerator.h"
#include "platform/media/VideoBackend.h"

#include "TestHome.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <memory>

// The media stand-ins' Qt Multimedia side is a module of its own: nothing of it, nor Qt
// Multimedia, is loaded until a sound, recording, video or thumbnail asks for it, which keeps
// them out of start-up. This test links the media layer alone, as the application does.
class tst_MediaModule : public QObject
{
    Q_OBJECT

    static bool loaded(const char *library)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

private Q_SLOTS:
    void loadsOnFirstUse()
    {
        const QString home = testsupport::useFreshHome();
        QVERIFY(!loaded("libQt6Multimedia"));
        QVERIFY(!loaded("libvelmora_qtmedia"));

        const QString path = home + "/tone.wav";
        QFile wav(path);
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.write(platform::Wav::header(1600, 8000, 1) + QByteArray(1600, '\0'));
        wav.close();
        std::unique_ptr<platform::AudioPlayer> player(
            platform::AudioPlayer::create(QUrl::fromLocalFile(path)));
        QVERIFY(player);
        QCOMPARE(player->metaObject()->className(), "platform::AudioPlayerQt");
        QVERIFY(loaded("libvelmora_qtmedia"));
        QVERIFY(loaded("libQt6Multimedia"));

        // Every factory then makes the module's implementation.
        std::unique_ptr<platform::VideoBackend> video(platform::VideoBackend::create());
        QCOMPARE(video->metaObject()->className(), "platform::VideoBackendQt");
        std::unique_ptr<platform::ThumbnailGenerator> thumbnails(
            platform::ThumbnailGenerator::create(QUrl::fromLocalFile(path)));
        QVERIFY(thumbnails);
        QCOMPARE(thumbnails->metaObject()->className(), "platform::ThumbnailGeneratorQt");
        std::unique_ptr<platform::AudioRecorder> recorder(
            platform::AudioRecorder::create(home + "/take.wav"));
        QVERIFY(recorder);
        QCOMPARE(recorder->metaObject()->className(), "platform::AudioRecorderQt");
    }
};

QTEST_MAIN(tst_MediaModule)
#include "tst_mediamodule.moc"
