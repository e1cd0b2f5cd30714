/*
 * Drives the voice comment of the video page from recording to the form it builds, with a fake
 * recorder, a clock the tests advance and a real MP3 encoding. The Voice fixture opens the page,
 * creates the indicator views, sets the two file paths and collects the forms that the soundBuilt
 * signal hands out. A test signs in, starts with spreakLuyin, lets time pass, then sends, cancels,
 * drags or leaves. Encoding goes on after the stop, so the tests wait until processing is over
 * before they count forms. Two further tests go straight to the encoder and to the recorder's WAV
 * file, checking the bytes with the tone and MP3 helpers.
 */
#include "CommentsFixture.h"
#include "WallTime.h"

#include "common/QDV.h"
#include "common/voice/Mp3Encoder.h"
#include "feed/VideoVoiceInput.h"
#include "feed/player/JRPlayerView.h"
#include "platform/core/Paths.h"
#include "platform/media/AudioRecorderFake.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"

#include <QJsonDocument>
#include <QtEndian>
#include <cmath>

using namespace commentstest;
using platform::AudioSession;
using platform::Screen;

namespace {

// `seconds` of a 440 Hz tone, 16-bit samples at `rate` and `channels`.
QByteArray tone(double seconds, int rate = 8000, int channels = 1)
{
    // A fraction of a frame is cut off. Each frame takes two bytes per channel, so one second at
    // 11025 Hz in stereo gives 11025 * 2 * 2 = 44100 bytes.
    const int frames = int(seconds * rate);
    QByteArray pcm(frames * channels * 2, '\0');
    auto *p = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        // The peak of 8000 stays well inside the 16-bit range, so the cast cannot overflow. The
        // channels of a frame get the same value.
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        for (int c = 0; c < channels; ++c)
            p[i * channels + c] = qToLittleEndian(v);
    }
    return pcm;
}

// What the frame headers of an MP3 tell: how many there are, and the rate read from the last one.
// Both stay 0 for a file that cannot be opened or has no matching frame.
struct Mp3Facts
{
    int frames = 0;
    int sampleRate = 0;
    // A frame of this format holds 576 samples: 192 frames at 11025 Hz last 192 * 576 / 11025 =
    // 10.03 s. Without a rate the answer is 0 instead of a division by zero.
    double seconds() const { return sampleRate ? frames * 576.0 / sampleRate : 0; }
};

// Walks the MPEG-2.5 layer III frames of a file (after an ID3 tag, if any).
Mp3Facts mp3Facts(const QString &path)
{
    QFile file(path);
    Mp3Facts facts;
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray data = file.readAll();
    qsizetype at = 0;
    // The tag's size is kept in four bytes of seven bits each and leaves out the tag's own 10-byte
    // header. Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the first frame is at 267.
    if (data.startsWith("ID3") && data.size() > 10)
        at = 10
            + ((uchar(data[6]) << 21) | (uchar(data[7]) << 14) | (uchar(data[8]) << 7)
               | uchar(data[9]));
    // Indexed by the top four bits of the third header byte. The zeros at both ends mark values
    // that give no frame length, and they end the walk below.
    static const int kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int rates[4] = {11025, 12000, 8000, 0};
    while (at + 4 <= data.size()) {
        const uchar b0 = uchar(data[at]), b1 = uchar(data[at + 1]), b2 = uchar(data[at + 2]);
        // Needs eleven set sync bits, version bits 00 and layer bits 01. A second byte of 0xE3
        // passes; 0xFB, an MPEG-1 frame, does not. The walk ends at the first mismatch, so
        // whatever follows the audio is not counted.
        if (b0 != 0xff || (b1 & 0xe0) != 0xe0 || ((b1 >> 3) & 3) != 0 || ((b1 >> 1) & 3) != 1)
            break;
        const int bitrate = kbps[b2 >> 4] * 1000;
        const int rate = rates[(b2 >> 2) & 3];
        if (!bitrate || !rate)
            break;
        facts.sampleRate = rate;
        ++facts.frames;
        // 576 samples / 8 bits gives the factor 72. At 32 kbit/s and 11025 Hz a frame is 2304000 /
        // 11025 = 208 bytes, rounded down, plus one if the padding bit is set. A wrong length
        // would miss the next sync and end the count early.
        at += 72 * bitrate / rate + ((b2 >> 1) & 1);
    }
    return facts;
}

// Undoes the encoding of the form's "data" text and parses the JSON inside. Text that is not a
// JSON object gives an empty map, so a comparison with expected fields fails instead of crashing.
QVariantMap payloadOf(const QVariantMap &form)
{
    return QJsonDocument::fromJson(QDV::jiemi(form.value("data").toString()).toUtf8())
        .toVariant()
        .toMap();
}

// The video page with the voice input connected the way a screen would: a fake recorder on
// the recording file, and the MP3 path beside it.
struct Voice
{
    Stage stage;
    // Belongs to the page, not to this struct: once the page is popped and deleted, the pointer
    // dangles. A test that leaves the page has to watch it through a QPointer.
    VideoVoiceInput *voice = nullptr;
    platform::AudioRecorderFake *recorder = nullptr;
    QList<QVariantMap> forms;

    // Call it once, before anything else on the fixture. The slot connected at the end keeps
    // `this`, so a Voice must not be copied or moved afterwards. The default three-second tone is
    // what the recorder delivers, however long the test lets it run.
    void open(const QByteArray &samples = tone(3))
    {
        stage.open();
        voice = stage.page->voiceInput;
        voice->createYuyin();
        const QString folder = platform::Paths::documents() + "/TaviAmr/";
        QDir().mkpath(folder);
        voice->recordingFilePath = folder + "record.wav";
        voice->amrFilePath = folder + "record.mp3";
        recorder = new platform::AudioRecorderFake(voice->recordingFilePath, {}, stage.page);
        recorder->setSamples(samples);
        voice->audioRecorder = recorder;
        QObject::connect(voice, &VideoVoiceInput::soundBuilt,
                         [this](const QVariantMap &form) { forms.append(form); });
    }

    // Runs the event loop in real time, since the encoding does not follow the test's clock. True
    // at once if nothing is being processed, false if the time runs out.
    bool waitProcessed() const
    {
        return QTest::qWaitFor([this] { return !voice->isProcessing(); }, testsupport::kWorkWaitMs);
    }
};

} // namespace

class TestVoiceInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row too. Pages and players released with deleteLater go now, not in the
    // middle of the next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Opening the page and its comments creates neither views, recorder nor paths; the other tests
    // get these from Voice::open().
    void thePageLeavesItUnconnected()
    {
        Stage stage;
        stage.open();
        VideoVoiceInput *voice = stage.page->voiceInput;
        QVERIFY(voice);
        QTest::mouseClick(stage.page->commentBtn, Qt::LeftButton);
        QTest::mouseClick(stage.page->pingLun, Qt::LeftButton);
        stage.settle(3000);
        QVERIFY(!voice->luyinImg);
        QVERIFY(!voice->audioRecorder);
        QVERIFY(voice->recordingFilePath.isEmpty());
        QVERIFY(voice->amrFilePath.isEmpty());
        QVERIFY(!voice->isRecording);
        QVERIFY(!voice->barview2);
        // Looks through the widget tree by name as well, so an indicator that exists without being
        // stored in the member is found.
        QVERIFY(!stage.page->view()->findChild<QWidget *>("luyinImg"));
    }

    void theIndicatorViews()
    {
        Voice v;
        v.open();
        // Both indicators take the same rectangle, so they must never show together; theSendBand
        // checks the switch between them.
        QCOMPARE(v.voice->luyinImg->geometry(), Screen::rect(77.5, 200, 165, 165));
        QCOMPARE(v.voice->luyinCancle->geometry(), Screen::rect(77.5, 200, 165, 165));
        QVERIFY(v.voice->luyinImg->isHidden());
        QVERIFY(v.voice->luyinCancle->isHidden());
        QCOMPARE(v.voice->luyin->animationImages().size(), 4);
        QVERIFY(v.voice->luyin->isAnimating());
        v.voice->spreakLuyin();
        QVERIFY(v.voice->luyinImg->isVisible());
        testsupport::saveScreen(v.stage.window.get(), "comments_voice_recording");
        // Ends the running recording before the fixture is torn down.
        v.voice->spreakCancle();
    }

    // Both edges belong to the band: offsets 0 and band are inside, half a point beyond either is
    // outside.
    void theSendBand_data()
    {
        QTest::addColumn<qreal>("offset"); // from the band's top
        QTest::addColumn<bool>("inside");
        const qreal band = Screen::w(33);
        QTest::newRow("top end") << 0.0 << true;
        QTest::newRow("middle") << band / 2 << true;
        QTest::newRow("bottom end") << band << true;
        QTest::newRow("just above") << -0.5 << false;
        QTest::newRow("just below") << band + 0.5 << false;
        QTest::newRow("far up") << -300.0 << false;
    }
    void theSendBand()
    {
        QFETCH(qreal, offset);
        QFETCH(bool, inside);
        Voice v;
        v.open();
        // A guest would be led to the sign-in and no form built, which would make the inside rows
        // fail.
        v.stage.signIn("42");
        // The band's top lies Screen::w(37) above the bottom of the view; the offset moves the
        // finger down from there.
        const qreal y = v.stage.page->view()->height() - Screen::w(37) + offset;
        QCOMPARE(v.voice->inSendBand(y), inside);

        v.voice->spreakLuyin();
        QVERIFY(v.voice->isRecording);
        QCOMPARE(AudioSession::sharedInstance().category(), AudioSession::Category::Record);
        // Moving only swaps the indicators. The recording goes on, and the finger may still come
        // back into the band.
        v.voice->handlePan(VideoVoiceInput::PanState::Changed, y);
        QCOMPARE(v.voice->luyinImg->isVisible(), inside);
        QCOMPARE(v.voice->luyinCancle->isVisible(), !inside);
        v.stage.settle(2000);

        // Lifting the finger decides by its place: inside the band sends, outside cancels. Both
        // stop the recorder and put the audio session back to the category saved at the start.
        v.voice->handlePan(VideoVoiceInput::PanState::Ended, y);
        QVERIFY(!v.voice->isRecording);
        QVERIFY(v.voice->luyinImg->isHidden());
        QVERIFY(v.voice->luyinCancle->isHidden());
        QCOMPARE(AudioSession::sharedInstance().category(), v.voice->oldSessionCategory);
        QVERIFY(v.waitProcessed());
        QCoreApplication::processEvents();
        QCOMPARE(v.forms.size(), inside ? 1 : 0);
        // The exact list also shows that stop is called once, not again when the indicators are
        // hidden.
        QCOMPARE(v.recorder->calls(), QStringList({"prepare", "record", "stop"}));
        // Either way the recording was cleaned and encoded.
        QVERIFY(QFile::exists(v.voice->amrFilePath));
    }

    void ticksAndTheSixtySecondEnd()
    {
        Voice v;
        v.open();
        v.stage.signIn("42");
        v.voice->spreakLuyin();
        QVERIFY(v.stage.page->player());
        // 999 ms are not yet a tick, one more makes the first. The 59 advances below then bring
        // the count to 60 with the recording still on.
        v.stage.settle(999);
        QCOMPARE(v.voice->luyinCount, 0);
        v.stage.settle(1);
        QCOMPARE(v.voice->luyinCount, 1);
        for (int i = 1; i < 60; ++i)
            platform::Clock::instance().advance(VideoVoiceInput::tickMs);
        QCOMPARE(v.voice->luyinCount, 60);
        QVERIFY(v.voice->isRecording);
        // The tick after the sixtieth stops and sends.
        platform::Clock::instance().advance(VideoVoiceInput::tickMs);
        // This tick ends the recording without being counted, so the form says 60 and not 61.
        QVERIFY(!v.voice->isRecording);
        QVERIFY(!v.voice->luyinTimer);
        QVERIFY(v.voice->luyinImg->isHidden());
        QVERIFY(v.waitProcessed());
        QCoreApplication::processEvents();
        QCOMPARE(v.forms.size(), 1);
        QCOMPARE(payloadOf(v.forms.first()).value("voice_time").toString(), QStringLiteral("60"));
        // Five more seconds change nothing, as the timer is gone.
        v.stage.settle(5000);
        QCOMPARE(v.voice->luyinCount, 60);
    }

    void cancelAndLeavingSendNothing_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("cancel") << false;
        QTest::newRow("leaving the page") << true;
    }
    void cancelAndLeavingSendNothing()
    {
        QFETCH(bool, leave);
        Voice v;
        v.open();
        v.stage.signIn("42");
        // Read before the start, because recording switches the session to its own category.
        const auto before = AudioSession::sharedInstance().category();
        v.voice->spreakLuyin();
        v.stage.settle(3000);
        QCOMPARE(v.voice->luyinCount, 3);
        // Popping the page may delete the voice input, so from here on the test asks this pointer
        // and not v.voice.
        QPointer<VideoVoiceInput> voice = v.voice;
        if (leave) {
            v.stage.nav->popViewController(false);
            QCoreApplication::processEvents();
        } else {
            v.voice->spreakCancle();
            QVERIFY(v.voice->luyinImg->isHidden());
        }
        QVERIFY(!voice->isRecording);
        QVERIFY(!voice->luyinTimer);
        QCOMPARE(v.recorder->calls().last(), QStringLiteral("stop"));
        QCOMPARE(AudioSession::sharedInstance().category(), before);
        // Longer than the 61 ticks after which a live recording sends by itself, so a timer left
        // running would show up as a form.
        v.stage.settle(70000);
        // The popped page may be gone by now, its voice input with it.
        if (voice) {
            // The pointer is tested again inside the wait, since the events it runs may delete the
            // voice input.
            QVERIFY(QTest::qWaitFor([&] { return !voice || !voice->isProcessing(); },
                                    testsupport::kWorkWaitMs));
            if (voice)
                QCOMPARE(voice->luyinCount, 3);
        }
        QCoreApplication::processEvents();
        QCOMPARE(v.forms.size(), 0);
    }

    void theExactFormOfSendSound_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("voiceTime");
        QTest::newRow("three seconds") << 3 << "3";
        // The time has a lower bound: zero ticks are sent as "1".
        QTest::newRow("stopped before the first tick") << 0 << "1";
    }
    void theExactFormOfSendSound()
    {
        QFETCH(int, ticks);
        QFETCH(QString, voiceTime);
        Voice v;
        v.open();
        v.stage.signIn("42");
        // The line break and the tab must arrive as *n0X86 and *n0X84, as the expected content
        // below shows. The text has to be in place before spreakSend, which builds the form from
        // it.
        v.stage.list()->speakInput->setPlainText(QStringLiteral("好\n的\t呀"));
        v.voice->spreakLuyin();
        v.stage.settle(ticks * VideoVoiceInput::tickMs);
        v.voice->spreakSend();
        QVERIFY(v.waitProcessed());
        QCoreApplication::processEvents();
        QCOMPARE(v.forms.size(), 1);
        const QVariantMap form = v.forms.first();
        // A QVariantMap keeps its keys sorted, so the order here is fixed. "voice" carries the
        // path of the MP3, not its bytes.
        QCOMPARE(form.keys(), QStringList({"data", "voice"}));
        QCOMPARE(form.value("voice").toString(), v.voice->amrFilePath);
        QVERIFY(!v.voice->amrFilePath.isEmpty());
        // Whole maps are compared: a missing key fails as surely as an extra one, so the empty ids
        // have to be present.
        const QVariantMap expected {
            {"user_id", "42"},         {"content", QStringLiteral("好*n0X86的*n0X84呀")},
            {"voice_time", voiceTime}, {"return_id", ""},
            {"return_user_id", ""},    {"type", "2"},
            {"demand_id", ""},
        };
        QCOMPARE(payloadOf(form), expected);
        // Nothing goes to the server.
        v.stage.settle();
        // The form leaves through the signal alone; the requests the server saw are those for the
        // list.
        for (const wire::WireRequest &r : v.stage.server->requests())
            QCOMPARE(r.path, kList);
    }

    void aGuestIsSentToSignIn()
    {
        Voice v;
        v.open();
        // Without a user the result is an empty map and no signal is sent. The sign-in page is
        // looked for after a second has passed.
        QVERIFY(v.voice->sendSound().isEmpty());
        QVERIFY(v.forms.isEmpty());
        v.stage.settle(1000);
        QVERIFY(qobject_cast<V3LoginViewController *>(v.stage.nav->topViewController()));
    }

    void switchingBars()
    {
        Voice v;
        v.open();
        v.voice->change(300);
        QVERIFY(qobject_cast<V3LoginViewController *>(v.stage.nav->topViewController()));

        Voice signedIn;
        signedIn.open();
        signedIn.stage.signIn("42");
        auto *voiceBar = new platform::View(signedIn.stage.page->view());
        // The voice bar is null until someone supplies it, so the test makes one. The page's view
        // is its parent and deletes it.
        signedIn.voice->barview2 = voiceBar;
        // 300 shows the voice bar and hides the list's text bar, 301 does the reverse. Neither
        // call may leave both visible.
        signedIn.voice->change(300);
        QVERIFY(voiceBar->isVisible());
        QVERIFY(signedIn.stage.list()->barView->isHidden());
        signedIn.voice->change(301);
        QVERIFY(voiceBar->isHidden());
        QVERIFY(signedIn.stage.list()->barView->isVisible());
    }

    void encodingToMp3_data()
    {
        QTest::addColumn<QString>("input"); // relative to the test folder; "" for none
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("ok");
        QTest::newRow("a recording") << "in.pcm"
                                     << "out.mp3" << true;
        QTest::newRow("no recording") << "missing.pcm"
                                      << "out.mp3" << false;
        QTest::newRow("no paths") << ""
                                  << "" << false;
        QTest::newRow("no output path") << "in.pcm"
                                        << "" << false;
        QTest::newRow("a non-ASCII folder") << "in.pcm" << QStringLiteral("语音/录音.mp3") << true;
        QTest::newRow("a non-ASCII recording")
            << QStringLiteral("语音/录音.pcm") << QStringLiteral("语音/é.mp3") << true;
        // The folder "nowhere" is not created, and the encoder is expected to fail rather than
        // make it.
        QTest::newRow("an unwritable folder") << "in.pcm"
                                              << "nowhere/out.mp3" << false;
    }
    void encodingToMp3()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(bool, ok);
        const QString home = testsupport::useFreshHome();
        const QString folder = home + "/enc/";
        QDir().mkpath(folder + QStringLiteral("语音"));
        // Ten seconds of 11025 Hz stereo after 4096 bytes the encoder skips.
        const QByteArray pcm = QByteArray(4096, '\0') + tone(10, 11025, 2);
        for (const QString &name : {QStringLiteral("in.pcm"), QStringLiteral("语音/录音.pcm")}) {
            // The file closes at the end of each round, so its data is on disk before the encoder
            // reads it.
            QFile in(folder + name);
            QVERIFY(in.open(QIODevice::WriteOnly));
            in.write(pcm);
        }
        // An empty name stays an empty path. Joined with the folder it would name the folder
        // itself, and the row would test something else.
        const QString inPath = input.isEmpty() ? QString() : folder + input;
        const QString outPath = output.isEmpty() ? QString() : folder + output;
        QCOMPARE(Mp3Encoder::encodeFile(inPath, outPath), ok);
        if (!ok) {
            // A failure must not leave a partial file behind.
            if (!outPath.isEmpty())
                QVERIFY(!QFile::exists(outPath));
            return;
        }
        const Mp3Facts facts = mp3Facts(outPath);
        QCOMPARE(facts.sampleRate, 11025);
        // Ten seconds fill 110250 / 576 = 191.4 frames, and an encoder adds some at the ends. With
        // 0.052 s a frame, the margin of 0.3 s allows about five.
        QVERIFY2(qAbs(facts.seconds() - 10.0) < 0.3, qPrintable(QString::number(facts.seconds())));
    }

    void aFailedEncodingLeavesNoVoicePath()
    {
        Voice v;
        v.open();
        v.stage.signIn("42");
        // The screen chose an MP3 path that cannot be written.
        v.voice->amrFilePath = platform::Paths::documents() + "/none/record.mp3";
        // Set up before the recording starts, so that the result cannot slip by unseen.
        QSignalSpy processed(v.voice, &VideoVoiceInput::recordingProcessed);
        v.voice->spreakLuyin();
        v.stage.settle(2000);
        v.voice->spreakSend();
        // wait() reports only a signal that comes during the wait. The size covers one sent before
        // it, for which wait() would time out.
        QVERIFY(processed.wait(testsupport::kWorkWaitMs) || processed.size() == 1);
        QCOMPARE(processed.first().first().toBool(), false);
        // The comment is still sent, with an empty path in place of a file that does not exist.
        QCOMPARE(v.forms.size(), 1);
        QCOMPARE(v.forms.first().value("voice").toString(), QString());

        // A recorder that never wrote a file ends the same way, without a crash.
        v.voice->audioRecorder = nullptr;
        // This path can be written, as open() made the folder, so what is missing this time is the
        // recording.
        v.voice->amrFilePath = platform::Paths::documents() + "/TaviAmr/second.mp3";
        v.voice->recordingFilePath = platform::Paths::documents() + "/TaviAmr/none.wav";
        v.voice->spreakLuyin();
        v.voice->spreakSend();
        QVERIFY(v.waitProcessed());
        QCoreApplication::processEvents();
        QCOMPARE(v.forms.size(), 2);
    }

    void theRecordersWavForm()
    {
        testsupport::useFreshHome();
        const QString path = platform::Paths::tmp() + "/r.wav";
        platform::AudioRecorderFake recorder(path, {11025, 2});
        recorder.setSamples(tone(1, 11025, 2));
        QVERIFY(recorder.record());
        QVERIFY(recorder.isRecording());
        QSignalSpy finished(&recorder, &platform::AudioRecorder::didFinishRecording);
        recorder.stop();
        // The signal is sent within stop() itself; no events are run before it is counted.
        QCOMPARE(finished.size(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A header of 48 bytes, then 11025 frames of 4 bytes: 44148 in all. The header is 4 longer
        // than the common 44 because its format block has 20 bytes instead of 16.
        QCOMPARE(bytes.size(), 48 + 11025 * 4);
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        // The size in the RIFF header leaves out its own first 8 bytes: 44148 - 8 = 44140.
        QCOMPARE(qFromLittleEndian<quint32>(p + 4), quint32(11025 * 4 + 40));
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        // The format block starts at 20 and is 20 long, which puts the "data" mark at 40 and its
        // size at 44.
        QCOMPARE(qFromLittleEndian<quint32>(p + 16), 20u);
        QCOMPARE(qFromLittleEndian<quint16>(p + 22), quint16(2));
        QCOMPARE(qFromLittleEndian<quint32>(p + 24), 11025u);
        QCOMPARE(qFromLittleEndian<quint32>(p + 28), 11025u * 4);
        QCOMPARE(qFromLittleEndian<quint16>(p + 34), quint16(16));
        QCOMPARE(bytes.mid(40, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(p + 44), quint32(11025 * 4));
        // With no format given the header names 8000 Hz: 0x1f40, lowest byte first. A length of 0
        // is accepted.
        QCOMPARE(platform::AudioRecorder::wavHeader(0, {}).mid(24, 4),
                 QByteArray::fromHex("401f0000"));
    }
};

QTEST_MAIN(TestVoiceInput)
#include "tst_voiceinput.moc"
