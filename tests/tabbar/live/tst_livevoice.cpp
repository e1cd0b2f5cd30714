#include "LiveFixture.h"

#include "QueueIdle.h"
#include "VoiceFixtures.h"
#include "common/QDVFiles.h"
#include "feed/voice/HoldToTalkRecorder.h"
#include "platform/core/Paths.h"
#include "platform/media/AudioRecorderFake.h"
#include "platform/media/AudioSession.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtEndian>

using namespace livetest;
using namespace voicefixtures;
using platform::AudioSession;
using Category = platform::AudioSession::Category;

namespace {

// The live tab of a signed-in user with the hold-to-talk bar open, recording through a fake
// recorder whose microphone hears `samples` while the finger is down.
struct Talk : Opened
{
    QuestionCommentBar *bar = nullptr;
    platform::AudioRecorderFake *recorder = nullptr;
    HoldToTalkRecorder *road = nullptr;
    QByteArray samples = recorderTone(2);

    explicit Talk(const QString &user = QStringLiteral("42"))
        : Opened(QSize(320, 568), user)
    {
        bar = live->commentBar();
        road = live->holdToTalk();
        recorder = qobject_cast<platform::AudioRecorderFake *>(road->audioRecorder.data());
        AudioSession::sharedInstance().setCategory(Category::Playback);
        QTest::mouseClick(bar->voiceBtn, Qt::LeftButton);
    }

    QWidget *view() const { return live->view(); }
    QWidget *talk() const { return bar->talkBtn; }
    QPoint onBar() const { return talk()->rect().center(); }
    // The finger in the button's coordinates, `up` points above the bar.
    QPoint offBar(int up = 100) const { return onBar() - QPoint(0, up); }

    void press()
    {
        QTest::mousePress(talk(), Qt::LeftButton, {}, onBar());
        if (recorder && road->isRecording)
            recorder->appendSamples(samples);
    }
    void moveTo(const QPoint &inButton) { QTest::mouseMove(talk(), inButton); }
    void release(const QPoint &inButton)
    {
        QTest::mouseRelease(talk(), Qt::LeftButton, {}, inButton);
    }
    void release() { release(onBar()); }

    // Every recording processed and every request answered.
    static bool settled() { return testsupport::waitForIdleQueue(); }
    QList<wire::WireRequest> posts() const { return stage.requestsOf(kPut); }
    bool overlayShown() const
    {
        return live->luyinImg()->isVisible() || live->luyinCancle()->isVisible();
    }
    QString mp3Path() const { return road->amrFilePath; }
    QString cafPath() const { return road->recordingFilePath; }
};

} // namespace

class tst_LiveVoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { platform::AudioRecorderFake::install(); }
    void cleanupTestCase() { platform::AudioRecorderFake::uninstall(); }
    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The files, the recorder and the overlay as the screen sets them up.
    void setUp()
    {
        Talk t;
        const QString folder = platform::Paths::documents() + "/TaviAmr/";
        QCOMPARE(t.cafPath(), folder + "amrFileluyin.caf");
        QCOMPARE(t.mp3Path(), folder + "amrFileluyin.mp3");
        QVERIFY(t.recorder);
        QCOMPARE(t.recorder->filePath(), t.cafPath());
        QCOMPARE(t.recorder->settings().sampleRate, 11025);
        QCOMPARE(t.recorder->settings().channels, 2);
        QCOMPARE(t.live->luyinImg()->geometry(), platform::Screen::rect(77.5, 200, 165, 165));
        QCOMPARE(t.live->luyinCancle()->geometry(), t.live->luyinImg()->geometry());
        QCOMPARE(t.live->luyin()->animationImages().size(), 4);
        QVERIFY(t.live->luyin()->isAnimating());
        QVERIFY(!t.overlayShown());
        // Above the bars.
        const QObjectList children = t.view()->children();
        QVERIFY(children.indexOf(t.live->luyinImg()) > children.indexOf(t.bar->barview2));
    }

    // Press and let go within the first second: one question of type "2" lasting "1" second,
    // its MP3 the file part "voice", to the host.
    void aReleaseWithinASecond()
    {
        Talk t;
        t.press();
        QVERIFY(t.road->isRecording);
        QVERIFY(t.live->luyinImg()->isVisible());
        QVERIFY(t.live->luyinCancle()->isHidden());
        t.save("livetab_voice_recording");
        t.stage.settle(400);
        t.release();
        QVERIFY(!t.overlayShown());
        QVERIFY(!t.road->isRecording);
        QVERIFY(Talk::settled());
        const QList<wire::WireRequest> posts = t.posts();
        QCOMPARE(posts.size(), 1);
        const wire::WireRequest &post = posts.first();
        QVERIFY(post.isMultipart);
        const QVariantMap expected {
            {"user_id", "42"},        {"content", ""}, {"voice_time", "1"}, {"return_id", "0"},
            {"return_user_id", "42"}, {"type", "2"},   {"demand_id", "7"}};
        QCOMPARE(post.params, expected);
        const wire::WireRequest::FilePart *voice = post.file("voice");
        QVERIFY(voice);
        QCOMPARE(voice->fileName, QStringLiteral("amrFileluyin.mp3"));
        QCOMPARE(voice->content, readFile(t.mp3Path()));
        const Mp3Facts facts = mp3Facts(voice->content);
        QCOMPARE(facts.sampleRate, 11025);
        QVERIFY(facts.frames > 0);
        // The recording was cleaned in place: 8000 Hz mono in the application's header.
        const QByteArray cleaned = readFile(t.cafPath());
        QCOMPARE(qFromLittleEndian<quint32>(cleaned.constData() + 24), 8000u);
        QCOMPARE(qFromLittleEndian<quint16>(cleaned.constData() + 22), quint16(1));
        // The toast, and page 1 of the questions again; the box keeps its text.
        QVERIFY(t.view()->findChild<platform::ProgressHUD *>());
        QCOMPARE(t.stage.requestsOf(kQuestions).last().arg("page"), QStringLiteral("1"));
    }

    // Held past a minute: the 61st tick hides the overlay under the finger and sends once with
    // "60"; the release that follows, however it ends, only hides the overlay.
    void sixtyOneTicks_data()
    {
        QTest::addColumn<QString>("release");
        QTest::newRow("still") << "still";
        QTest::newRow("after moving on the bar") << "on";
        QTest::newRow("off the bar") << "off";
    }
    void sixtyOneTicks()
    {
        QFETCH(QString, release);
        Talk t;
        t.press();
        if (release != "still")
            t.moveTo(t.onBar() + QPoint(20, 0));
        t.stage.settle(60 * HoldToTalkRecorder::tickMs);
        QCOMPARE(t.road->luyinCount, 60);
        QVERIFY(t.road->isRecording);
        QVERIFY(t.live->luyinImg()->isVisible());
        t.stage.settle(HoldToTalkRecorder::tickMs);
        QVERIFY(!t.road->isRecording);
        QVERIFY(!t.overlayShown());
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Playback);
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), 1);
        QCOMPARE(t.posts().first().params.value("voice_time").toString(), QStringLiteral("60"));

        if (release == "off")
            t.moveTo(t.offBar());
        t.release(release == "off" ? t.offBar() : t.onBar());
        QVERIFY(!t.overlayShown());
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), 1);
        QVERIFY(!qobject_cast<V3LoginViewController *>(t.nav()->topViewController()));
    }

    // The finger off the bar shows the cancel picture, back on it the recording one; where it
    // is lifted decides: on the bar it sends, off the bar nothing is sent.
    void offTheBarAndBack_data()
    {
        QTest::addColumn<bool>("back");
        QTest::newRow("off and back, released on the bar") << true;
        QTest::newRow("released off the bar") << false;
    }
    void offTheBarAndBack()
    {
        QFETCH(bool, back);
        Talk t;
        t.press();
        t.stage.settle(2000);
        t.moveTo(t.offBar());
        QVERIFY(t.live->luyinCancle()->isVisible());
        QVERIFY(t.live->luyinImg()->isHidden());
        QVERIFY(t.road->isRecording);
        t.save("livetab_voice_cancel");
        // The band's edges, in the view: from 37 above the bottom to 4 above it.
        const int bandTop = t.view()->height() - 37;
        const QPoint top = t.talk()->mapFrom(t.view(), QPoint(100, bandTop));
        t.moveTo(top - QPoint(0, 1));
        QVERIFY(t.live->luyinCancle()->isVisible());
        t.moveTo(top);
        QVERIFY(t.live->luyinImg()->isVisible());
        QVERIFY(t.live->luyinCancle()->isHidden());
        if (!back)
            t.moveTo(t.offBar(40));
        const QString seconds = QString::number(t.road->luyinCount);
        t.release(back ? top : t.offBar(40));
        QVERIFY(!t.overlayShown());
        QVERIFY(!t.road->isRecording);
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Playback);
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), back ? 1 : 0);
        if (back)
            QCOMPARE(t.posts().first().params.value("voice_time").toString(), seconds);
        // Kept back, the recording was still cleaned and encoded.
        QVERIFY(QFileInfo(t.mp3Path()).size() > 0);
        // A later release has nothing of it to send, even one whose press recorded nothing.
        t.recorder->setUnavailable(true);
        t.press();
        t.release();
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), back ? 1 : 0);
    }

    // A guest who reaches the send is taken to sign-in, and nothing is posted.
    void aGuestAtSendSound()
    {
        Talk t;
        Stage::signIn("0");
        t.press();
        t.stage.settle(1500);
        t.release();
        QVERIFY(Talk::settled());
        t.stage.settle(1000);
        QCOMPARE(t.posts().size(), 0);
        QVERIFY(qobject_cast<V3LoginViewController *>(t.nav()->topViewController()));
        QCOMPARE(t.nav()->viewControllers().size(), 2);
    }

    // The record category only while the finger records; leaving the tab ends a recording
    // there, unsent.
    void theRecordCategoryOnlyWhileRecording_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("released") << "release";
        QTest::newRow("the tab left") << "leave";
    }
    void theRecordCategoryOnlyWhileRecording()
    {
        QFETCH(QString, ending);
        Talk t;
        AudioSession::sharedInstance().setCategory(Category::Ambient);
        t.press();
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Record);
        t.stage.settle(3000);
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Record);
        if (ending == "leave") {
            t.nav()->pushViewController(new V3LoginViewController, false);
            QVERIFY(!t.road->isRecording);
            QVERIFY(!t.overlayShown());
            // The finger lifted afterwards, on a screen no longer shown.
            t.live->spreakCancle();
        } else {
            t.release();
        }
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Ambient);
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), ending == "leave" ? 0 : 1);
    }

    // A failed cleaning write or encoding posts nothing and shows nothing; the paths stay.
    void aFailedEncoding()
    {
        Talk t;
        t.press();
        t.release();
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), 1);
        // Nothing can be written at the MP3's path now.
        QVERIFY(QFile::remove(t.mp3Path()));
        QVERIFY(QDir().mkpath(t.mp3Path() + "/inside"));
        qDeleteAll(t.view()->findChildren<platform::ProgressHUD *>());
        t.press();
        t.stage.settle(2000);
        t.release();
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), 1);
        QVERIFY(!t.view()->findChild<platform::ProgressHUD *>());
        QCOMPARE(t.mp3Path(), platform::Paths::documents() + "/TaviAmr/amrFileluyin.mp3");
        // With the obstacle gone, the next recording is sent again.
        QVERIFY(QDir(t.mp3Path()).removeRecursively());
        t.press();
        t.release();
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), 2);
        QVERIFY(t.posts().last().file("voice"));
    }

    // A recorder that cannot start, or a "TaviAmr" that takes no file: nothing recorded, shown
    // or posted, and the category as it was.
    void aRecordingThatCannotBe_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("no microphone") << "unavailable";
        QTest::newRow("read-only TaviAmr") << "read-only";
    }
    void aRecordingThatCannotBe()
    {
        QFETCH(QString, obstacle);
        Talk t;
        // An earlier recording's MP3 stands there.
        t.press();
        t.release();
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), 1);
        const QString folder = QFileInfo(t.cafPath()).absolutePath();
        if (obstacle == "unavailable") {
            t.recorder->setUnavailable(true);
        } else {
            QVERIFY(QFile::remove(t.cafPath()));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(folder + "/probe");
            if (probe.open(QIODevice::WriteOnly)) {
                // Permissions do not bind this user: a folder of a file system that takes no
                // new file stands in for it.
                probe.close();
                probe.remove();
                QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QVERIFY(QDir(folder).removeRecursively());
                QVERIFY(QFile::link(QStringLiteral("/proc/self/fdinfo"), folder));
                QVERIFY(!QFile(t.cafPath()).open(QIODevice::WriteOnly));
            }
        }
        AudioSession::sharedInstance().setCategory(Category::Ambient);
        t.press();
        QVERIFY(!t.road->isRecording);
        QVERIFY(!t.overlayShown());
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Ambient);
        t.stage.settle(2000);
        t.release();
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), 1);
        QCOMPARE(AudioSession::sharedInstance().category(), Category::Ambient);
        if (QFileInfo(folder).isSymLink())
            QFile::remove(folder);
        else
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A recording under 640 bytes has no whole block to clean; what the encoder's flush gives
    // is still posted.
    void aRecordingUnder640Bytes()
    {
        Talk t;
        t.samples = recorderTone(1).left(500);
        t.press();
        t.release();
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), 1);
        QCOMPARE(readFile(t.cafPath()).size(), 48);
        const wire::WireRequest::FilePart *voice = t.posts().first().file("voice");
        QVERIFY(voice);
        QVERIFY(!voice->content.isEmpty());
        QCOMPARE(voice->content, readFile(t.mp3Path()));
    }

    // One recording at a time: a press while the last one is still encoded records nothing,
    // and its release sends nothing of its own, nor the last one a second time, nor one that
    // was kept back.
    void onlyOneRecordingAtATime_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::newRow("the last one let go on the bar") << true;
        QTest::newRow("the last one let go off it") << false;
    }
    void onlyOneRecordingAtATime()
    {
        QFETCH(bool, sent);
        Talk t;
        t.samples = recorderTone(20);
        t.press();
        if (!sent)
            t.moveTo(t.offBar());
        t.release(sent ? t.onBar() : t.offBar());
        QVERIFY(t.road->isProcessing());
        QCOMPARE(t.posts().size(), 0); // the request waits for the MP3
        const QStringList calls = t.recorder->calls();
        t.press();
        QVERIFY(!t.road->isRecording);
        QVERIFY(!t.overlayShown());
        QCOMPARE(t.recorder->calls(), calls);
        t.release();
        QVERIFY(Talk::settled());
        QCOMPARE(t.posts().size(), sent ? 1 : 0);
    }

    // The screen goes while its recording is encoded: the outcome reaches nothing.
    void aLateOutcomeAfterTheScreenWent()
    {
        std::unique_ptr<Talk> t = std::make_unique<Talk>();
        t->samples = recorderTone(20);
        t->press();
        t->release();
        QVERIFY(t->road->isProcessing());
        testsupport::LoopbackServer *server = t->stage.server.get();
        QPointer<V3PlayerViewController> live = t->live;
        t->stage.window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!live);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(server->requestsTo(kPut).size(), 0);
        t.reset();
    }
};

QTEST_MAIN(tst_LiveVoice)
#include "tst_livevoice.moc"
