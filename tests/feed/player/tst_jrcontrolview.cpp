/*
 * Exercises JRControlView, mostly as the overlay that a JRPlayerView builds on readyPlay(), and in
 * places as an overlay attached by hand through setPlayer(). The fake backend holds the playback
 * state, and a test changes it and then moves the manual clock with Stage::advance() so that the
 * overlay's one-second tick picks it up. Pauses, seeks, the end of the video and stalls reach the
 * overlay without a tick. A test that must look inside an unfinished seek holds it open with
 * setCompletesSeeks(false).
 */
#include "PlayerFixture.h"
#include "TestHome.h"

#include "common/Extension.h"
#include "feed/player/JRPlayerControl.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"

#include <QtTest>

using namespace playertest;
using platform::VideoTime;

namespace {

class CountingDelegate : public JRControlViewDelegate
{
public:
    int count = 0;
    void fullScreenDidSelected() override { ++count; }
};

// A player that is not a player view: the overlay needs nothing more than the interface.
class StandInPlayer
    : public QObject
    , public JRPlayerControl
{
    Q_OBJECT
public:
    // Held by value, so the backend dies with the player. Deleting the player therefore removes
    // both objects an overlay could still point to.
    platform::VideoBackendFake backend;
    // Keeps the calls in order. play() and pause() also forward to the backend, so its state
    // changes as it would with a real player view.
    QStringList calls;

    platform::VideoBackend *player() const override
    {
        // The interface asks for a mutable backend from a const method, while a const method sees
        // its own member as const. The object itself is created non-const, so the cast is valid.
        return const_cast<platform::VideoBackendFake *>(&backend);
    }
    platform::VideoBackend *playerItem() const override { return player(); }
    QUrl asset() const override { return QUrl("http://127.0.0.1:9/video.mp4"); }
    void play() override
    {
        calls << "play";
        backend.play();
    }
    void pause() override
    {
        calls << "pause";
        backend.pause();
    }
    void addTimer() override { calls << "addTimer"; }
    void removeTimer() override { calls << "removeTimer"; }
    QMetaObject::Connection observeItem(ItemEvent event, QObject *receiver,
                                        std::function<void()> handler) override
    {
        // The receiver is the context of the connection, so Qt drops the handler when the receiver
        // is destroyed. An event other than the two handled here gives back an empty connection,
        // which tests as false.
        if (event == ItemEvent::DidPlayToEndTime)
            return connect(&backend, &platform::VideoBackend::didPlayToEndTime, receiver,
                           std::move(handler));
        if (event == ItemEvent::PlaybackStalled)
            return connect(&backend, &platform::VideoBackend::playbackStalled, receiver,
                           std::move(handler));
        return {};
    }
};

} // namespace

// The control overlay: its progress ticks, play and pause, the slider, the end of the
// video and stalls, and its two layouts.
class TestJRControlView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row, so every case starts from a fresh home, a
    // manual clock and newly installed fakes.
    void init()
    {
        testsupport::useFreshHome();
        Stage::setUpFakes();
    }
    // Qt runs this after a failed test too, so a manual clock or a fake backend does not leak into
    // the next one.
    void cleanup() { Stage::tearDownFakes(); }

    void calcSecondsDropsTheHours_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00";
        // Fractions are cut off, not rounded: 59.9 stays at 00:59 instead of becoming 01:00.
        QTest::newRow("59.9") << 59.9 << "00:59";
        QTest::newRow("ten minutes") << 600.0 << "10:00";
        QTest::newRow("last second of an hour") << 3599.0 << "59:59";
        QTest::newRow("one hour") << 3600.0 << "00:00";
        // 3723 s is 3600 + 2 * 60 + 3, and with the hour dropped 02:03 remains.
        QTest::newRow("1:02:03") << 3723.0 << "02:03";
        // A duration that is not known yet can arrive as a value that is not finite, which must
        // give a plain zero text.
        QTest::newRow("not a number") << qQNaN() << "00:00";
        QTest::newRow("infinite") << qInf() << "00:00";
    }
    void calcSecondsDropsTheHours()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(JRControlView::calcSeconds(seconds), text);
    }

    void builtControlsCarryTheirNames()
    {
        Stage stage;
        stage.play();
        JRControlView *o = stage.overlay();
        // The children are found by object name, so these strings must match the names set by the
        // overlay, spelling included.
        for (const char *name :
             {"headerView", "playBtn", "currentTime", "sliderView", "totleTime", "chooseBtn"})
            QVERIFY2(o->findChild<QWidget *>(name), name);
        QVERIFY(o->chooseBtn()->isHidden());
        QCOMPARE(o->sliderView()->minimumValue(), 0.0f);
        QCOMPARE(o->sliderView()->maximumValue(), 1.0f);
        QVERIFY(!o->playBtn()->image(platform::Button::Normal).isNull());
        QVERIFY(!o->playBtn()->image(platform::Button::Selected).isNull());
        QVERIFY(o->timer() && o->timer()->isActive());
        // Playing already when attached: the button shows the playing state.
        QVERIFY(o->playBtn()->isSelected());
    }

    void attachingFillsTheTimes()
    {
        Stage stage;
        auto *fake = stage.play(125);
        fake->setCurrentTime(VideoTime(61 * 600, 600));
        fake->pause();
        // A second overlay on the same player is attached while it is paused. The clock is not
        // moved afterwards, so both texts must come from setPlayer() itself: 61 s gives 01:01 and
        // 125 s gives 02:05.
        JRControlView overlay(QRect(0, 0, 320, 568));
        overlay.setPlayer(stage.view);
        QVERIFY(!overlay.playBtn()->isSelected());
        QCOMPARE(overlay.currentTime()->text(), QString("01:01"));
        QCOMPARE(overlay.totleTime()->text(), QString("02:05"));
    }

    void anyPlayerOfTheInterfaceIsControlled()
    {
        // Created with new because the test deletes it halfway, while the overlay is still alive.
        auto *player = new StandInPlayer;
        player->backend.makeReady(VideoTime(90 * 600, 600));
        player->backend.play();
        JRControlView overlay(QRect(0, 0, 320, 568));
        overlay.setPlayer(player);
        QVERIFY(overlay.playBtn()->isSelected());
        QCOMPARE(overlay.totleTime()->text(), QString("01:30"));

        // The backend was already playing when attached, so the first click pauses and the second
        // plays. The exact list also shows that a click calls neither timer method.
        QTest::mouseClick(overlay.playBtn(), Qt::LeftButton);
        QTest::mouseClick(overlay.playBtn(), Qt::LeftButton);
        QCOMPARE(player->calls, QStringList({"pause", "play"}));

        // The end of the item rewinds and pauses through the interface.
        player->calls.clear();
        // The wait below runs the event loop, because the button may be reset only after
        // playToEnd() has returned.
        player->backend.playToEnd();
        QTRY_VERIFY(!overlay.playBtn()->isSelected());
        QCOMPARE(player->backend.seeks().front(), VideoTime::zero());
        QVERIFY(player->calls.contains("pause"));

        // A player that goes is let go of: the overlay no longer reaches it.
        delete player;
        QVERIFY(!overlay.player());
        // With its player gone, a press has nothing to control and must simply do nothing.
        QTest::mouseClick(overlay.playBtn(), Qt::LeftButton);
    }

    void ticksMoveTheSliderAndTheTimes()
    {
        Stage stage;
        auto *fake = stage.play(60);
        JRControlView *o = stage.overlay();
        QCOMPARE(o->currentTime()->textColor(), QColor(Qt::white));
        fake->setCurrentTime(VideoTime(30 * 600, 600));
        // One millisecond short of the tick nothing may move. The next millisecond completes the
        // second, and 30 s of 60 s puts the slider at 0.5.
        Stage::advance(999);
        QCOMPARE(o->sliderView()->value(), 0.0f);
        Stage::advance(1);
        QCOMPARE(o->sliderView()->value(), 0.5f);
        QCOMPARE(o->currentTime()->text(), QString("00:30"));
        // The elapsed time is white before the first tick and takes this colour with it, while the
        // total time stays white.
        QCOMPARE(o->currentTime()->textColor(), Extension::colorWithHexString("#f25771"));
        QCOMPARE(o->totleTime()->text(), QString("01:00"));
        QCOMPARE(o->totleTime()->textColor(), QColor(Qt::white));
    }

    void anUnknownDurationLeavesTheSliderAlone()
    {
        Stage stage;
        // The backend is never made ready, so there is no duration to divide by. The slider keeps
        // the 0.25 set by hand, yet the elapsed time still follows the player.
        auto *fake = stage.play(60, false);
        JRControlView *o = stage.overlay();
        o->sliderView()->setValue(0.25f);
        fake->setCurrentTime(VideoTime(3, 1));
        Stage::advance(1000);
        QCOMPARE(o->sliderView()->value(), 0.25f);
        QCOMPARE(o->totleTime()->text(), QString("00:00"));
        QCOMPARE(o->currentTime()->text(), QString("00:03"));
    }

    void playButtonPausesAndFreezesTheTicks()
    {
        Stage stage;
        auto *fake = stage.play(60);
        JRControlView *o = stage.overlay();
        fake->setCurrentTime(VideoTime(10 * 600, 600));
        Stage::advance(1000);
        QTest::mouseClick(o->playBtn(), Qt::LeftButton);
        QVERIFY(!fake->isPlaying());
        QVERIFY(!o->playBtn()->isSelected());
        // A pause from the button drops the timer altogether. That is why five more seconds on the
        // clock leave the text at 00:10 and the slider at 10/60, although the backend has moved on
        // to 20 s.
        QVERIFY(!o->timer());
        fake->setCurrentTime(VideoTime(20 * 600, 600));
        Stage::advance(5000);
        QCOMPARE(o->currentTime()->text(), QString("00:10"));
        QCOMPARE(o->sliderView()->value(), float(10.0 / 60.0));

        QTest::mouseClick(o->playBtn(), Qt::LeftButton);
        QVERIFY(fake->isPlaying());
        QVERIFY(o->playBtn()->isSelected());
        // Playing again starts a new timer, and its first tick picks up the 20 s set during the
        // pause.
        Stage::advance(1000);
        QCOMPARE(o->currentTime()->text(), QString("00:20"));
    }

    // Paused, the ticks stop; the time and the slider still show the picture's time, not the
    // last tick's: at once on the pause, and where a seek made while paused lands. The moved
    // clock never ticks here.
    void pausedShowsThePicturesTime_data()
    {
        QTest::addColumn<QString>("seek");
        QTest::addColumn<double>("expectedSeconds");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("the pause itself") << "none" << 2.56 << "00:02";
        // The slider is let go at 0.25 of a 120 s video, which is 30 s.
        QTest::newRow("slider let go") << "slider" << 30.0 << "00:30";
        // A drag across a fifth of the 320-point view seeks a fifth of 300 s on.
        QTest::newRow("drag on the picture") << "pan" << 62.56 << "01:02";
        QTest::newRow("strip or preview") << "backend" << 45.5 << "00:45";
    }
    void pausedShowsThePicturesTime()
    {
        QFETCH(QString, seek);
        QFETCH(double, expectedSeconds);
        QFETCH(QString, expectedText);
        Stage stage;
        auto *fake = stage.play(120);
        JRControlView *o = stage.overlay();
        fake->setCurrentTime(VideoTime(600, 600));
        Stage::advance(1000);
        QCOMPARE(o->currentTime()->text(), QString("00:01"));
        // The picture moves on between two ticks; the pause comes before the next.
        fake->setCurrentTime(VideoTime(qint64(2.56 * 600), 600));
        // Half a second is too short for another tick, so the text still says 00:01 when the
        // button is pressed. Only the pause itself can bring it to 00:02.
        Stage::advance(500);
        QTest::mouseClick(o->playBtn(), Qt::LeftButton);
        QVERIFY(!fake->isPlaying());
        QVERIFY(!o->timer());

        if (seek == "slider") {
            o->sliderView()->setValue(0.25f);
            o->slideAction();
            o->slideOver();
        } else if (seek == "pan") {
            using S = JRPlayerView::PanState;
            const QPointF start(100, 200);
            // A fifth of the width is 64 points, and 64 / 320 * 300 s is 60 s. Added to the 2.56 s
            // at the pause, this lands on 62.56 s.
            const qreal dx = 320.0 / 5.0;
            stage.view->panAction(S::Began, start, QPointF());
            stage.view->panAction(S::Changed, start + QPointF(dx, 0), QPointF(dx, 0));
            stage.view->panAction(S::Ended, start + QPointF(dx, 0), QPointF(dx, 0));
        } else if (seek == "backend") {
            fake->seekToTime(VideoTime(qint64(45.5 * 600), 600));
        }
        // A seek may finish through the event loop, so the times are read only once none is
        // pending. The count below shows that each way of seeking issues exactly one seek, and a
        // bare pause none.
        QTRY_COMPARE(fake->pendingSeeks(), 0);
        QCOMPARE(fake->seeks().size(), size_t(seek == "none" ? 0 : 1));
        QCOMPARE(fake->currentTime().seconds(), expectedSeconds);
        QCOMPARE(o->currentTime()->text(), expectedText);
        QCOMPARE(o->sliderView()->value(), float(expectedSeconds / 120.0));
        QVERIFY(!fake->isPlaying());
    }

    // Half of 61.8 s is 30.9 s, and the seek goes to 30 s because the fraction is cut off. The
    // later slider value is therefore 30 / 61.8 and not 0.5.
    void releasingTheSliderSeeksToWholeSeconds()
    {
        Stage stage;
        auto *fake = stage.play(61.8);
        // Holds the seek open so that the state between letting go and landing can be looked at.
        fake->setCompletesSeeks(false);
        JRControlView *o = stage.overlay();
        o->sliderView()->setValue(0.5f);
        o->slideAction();
        QVERIFY(o->isSliding());
        o->slideOver();
        QCOMPARE(fake->seeks().size(), size_t(1));
        QCOMPARE(fake->seeks().front(), VideoTime(30, 1));
        // The slider is left alone until the seek is done.
        fake->setCurrentTime(VideoTime(5 * 600, 600));
        // This tick finds the player at 5 s. Were the overlay no longer sliding, the thumb would
        // jump back to about 0.08 before the seek lands.
        Stage::advance(1000);
        QCOMPARE(o->sliderView()->value(), 0.5f);
        QVERIFY(fake->completeSeek());
        QVERIFY(!o->isSliding());
        Stage::advance(1000);
        QCOMPARE(o->sliderView()->value(), float(30.0 / 61.8));
    }

    void everyEndOfADragLetsTheSliderFollowAgain()
    {
        Stage stage;
        auto *fake = stage.play(100, false);
        JRControlView *o = stage.overlay();
        MySlider *slider = o->sliderView();
        // The slider's frame is given in the overlay's coordinates, so its corner is mapped into
        // the slider before the small offset onto the thumb is added.
        const QPoint thumb = slider->mapFrom(o, slider->frame().topLeft()) + QPoint(8, 2);

        // Released before the player knows its status: no seek, and not stuck sliding.
        QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(slider, thumb + QPoint(30, 0));
        QTest::mouseMove(slider, thumb + QPoint(60, 0));
        QVERIFY(o->isSliding());
        QTest::mouseRelease(slider, Qt::LeftButton, {}, thumb + QPoint(60, 0));
        QVERIFY(!o->isSliding());
        QVERIFY(fake->seeks().empty());

        // Let go far outside the slider: no seek either, and the ticks move it again.
        fake->makeReady(VideoTime(100 * 600, 600));
        QTest::mousePress(slider, Qt::LeftButton, {}, thumb + QPoint(60, 0));
        QTest::mouseMove(slider, thumb + QPoint(90, 0));
        // 200 points above the slider the drag is still held, so the overlay counts as sliding
        // until the button is released.
        QTest::mouseMove(slider, thumb + QPoint(90, -200));
        QVERIFY(o->isSliding());
        QTest::mouseRelease(slider, Qt::LeftButton, {}, thumb + QPoint(90, -200));
        QVERIFY(!o->isSliding());
        QVERIFY(fake->seeks().empty());
        fake->setCurrentTime(VideoTime(25 * 600, 600));
        // Were the overlay stuck in its sliding state, this tick would leave the slider where the
        // drag put it instead of at 25/100.
        Stage::advance(1000);
        QCOMPARE(slider->value(), 0.25f);
    }

    void theEndRewindsAndPausesButKeepsTicking()
    {
        Stage stage;
        auto *fake = stage.play(30);
        JRControlView *o = stage.overlay();
        fake->setCurrentTime(VideoTime(29 * 600, 600));
        Stage::advance(1000);
        fake->play();
        fake->playToEnd();
        // Both the rewind and the button are waited for, because the reaction to the end may run
        // partly through the event loop.
        QTRY_COMPARE(fake->seeks().size(), size_t(1));
        QCOMPARE(fake->seeks().front(), VideoTime::zero());
        QTRY_VERIFY(!o->playBtn()->isSelected());
        QVERIFY(!fake->isPlaying());
        QVERIFY(fake->pauseCalls() >= 1);
        // Unlike a press on the button, the end keeps the timer. The next tick is what brings the
        // slider and the text back to zero.
        QVERIFY(o->timer() && o->timer()->isActive());
        Stage::advance(1000);
        QCOMPARE(o->sliderView()->value(), 0.0f);
        QCOMPARE(o->currentTime()->text(), QString("00:00"));
    }

    // The rewind at the end waits on its data (a stalled server): the end shows at once, and
    // a press before the rewind is done plays on once it is.
    void aPressWhileTheEndRewindsIsKept()
    {
        Stage stage;
        auto *fake = stage.play(30);
        JRControlView *o = stage.overlay();
        // Keeps the rewind to zero open, so the press below falls between the end of the video and
        // the end of the seek.
        fake->setCompletesSeeks(false);
        fake->playToEnd();
        QCOMPARE(fake->seeks().size(), size_t(1));
        QCOMPARE(fake->seeks().front(), VideoTime::zero());
        QTRY_VERIFY(!o->playBtn()->isSelected());
        QVERIFY(!fake->isPlaying());
        QVERIFY(fake->pauseCalls() >= 1);
        QTest::mouseClick(o->playBtn(), Qt::LeftButton);
        QVERIFY(fake->isPlaying());
        QVERIFY(fake->completeSeek());
        // Delivers whatever the finished seek may have queued. A pause tied to the end of the
        // rewind would show up here and undo the press.
        QCoreApplication::processEvents();
        QVERIFY(fake->isPlaying());
        QVERIFY(o->playBtn()->isSelected());
    }

    // A stall is not a pause: the button goes back to its unselected state, while the backend is
    // left playing.
    void aStallOnlyResetsTheButton()
    {
        Stage stage;
        auto *fake = stage.play(30);
        QVERIFY(stage.overlay()->playBtn()->isSelected());
        fake->stall();
        QVERIFY(!stage.overlay()->playBtn()->isSelected());
        QVERIFY(fake->isPlaying());
    }

    void anOverlayHearsOnlyItsOwnPlayer()
    {
        Stage first;
        Stage second;
        auto *a = first.play(30);
        auto *b = second.play(30);
        b->setCurrentTime(VideoTime(12 * 600, 600));
        a->playToEnd();
        a->stall();
        // Waiting for the first player's rewind proves that its event was handled. Without that,
        // the checks on the second player could pass simply because nothing had happened yet.
        QTRY_COMPARE(a->seeks().size(), size_t(1));
        QCoreApplication::processEvents();
        QVERIFY(b->seeks().empty());
        QVERIFY(b->isPlaying());
        QVERIFY(second.overlay()->playBtn()->isSelected());
        QCOMPARE(b->currentTime(), VideoTime(12 * 600, 600));
    }

    void fullScreenButtonTellsTheDelegate()
    {
        Stage stage;
        stage.play();
        CountingDelegate delegate;
        // Called once before a delegate is set, which must do nothing, so the count ends at one
        // after two calls.
        stage.overlay()->fullScreen();
        stage.overlay()->setDelegate(&delegate);
        stage.overlay()->fullScreen();
        QCOMPARE(delegate.count, 1);
    }

    void letsgoSeeksToTwoHundredSeconds()
    {
        Stage stage;
        auto *fake = stage.play(600);
        stage.overlay()->letsgo();
        QCOMPARE(fake->seeks().front(), VideoTime(200, 1));
        // The jump also starts the view's auto-hide timer, which is what a non-null closeTimer()
        // shows.
        QVERIFY(stage.view->closeTimer());
    }

    void narrowLayoutPlacesTheBottomRow()
    {
        Stage stage;
        stage.play();
        JRControlView *o = stage.overlay();
        // A 320-point screen: design lengths are points.
        const int y0 = 568 - 35;
        QCOMPARE(o->playBtn()->geometry(), QRect(10, y0, 25, 25));
        QCOMPARE(o->currentTime()->geometry(), QRect(35, y0 + 3, 45, 20));
        QCOMPARE(o->sliderView()->frame(), QRect(85, y0 + 12, 320 - 150, 20));
        QCOMPARE(o->totleTime()->geometry(), QRect(270, y0 + 3, 45, 20));
        QCOMPARE(o->chooseBtn()->geometry(), QRect(320, y0, 30, 30));
        QCOMPARE(o->headerView()->geometry(), QRect(0, 0, 0, 0));
        QVERIFY(o->headerView()->isHidden());
        QVERIFY(!o->isWide());
        // Landscape at most 500 points wide keeps the narrow layout.
        platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
        // Landscape alone is not enough for the wide layout, and a width of exactly 500 still
        // counts as narrow.
        stage.view->setFrame(QRect(0, 0, 500, 300));
        QVERIFY(!o->isWide());
        QVERIFY(o->headerView()->isHidden());
    }

    void wideLayoutInALandscapeWindow()
    {
        platform::PhoneWindow window(QSize(320, 568));
        auto *screen = new PlayerScreen;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        JRPlayerView *player = screen->player;
        QVERIFY(player);
        auto *fake = qobject_cast<platform::VideoBackendFake *>(player->player());
        fake->makeReady(VideoTime(100 * 600, 600));
        fake->showFrame(colourBars());
        // Shows the overlay, and the 300 ms let its fade finish before the window is turned.
        player->sreenControl();
        Stage::advance(300);

        platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
        // Gives the rotation time to finish. The window then swaps its sides, and PlayerScreen
        // hands its new bounds to the player while laying out.
        Stage::advance(1000);
        QCOMPARE(window.size(), QSize(568, 320));
        QCOMPARE(player->size(), QSize(568, 320));
        JRControlView *o = player->smallControlView();
        QVERIFY(o->isWide());
        // The scale is 1 at this size, so the play button is expected at y = 320 - 35 = 285. The
        // slider ends at 80 + 400 = 480, ten points before the total time.
        const double F = 320 / 320.0;
        const int H = 320;
        QCOMPARE(o->headerView()->geometry(), QRect(0, 0, 568, 40));
        QVERIFY(!o->headerView()->isHidden());
        QCOMPARE(o->playBtn()->geometry(), QRectF(10 * F, H - 35 * F, 25 * F, 25 * F).toRect());
        QCOMPARE(o->currentTime()->geometry(), QRect(35, H - 32, 45, 20));
        QCOMPARE(o->totleTime()->geometry(), QRect(490, H - 32, 45, 20));
        QCOMPARE(o->sliderView()->frame(), QRect(80, H - 24, 400, 20));
        testsupport::saveScreen(&window, "player_overlay_landscape");

        // Turning back must undo the wide layout completely, so the header is hidden again and the
        // play button returns to its narrow place.
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        Stage::advance(1000);
        QVERIFY(!o->isWide());
        QVERIFY(o->headerView()->isHidden());
        QCOMPARE(o->playBtn()->geometry(), QRect(10, 568 - 35, 25, 25));
    }
};

// Widgets need a QApplication, which this macro creates. The moc output is included after it
// because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestJRControlView)
#include "tst_jrcontrolview.moc"
