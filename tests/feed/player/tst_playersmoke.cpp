/*
 * Plays short generated clips in a JRPlayerView, once from disk and twice over a loopback server,
 * and checks what the view, its overlay and its player report as playback moves on. Each test
 * starts a clip with readyPlay and then polls with the QTRY macros, because pictures arrive in
 * their own time. The painted frame count shows that pictures reach the view, and the overlay's
 * labels, slider and play button show that it follows the player. Each test ends by deleting the
 * view and then waiting for the video threads, in that order, so that no video work runs on into
 * the next test.
 */
#include "LoopbackServer.h"
#include "TestClips.h"
#include "TestHome.h"
#include "WallTime.h"

#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "feed/player/MySlider.h"
#include "feed/player/PlayerSpinner.h"

#include "platform/core/Clock.h"
#include "platform/media/VideoBackend.h"
#include "platform/media/VideoThreads.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Real clips through the Qt Multimedia backend, offscreen and without a sound device:
// pictures arrive and are painted, the overlay's times move, the end rewinds.
class TestPlayerSmoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TESTCLIPS_LOAD_BACKEND(); }
    void init()
    {
        testsupport::useFreshHome();
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
    }
    // Also runs after a failed test, so a test that stopped half way through with the manual clock
    // on can't leave time frozen for the next one.
    void cleanup() { platform::Clock::instance().setManual(false); }

    void aLocalClipPlaysWithMovingTimes()
    {
        // The first argument is the length in seconds, which the total time label must later show
        // as "00:04".
        const QString clip = testclips::makeClip(4, 320, 240, 25);
        QVERIFY(!clip.isEmpty());
        QWidget window;
        window.resize(375, 667);
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        window.show();
        view->readyPlay(QUrl::fromLocalFile(clip));
        JRControlView *overlay = view->smallControlView();
        platform::ViewHelpers::setAlpha(overlay, 1.0);

        QTRY_VERIFY_WITH_TIMEOUT(view->paintedFrames() >= 10, testsupport::kWorkWaitMs);
        QCOMPARE(view->player()->status(), platform::VideoBackend::Status::ReadyToPlay);
        QVERIFY(view->activity()->isHidden());
        // The picture fills the view's width, centred.
        const QImage shot = view->grab().toImage();
        // The point is the middle of the 375 x 667 view, so black there would mean that no picture
        // was drawn.
        QVERIFY(shot.pixelColor(187, 333) != QColor(Qt::black));
        QTRY_COMPARE_WITH_TIMEOUT(overlay->totleTime()->text(), QString("00:04"),
                                  testsupport::kWorkWaitMs);
        // Comparing the labels as text works because both parts are padded to two digits, so
        // "00:03" sorts after "00:02".
        QTRY_VERIFY_WITH_TIMEOUT(overlay->currentTime()->text() >= QString("00:02"),
                                 testsupport::kWorkWaitMs);
        // The slider's value is a fraction of the length: two of four seconds is 0.5, which leaves
        // room below for a slider that lags behind the label.
        QVERIFY(overlay->sliderView()->value() > 0.3f);
        testsupport::saveScreen(&window, "player_real_clip");

        // At the end the overlay rewinds and pauses.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->playBtn()->isSelected(), testsupport::kWorkWaitMs);
        // The position is polled separately, since the seek back to the start may finish later
        // than the button's change.
        QTRY_VERIFY_WITH_TIMEOUT(view->player()->currentTime().seconds() < 0.2,
                                 testsupport::kWorkWaitMs);
        QVERIFY(!view->player()->isPlaying());

        QElapsedTimer t;
        t.start();
        // Deleting a child takes it out of its parent, so the window's destructor won't delete the
        // view again. The delete itself must return quickly; the threads may end afterwards and
        // are waited for below.
        delete view;
        if (testsupport::wallTimesHold)
            QVERIFY2(t.elapsed() < 100, qPrintable(QString::number(t.elapsed())));
        QVERIFY(platform::VideoThreads::waitForAll(testsupport::kWorkWaitMs));
    }

    void aServedClipPlays()
    {
        const QString clip = testclips::makeClip(3, 320, 240, 25);
        QFile f(clip);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Declared before the window, so the server outlives the view even when a failed check
        // returns early.
        testsupport::LoopbackServer server;
        server.setDefaultReply(testsupport::LoopbackServer::raw(f.readAll(), "video/mp4"));
        QWidget window;
        window.resize(375, 667);
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        window.show();
        view->readyPlay(QUrl(server.baseUrl() + "video/clip.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(view->paintedFrames() >= 5, testsupport::kWorkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->player()->currentTime().seconds() > 0.5,
                                 testsupport::kWorkWaitMs);
        delete view;
        QVERIFY(platform::VideoThreads::waitForAll(testsupport::kWorkWaitMs));
    }

    // A served clip whose server stops sending half way, as one stopped or cut off does: soon
    // after the last picture the spinner turns over it, with the pause button still shown; at
    // the limit the failure is told once and the button offers play; once the server answers
    // again, one press plays on from where the video stopped.
    void aStalledServerShowsTheSpinnerThenTheFailureAndOnePressPlaysOn()
    {
        // The wait limit is reached only when the test advances this clock, so a slow machine
        // can't run into it while the spinner is being checked.
        platform::Clock::instance().setManual(true);
        const QString clip = testclips::makeStreamingClip(6);
        QVERIFY(!clip.isEmpty());
        const qint64 size = QFileInfo(clip).size();
        testsupport::LoopbackServer server;
        bool answering = false;
        int requests = 0;
        // The first request gets half the file and then silence. Later ones get nothing until
        // answering is set, then the whole file: request 2 stalls while the flag is false, and a
        // request after the flag is set is served. The flag is captured by reference, so the test
        // can switch it during play.
        server.setHandler([&](const wire::WireRequest &) {
            auto reply = testsupport::LoopbackServer::fileReply(clip);
            if (++requests == 1)
                reply.stallAfter = size / 2;
            else if (!answering)
                reply.stall = true;
            return reply;
        });
        QWidget window;
        window.resize(375, 667);
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        window.show();
        view->readyPlay(QUrl(server.baseUrl() + "video/clip.mp4"));
        JRControlView *overlay = view->smallControlView();
        platform::ViewHelpers::setAlpha(overlay, 1.0);
        platform::Button *playBtn = overlay->playBtn();
        QElapsedTimer sincePainted;
        sincePainted.start();
        connect(view, &JRPlayerView::framePainted, this, [&] { sincePainted.restart(); });
        // Stays -1 until the spinner is first seen during a waiting signal; later signals don't
        // overwrite it. The timer restarts with each painted frame, so the value is the gap
        // between the last picture and the spinner.
        qint64 spinnerAfterMs = -1;
        connect(view->player(), &platform::VideoBackend::waitingForDataChanged, this, [&] {
            if (spinnerAfterMs < 0 && view->activity()->isVisible())
                spinnerAfterMs = sincePainted.elapsed();
        });
        QTRY_VERIFY_WITH_TIMEOUT(view->paintedFrames() >= 10, testsupport::kWorkWaitMs);

        QTRY_VERIFY_WITH_TIMEOUT(view->activity()->isVisible(), testsupport::kWorkWaitMs);
        QVERIFY2(testclips::waitSaidInTime(spinnerAfterMs),
                 qPrintable(QString::number(spinnerAfterMs)));
        QVERIFY(view->activity()->isAnimating());
        QVERIFY(playBtn->isSelected());
        QVERIFY(platform::ProgressHUD::allHUDsForView(view).isEmpty());
        // Kept to prove below that playback goes on from here and doesn't start over.
        const qint64 stoppedAt = view->player()->currentTime().toMSecs();
        testsupport::saveScreen(&window, "player_waiting_for_data");

        // The checks that follow don't poll, so the failure has to be handled within this call.
        platform::Clock::instance().advance(platform::VideoBackend::kDataWaitLimitMs);
        QStringList told;
        for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(view))
            told << hud->labelText();
        // Comparing whole lists checks the text and also that there is exactly one message.
        QCOMPARE(told, QStringList {JRPlayerView::loadFailedText()});
        QVERIFY(!playBtn->isSelected());
        QVERIFY(view->activity()->isHidden());
        QVERIFY(!view->player()->isPlaying());

        answering = true;
        // The count keeps growing across the stall, so the restart is measured from here: with 60
        // painted, the wait is for 70.
        const quint64 painted = view->paintedFrames();
        QTest::mouseClick(playBtn, Qt::LeftButton);
        QVERIFY(playBtn->isSelected());
        QTRY_VERIFY_WITH_TIMEOUT(view->paintedFrames() >= painted + 10, testsupport::kWorkWaitMs);
        QVERIFY(view->activity()->isHidden());
        QVERIFY(view->player()->isPlaying());
        QVERIFY2(view->player()->currentTime().toMSecs() >= stoppedAt,
                 qPrintable(QString("%1 after %2")
                                .arg(view->player()->currentTime().toMSecs())
                                .arg(stoppedAt)));
        // Still the one message from the failure: playing on adds no second one.
        QCOMPARE(platform::ProgressHUD::allHUDsForView(view).size(), 1);
        delete view;
        QVERIFY(platform::VideoThreads::waitForAll(testsupport::kWorkWaitMs));
    }
};

// Supplies main() with a GUI application, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPlayerSmoke)
#include "tst_playersmoke.moc"
