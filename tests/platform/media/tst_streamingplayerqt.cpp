/*
 * Plays one generated clip and one missing file through the streaming player and checks how each
 * play is reported. The delegate turns the player's callbacks into plain fields and text lines,
 * and the tests spin the event loop until an end reason appears there. Only then do they compare
 * the remaining fields with the player's own state, so whatever led to the end must have been
 * reported by that moment.
 */
#include "platform/core/Wav.h"
#include "platform/media/StreamingAudioPlayer.h"

#include "TestClips.h"
#include "TestHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cmath>
#include <memory>

// Notes every report, in order.
class Reports : public platform::StreamingAudioPlayerDelegate
{
public:
    QStringList lines;
    // Stays at -1 until an end is reported. The tests wait for a value of 0 or more, so this
    // relies on no end reason being negative.
    int endReason = -1;
    int error = 0;
    bool started = false;
    void audioPlayerStateChanged(platform::StreamingAudioPlayer *, int state, int) override
    {
        lines << QStringLiteral("state %1").arg(state);
    }
    void audioPlayerUnexpectedError(platform::StreamingAudioPlayer *, int code) override
    {
        error = code;
        lines << QStringLiteral("error %1").arg(code);
    }
    void audioPlayerDidStartPlaying(platform::StreamingAudioPlayer *, const QString &id) override
    {
        started = true;
        lines << "start " + id;
    }
    void audioPlayerDidFinishBuffering(platform::StreamingAudioPlayer *, const QString &) override
    { }
    void audioPlayerDidFinishPlaying(platform::StreamingAudioPlayer *, const QString &id,
                                     int reason, double, double) override
    {
        endReason = reason;
        lines << QStringLiteral("end %1 %2").arg(id).arg(reason);
    }
};

// The streaming player on Qt Multimedia with a real clip. The machines that run the tests
// may have no audio device: the clip must play to its end or be refused with an error,
// never hang.
class TestStreamingPlayerQt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TESTCLIPS_LOAD_BACKEND(); }
    void init() { platform::StreamingAudioPlayer::setFactory({}); }

    void playsALocalClipToItsEndOrRefusesIt()
    {
        const QString home = testsupport::useFreshHome();
        // Multiplied before dividing: 8000 * 6 / 10 = 4800 samples, which is 0.6 s at 8000 samples
        // a second.
        QList<qint16> samples(8000 * 6 / 10);
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = qint16(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        const QString path = home + "/clip.wav";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(platform::Wav::file(samples, 8000, platform::Wav::Form::Standard));
        // Closing flushes what QFile still buffers, so the player, which opens the clip by its
        // path, finds it whole.
        file.close();

        std::unique_ptr<platform::StreamingAudioPlayer> player(
            platform::StreamingAudioPlayer::create());
        QVERIFY(player);
        Reports reports;
        player->setDelegate(&reports);
        QElapsedTimer t;
        t.start();
        player->playNow(QUrl::fromLocalFile(path), "clip");
        QCOMPARE(player->currentItemId(), QString("clip"));
        // Checked before the event loop runs again: playNow must return with the item already
        // current but not yet playing.
        QVERIFY(player->state() != platform::StreamingAudioPlayer::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(reports.endReason >= 0, 60000);
        qInfo() << "ended after" << t.elapsed() << "ms:" << reports.lines;
        if (reports.endReason == platform::StreamingAudioPlayer::EndOfFile) {
            QVERIFY(reports.started);
            QCOMPARE(player->state(), int(platform::StreamingAudioPlayer::Stopped));
        } else {
            // The reason is kept as an int, and QCOMPARE wants both sides of one type, hence the
            // cast.
            QCOMPARE(reports.endReason, int(platform::StreamingAudioPlayer::Failed));
            QVERIFY(reports.error != platform::StreamingAudioPlayer::NoError);
        }
        // Ended once; a stop after the end reports nothing more.
        const int ends = int(reports.lines.filter("end ").size());
        // The filter matches substrings. With its trailing space, "end " picks out "end clip 0"
        // but not the state, error or start lines of this clip.
        QCOMPARE(ends, 1);
        player->stop();
        QCOMPARE(int(reports.lines.filter("end ").size()), 1);
    }

    void aMissingFileIsAnError()
    {
        std::unique_ptr<platform::StreamingAudioPlayer> player(
            platform::StreamingAudioPlayer::create());
        QVERIFY(player);
        Reports reports;
        player->setDelegate(&reports);
        player->playNow(QUrl::fromLocalFile("/nonexistent/clip.wav"), "gone");
        QTRY_VERIFY_WITH_TIMEOUT(reports.endReason >= 0, 60000);
        // Unlike the clip above, which may end either way, this play has one accepted outcome.
        QCOMPARE(reports.endReason, int(platform::StreamingAudioPlayer::Failed));
        QCOMPARE(player->state(), int(platform::StreamingAudioPlayer::Error));
        QCOMPARE(player->duration(), 0.0);
    }
};

QTEST_MAIN(TestStreamingPlayerQt)
#include "tst_streamingplayerqt.moc"
