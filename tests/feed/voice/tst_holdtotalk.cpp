#include "feed/voice/HoldToTalkRecorder.h"

#include "TestHome.h"
#include "VoiceFixtures.h"
#include "WallTime.h"
#include "common/voice/Mp3Encoder.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/media/AudioRecorderFake.h"
#include "platform/media/AudioSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QtEndian>

#include <memory>

using namespace voicefixtures;
using platform::AudioSession;

namespace {

using Category = AudioSession::Category;

// A recorder set up as the live tab sets it: 11025 Hz stereo into "TaviAmr", the MP3 beside.
struct Rig
{
    // The recorder outlives its user, as a screen's outlives nothing it would still be asked.
    std::unique_ptr<platform::AudioRecorderFake> fakeOwner;
    std::unique_ptr<HoldToTalkRecorder> recorder = std::make_unique<HoldToTalkRecorder>();
    platform::AudioRecorderFake *fake = nullptr;
    QString folder;

    Rig()
    {
        testsupport::useFreshHome();
        folder = platform::Paths::documents() + "/TaviAmr";
        QDir().mkpath(folder);
        recorder->recordingFilePath = folder + "/amrFileluyin.caf";
        recorder->amrFilePath = folder + "/amrFileluyin.mp3";
        fakeOwner = std::make_unique<platform::AudioRecorderFake>(
            recorder->recordingFilePath, platform::AudioRecorderSettings {11025, 2});
        fake = fakeOwner.get();
        recorder->audioRecorder = fake;
    }

    // Records `samples` and stops with processing; the outcome, once it is back.
    std::pair<bool, bool> record(const QByteArray &samples)
    {
        QSignalSpy processed(recorder.get(), &HoldToTalkRecorder::processed);
        if (!recorder->start())
            return {false, false};
        fake->appendSamples(samples);
        recorder->stop(true);
        if (!processed.wait(testsupport::kWorkWaitMs))
            return {false, false};
        return {processed.first().at(0).toBool(), processed.first().at(1).toBool()};
    }
};

quint32 le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

} // namespace

class TestHoldToTalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        platform::Clock::instance().setManual(true, 0);
        AudioSession::sharedInstance().setCategory(Category::Playback);
    }
    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Clock::instance().setManual(false);
    }

    // The record category exactly while a recording runs, whichever way it ends.
    void theRecordCategoryOnlyWhileRecording_data()
    {
        QTest::addColumn<int>("ending"); // 0 stop and process, 1 stop only, 2 owner deleted
        QTest::newRow("stopped and processed") << 0;
        QTest::newRow("stopped unprocessed") << 1;
        QTest::newRow("its owner deleted") << 2;
    }
    void theRecordCategoryOnlyWhileRecording()
    {
        QFETCH(int, ending);
        Rig rig;
        AudioSession::sharedInstance().setCategory(Category::Ambient);
        QVERIFY(rig.recorder->start());
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Record);
        QCOMPARE(rig.recorder->oldSessionCategory, Category::Ambient);
        rig.fake->appendSamples(recorderTone(0.5));
        if (ending == 2)
            rig.recorder.reset();
        else
            rig.recorder->stop(ending == 0);
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Ambient);
        QCOMPARE(rig.fake->calls().last(), QStringLiteral("stop"));
        if (rig.recorder) {
            QVERIFY(!rig.recorder->isRecording);
            QVERIFY(!rig.recorder->luyinTimer);
            QCOMPARE(rig.recorder->isProcessing(), ending == 0);
        }
    }

    // A recording that cannot begin leaves nothing running and the category as it was.
    void aStartThatCannotBegin_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("no microphone") << "unavailable";
        QTest::newRow("no recorder") << "none";
        QTest::newRow("the last one still processed") << "processing";
        QTest::newRow("one already running") << "running";
    }
    void aStartThatCannotBegin()
    {
        QFETCH(QString, obstacle);
        Rig rig;
        if (obstacle == "unavailable")
            rig.fake->setUnavailable(true);
        if (obstacle == "none")
            rig.recorder->audioRecorder = nullptr;
        if (obstacle == "processing" || obstacle == "running") {
            QVERIFY(rig.recorder->start());
            rig.fake->appendSamples(recorderTone(1));
            if (obstacle == "processing")
                rig.recorder->stop(true);
        }
        const Category before = AudioSession::sharedInstance().category();
        const int count = rig.recorder->luyinCount;
        const QStringList calls = rig.fake->calls();
        QVERIFY(!rig.recorder->start());
        QCOMPARE(AudioSession::sharedInstance().category(), before);
        QCOMPARE(rig.recorder->isRecording, obstacle == "running");
        QCOMPARE(rig.recorder->luyinCount, count);
        if (obstacle == "processing" || obstacle == "running")
            QCOMPARE(rig.fake->calls(), calls); // the recorder was not asked again
        platform::Clock::instance().advance(3000);
        QCOMPARE(rig.recorder->luyinCount, obstacle == "running" ? 3 : count);
    }

    // The tick counts to 60; the 61st ends the recording and asks for the end once, even of
    // an owner that does nothing about it.
    void theSixtyFirstTickEnds()
    {
        Rig rig;
        QSignalSpy limit(rig.recorder.get(), &HoldToTalkRecorder::limitReached);
        QSignalSpy processed(rig.recorder.get(), &HoldToTalkRecorder::processed);
        QVERIFY(rig.recorder->start());
        rig.fake->appendSamples(recorderTone(2));
        platform::Clock::instance().advance(999);
        QCOMPARE(rig.recorder->luyinCount, 0);
        platform::Clock::instance().advance(1);
        QCOMPARE(rig.recorder->luyinCount, 1);
        platform::Clock::instance().advance(59 * HoldToTalkRecorder::tickMs);
        QCOMPARE(rig.recorder->luyinCount, 60);
        QVERIFY(rig.recorder->isRecording);
        QCOMPARE(limit.size(), 0);
        platform::Clock::instance().advance(HoldToTalkRecorder::tickMs);
        QCOMPARE(limit.size(), 1);
        QVERIFY(!rig.recorder->isRecording);
        QVERIFY(!rig.recorder->luyinTimer);
        QCOMPARE(rig.recorder->luyinCount, 60);
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Playback);
        QVERIFY(processed.wait(testsupport::kWorkWaitMs));
        platform::Clock::instance().advance(10 * HoldToTalkRecorder::tickMs);
        QCOMPARE(limit.size(), 1);
        QCOMPARE(processed.size(), 1);
    }

    // The cleaned recording: the application's 48-byte 8000 Hz mono header, sized by the
    // whole 640-byte blocks of the recorder's file (its header counted), then an MP3 read from
    // byte 4096 as 11025 Hz stereo.
    void theCleanedFileAndItsMp3_data()
    {
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<int>("blocks");
        // 48 + 44100 bytes: 68 blocks, 628 bytes dropped.
        QTest::newRow("one second") << recorderTone(1) << 68;
        // 48 + 591 bytes: no whole block; the MP3 is what the encoder's flush gives.
        QTest::newRow("under 640 bytes") << recorderTone(1).left(591) << 0;
        QTest::newRow("exactly one block") << recorderTone(1).left(592) << 1;
    }
    void theCleanedFileAndItsMp3()
    {
        QFETCH(QByteArray, samples);
        QFETCH(int, blocks);
        Rig rig;
        const auto [written, encoded] = rig.record(samples);
        QVERIFY(written);
        QVERIFY(encoded);
        const QByteArray cleaned = readFile(rig.recorder->recordingFilePath);
        QCOMPARE(cleaned.size(), 48 + blocks * 640);
        QCOMPARE(cleaned.left(4), QByteArray("RIFF"));
        QCOMPARE(le32(cleaned, 4), quint32(blocks * 640 + 40));
        QCOMPARE(cleaned.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(le32(cleaned, 16), 20u);
        QCOMPARE(le16(cleaned, 20), quint16(1));
        QCOMPARE(le16(cleaned, 22), quint16(1));
        QCOMPARE(le32(cleaned, 24), 8000u);
        QCOMPARE(le32(cleaned, 28), 16000u);
        QCOMPARE(le16(cleaned, 32), quint16(2));
        QCOMPARE(le16(cleaned, 34), quint16(16));
        QCOMPARE(cleaned.mid(40, 4), QByteArray("data"));
        QCOMPARE(le32(cleaned, 44), quint32(blocks * 640));

        const QByteArray mp3 = readFile(rig.recorder->amrFilePath);
        QVERIFY(!mp3.isEmpty());
        const Mp3Facts facts = mp3Facts(mp3);
        QCOMPARE(facts.sampleRate, 11025);
        // Frames for what lies past byte 4096, as stereo frames of 4 bytes.
        const double seconds = qMax(0, cleaned.size() - 4096) / 4.0 / 11025;
        QVERIFY2(facts.seconds() >= seconds && facts.seconds() < seconds + 0.4,
                 qPrintable(QString::number(facts.seconds())));
        // Encoded from the bytes in memory, it is what the written file encodes to.
        const QString fromFile = rig.folder + "/fromfile.mp3";
        QVERIFY(Mp3Encoder::encodeFile(rig.recorder->recordingFilePath, fromFile));
        QCOMPARE(mp3, readFile(fromFile));
    }

    // An encoding that fails reports it and leaves no MP3, not even the last recording's.
    void aFailedEncoding_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("the MP3's folder is gone") << "folder";
        QTest::newRow("a folder at the MP3 path") << "blocked";
        QTest::newRow("no MP3 path") << "none";
    }
    void aFailedEncoding()
    {
        QFETCH(QString, obstacle);
        Rig rig;
        QCOMPARE(rig.record(recorderTone(2)), std::make_pair(true, true));
        QVERIFY(QFileInfo(rig.recorder->amrFilePath).size() > 0);
        if (obstacle == "folder")
            rig.recorder->amrFilePath = rig.folder + "/gone/amrFileluyin.mp3";
        if (obstacle == "blocked") {
            QVERIFY(QFile::remove(rig.recorder->amrFilePath));
            QVERIFY(QDir().mkpath(rig.recorder->amrFilePath + "/inside"));
        }
        if (obstacle == "none")
            rig.recorder->amrFilePath.clear();
        QCOMPARE(rig.record(recorderTone(2)), std::make_pair(true, false));
        if (obstacle == "folder")
            QVERIFY(!QFileInfo::exists(rig.recorder->amrFilePath));
        if (obstacle == "blocked")
            QVERIFY(QFileInfo(rig.recorder->amrFilePath).isDir());
        // The paths are the owner's and stay as they were set.
        QCOMPARE(rig.recorder->recordingFilePath, rig.folder + "/amrFileluyin.caf");
    }

    // A recorder that left no file has made no recording: nothing is written or encoded, and
    // the last MP3 stays untouched.
    void noRecordingFile()
    {
        Rig rig;
        QCOMPARE(rig.record(recorderTone(1)), std::make_pair(true, true));
        QVERIFY(QFile::remove(rig.recorder->recordingFilePath));
        const HoldToTalkRecorder::Outcome outcome = HoldToTalkRecorder::process(
            rig.recorder->recordingFilePath, rig.recorder->amrFilePath);
        QVERIFY(!outcome.written);
        QVERIFY(!outcome.encoded);
        QVERIFY(!QFileInfo::exists(rig.recorder->recordingFilePath));
        QVERIFY(QFileInfo(rig.recorder->amrFilePath).size() > 0);
    }

    // The outcome of a recording whose owner went meanwhile reaches nothing.
    void anOwnerGoneBeforeTheOutcome()
    {
        Rig rig;
        QVERIFY(rig.recorder->start());
        rig.fake->appendSamples(recorderTone(3));
        rig.recorder->stop(true);
        QVERIFY(rig.recorder->isProcessing());
        rig.recorder.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Playback);
    }
};

QTEST_GUILESS_MAIN(TestHoldToTalk)
#include "tst_holdtotalk.moc"
