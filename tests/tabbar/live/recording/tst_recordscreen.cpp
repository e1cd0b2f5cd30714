#include "TestHome.h"
#include "WallTime.h"

#include "common/voice/VoiceConverter.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Wav.h"
#include "platform/media/AudioRecorderFake.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "tabbar/live/recording/RecordViewController.h"
#include "tabbar/live/recording/core/SoundTouchOperation.h"
#include "tabbar/live/recording/core/VoiceBox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

using platform::AudioSession;

namespace {

constexpr qint64 kNowMs = 1'700'000'000'000; // 2023-11-14 22:13:20 UTC
const QString kName = QStringLiteral("20231114221320");

// `frames` AMR frames' worth (160 samples each) of a tone, starting at frame `first`.
QByteArray frames(int count, int first = 0)
{
    QByteArray pcm(count * 320, '\0');
    for (int i = 0; i < count * 160; ++i)
        qToLittleEndian<qint16>(
            qint16(9000 * std::sin(2 * M_PI * 300 * (first * 160 + i) / 8000.0)),
            pcm.data() + 2 * i);
    return pcm;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString documents(const QString &relative)
{
    return platform::Paths::documents() + '/' + relative;
}

// The ten clips of the voice box with their pictures and captions, and one clip drawn as a
// wave before and after each kind of effect: what the voice effects are made of.
class VoiceEffectsSheet : public QWidget
{
public:
    struct Wave
    {
        QString caption;
        QList<qint16> samples;
    };
    QVariantList clips;
    QList<Wave> waves;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        const int cell = width() / 5;
        for (int i = 0; i < clips.size(); ++i) {
            const QVariantMap clip = clips.at(i).toMap();
            const QRect box((i % 5) * cell, 10 + (i / 5) * 110, cell, 110);
            const QImage picture(VoiceBox::picturePath(clip.value("pic").toString()));
            p.drawImage(QRect(box.center().x() - 30, box.top(), 60, 60), picture);
            p.setPen(QColor(0x33, 0x33, 0x33));
            p.drawText(box.adjusted(2, 64, -2, 0),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       clip.value("text").toString());
        }
        int longest = 1;
        for (const Wave &wave : std::as_const(waves))
            longest = std::max(longest, int(wave.samples.size()));
        const int top = 240;
        const int strip = (height() - top - 10) / std::max<qsizetype>(1, waves.size());
        for (int w = 0; w < waves.size(); ++w) {
            const QRect area(10, top + w * strip, width() - 20, strip - 6);
            p.setPen(QColor(0x66, 0x66, 0x66));
            p.drawText(area, Qt::AlignLeft | Qt::AlignTop, waves.at(w).caption);
            const QRect plot = area.adjusted(0, 16, 0, 0);
            p.setPen(QColor(0xea, 0xea, 0xea));
            p.drawLine(plot.left(), plot.center().y(), plot.right(), plot.center().y());
            // The time axis is shared, so a slower clip draws longer.
            p.setPen(QColor(0xf2, 0x57, 0x71));
            const QList<qint16> &samples = waves.at(w).samples;
            const int columns = int(qint64(plot.width()) * samples.size() / longest);
            for (int x = 0; x < columns; ++x) {
                const qsizetype from = qsizetype(x) * samples.size() / std::max(1, columns);
                const qsizetype to = qsizetype(x + 1) * samples.size() / std::max(1, columns);
                int peak = 0;
                for (qsizetype i = from; i < to; ++i)
                    peak = std::max(peak, std::abs(int(samples.at(i))));
                const int half = peak * (plot.height() / 2) / 32768;
                p.drawLine(plot.left() + x, plot.center().y() - half, plot.left() + x,
                           plot.center().y() + half);
            }
        }
    }
};

} // namespace

// A recorder that notes whether the conversion was still following the file when the
// recording was told to stop.
class StopWatchingRecorder : public platform::AudioRecorderFake
{
public:
    using platform::AudioRecorderFake::AudioRecorderFake;
    static inline int stopsWhileFollowing = 0;
    static inline int stopsAfterFollowing = 0;
    void stop() override
    {
        if (isRecording())
            ++(VoiceConverter::isFollowing() ? stopsWhileFollowing : stopsAfterFollowing);
        platform::AudioRecorderFake::stop();
    }
};

class TestRecordScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordViewController> screen;

    platform::AudioRecorderFake *recorder() const
    {
        return qobject_cast<platform::AudioRecorderFake *>(screen->recorderVC()->recorder());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Names come from the local time; the test fixes which one that is.
        qputenv("TZ", "UTC");
        tzset();
    }

    void init()
    {
        testsupport::useFreshHome();
        QDir().mkpath(documents("TaviAmr"));
        platform::Clock::instance().setManual(true, kNowMs);
        platform::AudioRecorderFake::install();
        AudioSession::sharedInstance().setCategory(AudioSession::Category::Playback);
        screen = std::make_unique<RecordViewController>();
        screen->loadViewIfNeeded();
    }

    void cleanup()
    {
        screen.reset();
        QTRY_COMPARE_WITH_TIMEOUT(RecordViewController::conversionQueue().activeThreadCount(), 0,
                                  testsupport::kWorkWaitMs);
        platform::AudioRecorderFake::uninstall();
        platform::Clock::instance().setManual(false);
        QVERIFY(!VoiceConverter::isFollowing());
    }

    void namesAndPathsOnASetClock()
    {
        QCOMPARE(VoiceRecorderBaseVC::getCurrentTimeString(), kName);
        QCOMPARE(VoiceRecorderBaseVC::getCacheDirectory(), platform::Paths::documents());
        QCOMPARE(VoiceRecorderBaseVC::getPathByFileNameOfType("TaviAmr/x", "wav"),
                 documents("TaviAmr/x.wav"));
        QCOMPARE(VoiceRecorderBaseVC::getPathByFileName("y"), documents("y"));
        const platform::AudioRecorder::Settings settings
            = VoiceRecorderBaseVC::getAudioRecorderSettingDict();
        QCOMPARE(settings.sampleRate, 8000);
        QCOMPARE(settings.channels, 1);
        QCOMPARE(screen->recorderVC()->maxRecordTime(), qint64(60));
        QCOMPARE(screen->recorderVC()->vrbDelegate(),
                 static_cast<VoiceRecorderBaseVCDelegate *>(screen.get()));
        QVERIFY(!screen->isRecodring());

        QDir().mkpath(documents("folder/inner"));
        QFile(documents("file")).open(QIODevice::WriteOnly);
        QVERIFY(VoiceRecorderBaseVC::fileExistsAtPath(documents("folder")));
        QVERIFY(VoiceRecorderBaseVC::deleteFileAtPath(documents("folder")));
        QVERIFY(VoiceRecorderBaseVC::deleteFileAtPath(documents("file")));
        QVERIFY(!VoiceRecorderBaseVC::fileExistsAtPath(documents("file")));
        QVERIFY(!VoiceRecorderBaseVC::deleteFileAtPath(documents("file")));
    }

    // The AMR copy grows frame by frame while the recorder writes, keeps what the recorder
    // writes when it stops, and converts back to a WAV in Documents.
    void liveConversionAndBack()
    {
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable("完整声音路径" + documents("TaviAmr/" + kName + ".wav")));
        screen->recordStart();
        QVERIFY(screen->isRecodring());
        QCOMPARE(screen->originWav(), kName);
        QCOMPARE(screen->convertAmr(), kName + "wavToAmr");
        QVERIFY(VoiceConverter::isFollowing());
        QCOMPARE(AudioSession::sharedInstance().category(), AudioSession::Category::PlayAndRecord);
        const QString wav = documents("TaviAmr/" + kName + ".wav");
        const QString amr = documents("TaviAmr/" + kName + "wavToAmr.amr");
        QCOMPARE(readAll(wav).size(), 48); // the whole header before anything is recorded
        QCOMPARE(recorder()->settings().sampleRate, 8000);

        // The conversion started on the bare header and waits for the file to grow, frame
        // by frame, as long as the recording runs.
        constexpr int live = 12;
        for (int k = 0; k < live; ++k) {
            QVERIFY(recorder()->appendSamples(frames(1, k)));
            QCoreApplication::processEvents();
            QCOMPARE(screen->conversionsRunning(), 1);
        }
        // What the recorder still holds reaches the file as it stops, before the conversion
        // is told that the file is complete; half a frame at the end is no frame.
        recorder()->setSamples(frames(3, live) + QByteArray(160, '\1'));
        QSignalSpy finished(screen.get(), &RecordViewController::conversionFinished);
        screen->recordStop();
        QVERIFY(!screen->isRecodring());
        QVERIFY(!VoiceConverter::isFollowing());
        QCOMPARE(AudioSession::sharedInstance().category(), AudioSession::Category::Playback);
        QVERIFY(AudioSession::sharedInstance().defaultsToSpeaker());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, testsupport::kWorkWaitMs);
        QCOMPARE(finished.first(), (QVariantList {amr, true}));
        QCOMPARE(screen->conversionsRunning(), 0);

        const QByteArray copy = readAll(amr);
        QVERIFY(copy.startsWith("#!AMR\n"));
        QCOMPARE(copy.size(), 6 + 32 * (live + 3));
        for (int f = 0; f < live + 3; ++f)
            QCOMPARE(quint8(copy.at(6 + 32 * f)), quint8(0x3C)); // 12.2 kbit/s, good frame

        screen->amrToWavBtnPressed();
        QCOMPARE(screen->convertWav(), kName + "amrToWav");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, testsupport::kWorkWaitMs);
        const QString back = documents(kName + "amrToWav.wav");
        QCOMPARE(finished.last(), (QVariantList {back, true}));
        const QByteArray decoded = readAll(back);
        QCOMPARE(decoded.size(), 48 + 320 * (live + 3));
        QCOMPARE(decoded.left(48), VoiceConverter::wavHeader(320 * (live + 3)));
    }

    // The recording ends while the conversion still follows it, so the conversion's last
    // reads see the file complete.
    void stopEndsTheRecordingBeforeFollowing()
    {
        platform::AudioRecorder::setFactory(
            [](const QString &path, const platform::AudioRecorder::Settings &settings) {
                return new StopWatchingRecorder(path, settings);
            });
        StopWatchingRecorder::stopsWhileFollowing = 0;
        StopWatchingRecorder::stopsAfterFollowing = 0;
        screen->recordStart();
        platform::Clock::instance().advance(1000);
        screen->recordStart(); // stops the first
        screen->recordStop();
        QCOMPARE(StopWatchingRecorder::stopsWhileFollowing, 2);
        QCOMPARE(StopWatchingRecorder::stopsAfterFollowing, 0);
        QTRY_COMPARE_WITH_TIMEOUT(screen->conversionsRunning(), 0, testsupport::kWorkWaitMs);
    }

    // A second start stops the first recording; the stop after it leaves follow mode off
    // and no conversion running, with both recordings converted whole.
    void startStartStop()
    {
        screen->recordStart();
        QPointer<platform::AudioRecorderFake> first = recorder();
        QVERIFY(first->appendSamples(frames(4)));
        platform::Clock::instance().advance(1000);
        screen->recordStart();
        // The first recording was completed (its header knows its size) and let go.
        QVERIFY(first.isNull());
        QCOMPARE(readAll(documents("TaviAmr/" + kName + ".wav")).left(48),
                 platform::AudioRecorder::wavHeader(4 * 320, {}));
        QVERIFY(VoiceConverter::isFollowing());
        QVERIFY(recorder()->appendSamples(frames(2)));
        screen->recordStop();
        QVERIFY(!VoiceConverter::isFollowing());
        QTRY_COMPARE_WITH_TIMEOUT(screen->conversionsRunning(), 0, testsupport::kWorkWaitMs);
        QCOMPARE(readAll(documents("TaviAmr/" + kName + "wavToAmr.amr")).size(), 6 + 32 * 4);
        QCOMPARE(readAll(documents("TaviAmr/20231114221321wavToAmr.amr")).size(), 6 + 32 * 2);
    }

    // A restart within the same clock second reuses the name: the new recording waits until
    // the first conversion has let go of the name's files, so neither copy is garbled.
    void restartWithinTheSameSecond_data()
    {
        QTest::addColumn<bool>("mark");
        QTest::newRow("recordStart") << true;
        QTest::newRow("recordLuyinStart") << false;
    }
    void restartWithinTheSameSecond()
    {
        QFETCH(bool, mark);
        const QString amr = documents("TaviAmr/" + kName + "wavToAmr.amr");
        screen->recordStart();
        QVERIFY(recorder()->appendSamples(frames(4)));
        QSignalSpy finished(screen.get(), &RecordViewController::conversionFinished);
        mark ? screen->recordStart() : screen->recordLuyinStart();
        QVERIFY(!screen->recorderVC()->isRecording());
        QCOMPARE(screen->isRecodring(), mark);
        QTRY_VERIFY_WITH_TIMEOUT(screen->recorderVC()->isRecording(), testsupport::kWorkWaitMs);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first(), (QVariantList {amr, true}));
        QCOMPARE(screen->originWav(), kName);
        QVERIFY(VoiceConverter::isFollowing());
        QVERIFY(recorder()->appendSamples(frames(2, 20)));
        screen->recordStop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, testsupport::kWorkWaitMs);
        QCOMPARE(screen->conversionsRunning(), 0);
        // The second recording's copy, whole and alone.
        const QByteArray copy = readAll(amr);
        QVERIFY(copy.startsWith("#!AMR\n"));
        QCOMPARE(copy.size(), 6 + 32 * 2);
        QCOMPARE(readAll(documents("TaviAmr/" + kName + ".wav")).size(), 48 + 2 * 320);
    }

    // A stop before the waiting start begins cancels it.
    void stopCancelsAWaitingStart()
    {
        screen->recordStart();
        QVERIFY(recorder()->appendSamples(frames(3)));
        QSignalSpy finished(screen.get(), &RecordViewController::conversionFinished);
        screen->recordStart();
        screen->recordStop();
        // A waiting start would begin when the screen hears of the conversion's end.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, testsupport::kWorkWaitMs);
        QCOMPARE(screen->conversionsRunning(), 0);
        QVERIFY(!screen->recorderVC()->isRecording());
        QVERIFY(!VoiceConverter::isFollowing());
        QCOMPARE(readAll(documents("TaviAmr/" + kName + "wavToAmr.amr")).size(), 6 + 32 * 3);
    }

    void recordLuyinStartLeavesTheFlag()
    {
        screen->recordLuyinStart();
        QVERIFY(!screen->isRecodring());
        QVERIFY(VoiceConverter::isFollowing());
        QVERIFY(screen->recorderVC()->isRecording());
        screen->recordStop();
        QTRY_COMPARE_WITH_TIMEOUT(screen->conversionsRunning(), 0, testsupport::kWorkWaitMs);
    }

    // A recorder that cannot start: nothing waits for a file that will never grow.
    void recorderThatCannotStart()
    {
        platform::AudioRecorder::setFactory(
            [](const QString &path, const platform::AudioRecorder::Settings &s) {
                auto *fake = new platform::AudioRecorderFake(path, s);
                fake->setUnavailable(true);
                return fake;
            });
        screen->recordStart();
        QVERIFY(!screen->isRecodring());
        QVERIFY(!VoiceConverter::isFollowing());
        QCOMPARE(screen->conversionsRunning(), 0);
        QCOMPARE(AudioSession::sharedInstance().category(), AudioSession::Category::Playback);
        QVERIFY(!QFile::exists(documents("TaviAmr/" + kName + "wavToAmr.amr")));
    }

    // The recorder screen in a window while it records: it builds no views of its own.
    void pictureOfTheRecorderScreen()
    {
        testsupport::resetScreenState();
        platform::PhoneWindow window;
        auto *recording = new RecordViewController;
        auto *nav = new platform::NavigationController(recording);
        window.setRootViewController(nav);
        window.show();
        recording->recordStart();
        QVERIFY(recording->isRecodring());
        QVERIFY(recording->recorderVC()->isRecording());
        QVERIFY(recording->view()->isVisible());
        QCOMPARE(recording->view()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 0);
        const QString file = testsupport::saveScreen(&window, "recorder_recording");
        QVERIFY(!QImage(file).isNull());
        recording->recordStop();
        QTRY_COMPARE_WITH_TIMEOUT(recording->conversionsRunning(), 0, testsupport::kWorkWaitMs);
    }

    // The voice box's clips, and one of them through each kind of effect, drawn on one sheet.
    void pictureOfTheVoiceEffects()
    {
        VoiceEffectsSheet sheet;
        sheet.resize(375, 667);
        sheet.clips = VoiceBox::VoiceAdd();
        QFile clip(VoiceBox::voicePath(sheet.clips.first().toMap().value("voice").toString()));
        QVERIFY(clip.open(QIODevice::ReadOnly));
        const QByteArray wav = clip.readAll();
        quint32 rate = 0;
        const QList<qint16> original = platform::Wav::monoSamples(wav, &rate);
        QCOMPARE(rate, quint32(8000));
        QByteArray pcm(original.size() * 2, '\0');
        qToLittleEndian<qint16>(original.constData(), original.size(), pcm.data());
        sheet.waves.append({QStringLiteral("原声"), original});
        const struct
        {
            const char *caption;
            sountTouchConfig config;
        } effects[] = {
            {"tempoChange -50", {8000, -50, 0, 0}},
            {"pitch +8", {8000, 0, 8, 0}},
            {"rate +100", {8000, 0, 0, 100}},
        };
        for (const auto &effect : effects) {
            QByteArray out;
            QVERIFY(SoundTouchOperation::process(effect.config, pcm, out));
            QVERIFY(!out.isEmpty());
            QList<qint16> samples(out.size() / 2);
            qFromLittleEndian<qint16>(out.constData(), samples.size(), samples.data());
            sheet.waves.append({QString::fromLatin1(effect.caption), samples});
        }
        // Half the speed draws about twice as long; twice the rate about half as long.
        QVERIFY(sheet.waves.at(1).samples.size() > original.size() * 3 / 2);
        QVERIFY(sheet.waves.at(3).samples.size() < original.size() * 2 / 3);
        const QString file = testsupport::saveScreen(&sheet, "voice_effects");
        QVERIFY(!QImage(file).isNull());
    }

    // Before any recording, before any conversion: nothing starts.
    void conversionsWithNothingToConvert()
    {
        QSignalSpy finished(screen.get(), &RecordViewController::conversionFinished);
        screen->wavToAmrBtnPressed();
        screen->amrToWavBtnPressed();
        QCOMPARE(screen->conversionsRunning(), 0);
        QVERIFY(screen->convertAmr().isEmpty());
        QVERIFY(screen->convertWav().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(finished.isEmpty());
        QVERIFY(QDir(documents("TaviAmr")).isEmpty());
    }

    // An AMR copy that lost its magic gives no WAV, and says so.
    void amrCopyWithoutMagic()
    {
        screen->recordStart();
        QVERIFY(recorder()->appendSamples(frames(2)));
        QSignalSpy finished(screen.get(), &RecordViewController::conversionFinished);
        screen->recordStop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, testsupport::kWorkWaitMs);
        QFile amr(documents("TaviAmr/" + kName + "wavToAmr.amr"));
        QVERIFY(amr.open(QIODevice::WriteOnly));
        amr.write(QByteArray(70, '\x3C'));
        amr.close();
        screen->amrToWavBtnPressed();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, testsupport::kWorkWaitMs);
        QCOMPARE(finished.last().at(1).toBool(), false);
        QVERIFY(!QFile::exists(documents(kName + "amrToWav.wav")));
    }

    // The finish call logs the path and converts what was recorded.
    void finishCallConverts()
    {
        screen->recordStart();
        QVERIFY(recorder()->appendSamples(frames(3)));
        QSignalSpy finished(screen.get(), &RecordViewController::conversionFinished);
        screen->recordStop();
        // The recording's own conversion has reported (its count drops on the worker, before
        // the report reaches the screen), so the one report below is the finish call's.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, testsupport::kWorkWaitMs);
        finished.clear();
        QFile::remove(documents("TaviAmr/" + kName + "wavToAmr.amr"));
        QTest::ignoreMessage(QtInfoMsg, "录音完成，文件路径:/somewhere/x.wav");
        screen->VoiceRecorderBaseVCRecordFinish("/somewhere/x.wav", "x");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, testsupport::kWorkWaitMs);
        QCOMPARE(readAll(documents("TaviAmr/" + kName + "wavToAmr.amr")).size(), 6 + 32 * 3);
    }

    // A screen that goes away mid-recording ends the recording and follow mode; its
    // conversion finishes on its own copy and reports to nobody.
    void destroyingTheScreenEndsFollowing()
    {
        screen->recordStart();
        platform::AudioRecorderFake *fake = recorder();
        QVERIFY(fake->appendSamples(frames(5)));
        const QString amr = documents("TaviAmr/" + kName + "wavToAmr.amr");
        QCOMPARE(screen->conversionsRunning(), 1);
        screen.reset();
        QVERIFY(!VoiceConverter::isFollowing());
        // The conversion ends by itself: the queue falls idle without anyone stopping it.
        QTRY_COMPARE_WITH_TIMEOUT(RecordViewController::conversionQueue().activeThreadCount(), 0,
                                  testsupport::kWorkWaitMs);
        QCOMPARE(readAll(amr).size(), 6 + 32 * 5);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestRecordScreen)
#include "tst_recordscreen.moc"
