/*
 * Records a question on the live tab, sends it to a demo server running in the same process, and
 * follows the clip there and back. The fake recorder, the server, the local services and the
 * hand-driven clock are set up first, since the screen built in the test depends on them. One
 * press, three seconds and a release produce a stored comment, then a row in the screen's list,
 * then a download. The three are compared with one another and with the file the recorder left
 * behind.
 */
#include "LiveFixture.h"
#include "WallTime.h"

#include "DemoHome.h"
#include "VoiceFixtures.h"
#include "app/state/DefaultsKeys.h"
#include "demoserver/DemoStore.h"
#include "feed/voice/HoldToTalkRecorder.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioRecorderFake.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QThreadPool>

using namespace livetest;

// A question spoken on the live tab, against the local demo server.
class tst_LiveVoiceDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::DemoHome> m_demo;
    std::unique_ptr<platform::PhoneWindow> m_window;

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before any screen exists, so the recorder the live screen holds is the fake one;
        // the test's cast to AudioRecorderFake fails without it.
        platform::AudioRecorderFake::install();
        m_demo = std::make_unique<testsupport::DemoHome>();
        QVERIFY(m_demo->isListening());
        platform::Services::installLocal();
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
        platform::Screen::setPortraitSize(QSize(320, 568));
    }
    void cleanupTestCase()
    {
        // The window goes first, so no screen is left to start new work. Pool jobs then finish,
        // their posted results and the deferred deletions are delivered, and the server is
        // destroyed last because the earlier steps may still touch it.
        m_window.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Clock::instance().setManual(false);
        platform::AudioRecorderFake::uninstall();
        m_demo.reset();
    }

    // Held for three seconds and let go on the bar: the server keeps the MP3 and lists the
    // question as a voice row of that length, whose clip is the file that was sent.
    void aRecordedQuestionArrivesAsMp3()
    {
        demo::DemoServer &server = m_demo->server();
        const qint64 user = server.store().createUser("13900000031", "secret31", "阿声", "");
        // The user id is stored as text before the tab bar is built, so the live screen loads as
        // this viewer from the start.
        platform::UserDefaults::standard().setObject(QString::number(user),
                                                     DefaultsKeys::vy_userid);
        m_window = std::make_unique<platform::PhoneWindow>(QSize(320, 568));
        auto *bar = new TabbarViewController;
        bar->setIndex(1);
        m_window->setRootViewController(bar);
        m_window->show();
        auto *nav = qobject_cast<platform::NavigationController *>(bar->viewControllers().at(1));
        auto *live = qobject_cast<V3PlayerViewController *>(nav->viewControllers().first());
        Stage::waitIdle();
        const QString show = live->demand_id();
        QVERIFY(!show.isEmpty());

        // Scrolls the pager by exactly one page width, to the page after the first.
        live->footView()->setContentOffset(QPointF(live->footView()->width(), 0));
        Stage::settle();
        QuestionCommentBar *talkBar = live->commentBar();
        QTest::mouseClick(talkBar->voiceBtn, Qt::LeftButton);
        QVERIFY(!talkBar->barview2->isHidden());
        auto *recorder
            = qobject_cast<platform::AudioRecorderFake *>(live->holdToTalk()->audioRecorder.data());
        QVERIFY(recorder);

        const QPoint centre = talkBar->talkBtn->rect().center();
        QTest::mousePress(talkBar->talkBtn, Qt::LeftButton, {}, centre);
        QVERIFY(live->holdToTalk()->isRecording);
        // The tone's length and the time that passes must agree: three seconds of samples, then
        // 3000 ms while the button is still down. The stored voiceSeconds of 3 rests on both.
        recorder->appendSamples(voicefixtures::recorderTone(3));
        Stage::settle(3000);
        QTest::mouseRelease(talkBar->talkBtn, Qt::LeftButton, {}, centre);
        QVERIFY(testsupport::waitForIdleQueue());

        const QList<demo::DemoStore::Comment> kept = server.store().comments(show.toInt());
        QVERIFY(!kept.isEmpty());
        const demo::DemoStore::Comment &asked = kept.last();
        QCOMPARE(asked.type, 2);
        QCOMPARE(asked.voiceSeconds, 3);
        QVERIFY(asked.voice.endsWith(QLatin1String(".mp3")));
        QCOMPARE(asked.returnId, QStringLiteral("0"));
        QCOMPARE(asked.returnUserId, live->anchorid());

        // The reload that followed lists it (on page 1 or a later one) as a voice row.
        QVariantMap row;
        // The list is paged, so each round scans the loaded rows and pulls up for more only if the
        // clip is not there yet. The limit of five rounds ends the search when the row never
        // comes.
        for (int pulls = 0; pulls < 5 && row.isEmpty(); ++pulls) {
            for (const auto &r : live->questions().rows()) {
                // The row holds a full address and the store a shorter name, hence the comparison
                // by ending.
                if (r->value("voice").toString().endsWith(asked.voice))
                    row = *r;
            }
            if (row.isEmpty()) {
                tabtest::pullUp(live->tabV());
                Stage::waitIdle();
            }
        }
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.value("type").toString(), QStringLiteral("2"));
        QCOMPARE(row.value("voice_time").toString(), QStringLiteral("3"));

        // What the server serves for the row is the MP3 that was made.
        QNetworkAccessManager network;
        QNetworkReply *clip = network.get(QNetworkRequest(QUrl(row.value("voice").toString())));
        // The spy is connected before the event loop runs again, so the reply cannot finish
        // unseen.
        QSignalSpy finished(clip, &QNetworkReply::finished);
        QVERIFY(finished.wait(testsupport::kWorkWaitMs));
        const QByteArray served = clip->readAll();
        clip->deleteLater();
        // Despite its name, amrFilePath leads to the MP3: its bytes must equal the served ones
        // exactly.
        QCOMPARE(served, voicefixtures::readFile(live->holdToTalk()->amrFilePath));
        const voicefixtures::Mp3Facts facts = voicefixtures::mp3Facts(served);
        QCOMPARE(facts.sampleRate, 11025);
        QVERIFY(facts.frames > 0);
    }
};

QTEST_MAIN(tst_LiveVoiceDemo)
#include "tst_livevoicedemo.moc"
