/*
 * Drives JRPlayerView from construction to destruction on a fake backend, with fades and timers
 * moved by Stage::advance() on the manual clock. Taps, drags and direct calls go in, and the
 * results are read from the backend's seeks and volume, the overlay's alpha and the values a
 * RecordingDelegate collects, where 2 means show and 1 means hide. The overlay counts as shown
 * only when its 300 ms fade has ended, so tests advance the clock before asking smallAppear().
 * Volume and brightness live in shared objects that outlast a single test.
 */
#include "LoopbackServer.h"
#include "PlayerFixture.h"
#include "TestHome.h"
#include "WallTime.h"

#include "feed/player/PlayerSpinner.h"
#include "feed/player/ScreenBrightness.h"

#include "platform/media/ApplicationVolume.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

using namespace playertest;
using platform::VideoTime;

// The player view: how each way of making it starts, the spinner and play control, the
// overlay's show and hide with its one auto-hide timer, the drags, the cover picture.
class TestJRPlayerView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        Stage::setUpFakes();
        // The drag tests change these two shared values. They are put back before and after every
        // test, so that no test depends on the one before it.
        platform::ApplicationVolume::share().setVolume(1.0f);
        ScreenBrightness::share().setBrightness(1.0);
    }
    void cleanup()
    {
        Stage::tearDownFakes();
        platform::ApplicationVolume::share().setVolume(1.0f);
        ScreenBrightness::share().setBrightness(1.0);
    }

    void frameOnlyViewHasNothingToPlay()
    {
        // The Stage constructor passes only a frame, and readyPlay() is not called. Play, pause
        // and the title must work as harmless calls without a player or an overlay.
        Stage stage;
        RecordingDelegate delegate;
        stage.view->setDelegate(&delegate);
        QCOMPARE(stage.view->oldFrame(), QRect(0, 0, 320, 568));
        QVERIFY(!stage.view->player());
        QVERIFY(!stage.view->smallControlView());
        QVERIFY(!stage.view->fullControlView());
        QVERIFY(!stage.view->hasPanGesture() && !stage.view->hasTapGesture());
        stage.view->play();
        stage.view->pause();
        stage.view->setTitle("标题");
        QCOMPARE(stage.view->title(), QString("标题"));
        // Without an overlay the view never counts as shown: every call says "show".
        stage.view->sreenControl();
        stage.view->sreenControl();
        Stage::advance(1000);
        QCOMPARE(delegate.values, (std::vector<float> {2.0f, 2.0f}));
        // Shows that neither play() nor the taps created a backend behind the scenes.
        QCOMPARE(platform::VideoBackendFake::instances().size(), 0);
    }

    void readyPlayStartsAtOnceWithAnInvisibleOverlay()
    {
        // Set before the view exists, because the new player takes its starting volume from the
        // application's.
        platform::ApplicationVolume::share().setVolume(0.6f);
        Stage stage;
        stage.view->setTitle("片名");
        // Readiness is held back so that the loading state can be seen. The view plays already,
        // before the backend reports that it is ready.
        auto *fake = stage.play(100, false);
        QVERIFY(fake);
        QCOMPARE(stage.view->assetUrl(), QUrl("http://127.0.0.1:9/video.mp4"));
        QCOMPARE(fake->source(), stage.view->asset());
        QVERIFY(fake->isPlaying());
        QCOMPARE(fake->volume(), 0.6f);
        QVERIFY(stage.view->hasPanGesture() && stage.view->hasTapGesture());
        JRControlView *overlay = stage.overlay();
        QVERIFY(overlay);
        QCOMPARE(overlay->objectName(), QString("smallControlView"));
        QCOMPARE(overlay->player(), stage.view);
        QCOMPARE(overlay->title(), QString("片名"));
        QCOMPARE(overlay->geometry(), stage.view->rect());
        // The overlay exists in full size from the start and is hidden by its alpha alone, so
        // showing it is a fade and not a construction.
        QCOMPARE(platform::ViewHelpers::alpha(overlay), 0.0);
        QVERIFY(!stage.view->smallAppear());
        // The spinner turns until the player is ready, then only hides.
        PlayerSpinner *spinner = stage.view->activity();
        QVERIFY(spinner && spinner->isVisible() && spinner->isAnimating());
        QCOMPARE(spinner->size(), QSize(60, 60));
        QCOMPARE(spinner->geometry().center(), stage.view->rect().center());
        Stage::advance(PlayerSpinner::tickMs * 3);
        testsupport::saveScreen(stage.window.get(), "player_loading");
        fake->makeReady(VideoTime(60000, 600));
        // Being ready hides the spinner but leaves its animation running. A failure differs, since
        // it also stops the animation.
        QVERIFY(!spinner->isVisible());
        QVERIFY(spinner->isAnimating());
    }

    void playControlShowsOnlyWhenReadyAndPaused()
    {
        // The button needs both conditions. It stays hidden while loading, and it stays hidden
        // when ready because the view is already playing, so the pause is the first moment it
        // appears.
        Stage stage;
        auto *fake = stage.play(100, false);
        auto *button = new QPushButton("▶", stage.view);
        button->resize(60, 60);
        stage.view->setPlayControl(button);
        QCOMPARE(button->objectName(), QString("playControl"));
        QVERIFY(button->isHidden());
        fake->makeReady(VideoTime(600, 600));
        QVERIFY(button->isHidden());
        fake->pause();
        QVERIFY(!button->isHidden());
        QCOMPARE(button->geometry().center(), stage.view->rect().center());
        // playCont() toggles: from paused it plays and hides the button, and the second call
        // pauses and brings it back.
        stage.view->playCont();
        QVERIFY(fake->isPlaying());
        QVERIFY(button->isHidden());
        stage.view->playCont();
        QVERIFY(!fake->isPlaying());
        QVERIFY(!button->isHidden());
    }

    // A play whose data stops coming shows no pictures: the spinner turns over the pause button,
    // as while loading, until the data comes again, or the play is paused or fails.
    void theSpinnerTurnsWhileAPlayWaitsForData_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("the data comes again") << "data";
        QTest::newRow("paused meanwhile") << "pause";
        QTest::newRow("failed meanwhile") << "failure";
    }
    void theSpinnerTurnsWhileAPlayWaitsForData()
    {
        QFETCH(QString, end);
        Stage stage;
        auto *fake = stage.play();
        auto *button = new QPushButton("▶", stage.view);
        stage.view->setPlayControl(button);
        PlayerSpinner *spinner = stage.view->activity();
        platform::Button *playBtn = stage.overlay()->playBtn();
        QVERIFY(spinner->isHidden());
        QVERIFY(playBtn->isSelected());

        // Waiting for data does not end the play. The backend still reports playing and the
        // overlay's button stays selected, so only the spinner tells the user that something is
        // missing.
        fake->waitForData(true);
        QVERIFY(spinner->isVisible());
        QVERIFY(spinner->isAnimating());
        QVERIFY(button->isHidden());
        QVERIFY(playBtn->isSelected());
        QVERIFY(fake->isPlaying());

        if (end == "data") {
            fake->waitForData(false);
            QVERIFY(spinner->isHidden());
            QVERIFY(button->isHidden());
            QVERIFY(fake->isPlaying());
        } else if (end == "pause") {
            // After a pause nobody waits for data any more, so the spinner makes way for the play
            // control although the data never came.
            stage.overlay()->playControl();
            QVERIFY(!fake->isPlaying());
            QVERIFY(spinner->isHidden());
            QVERIFY(!button->isHidden());
        } else {
            fake->makeFailed();
            QVERIFY(spinner->isHidden());
            // A failure ends the waiting for good, so the spinner is stopped as well as hidden,
            // and the overlay's button falls back to unselected.
            QVERIFY(!spinner->isAnimating());
            QVERIFY(!playBtn->isSelected());
        }
    }

    void assetInitialiserHasNoTapGesture()
    {
        // The window is declared before its child so that the view is destroyed first and leaves
        // its parent. In the other order the window would delete an object that lives on the
        // stack.
        QWidget window;
        window.resize(320, 568);
        JRPlayerView view(QRect(0, 0, 320, 568), QUrl::fromLocalFile("/tmp/x.mp4"), &window);
        window.show();
        RecordingDelegate delegate;
        view.setDelegate(&delegate);
        QVERIFY(view.player() && view.player()->isPlaying());
        QVERIFY(view.smallControlView());
        QVERIFY(view.hasPanGesture());
        QVERIFY(!view.hasTapGesture());
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(160, 200));
        // Longer than any fade, so a tap that was taken after all would have shown its effect by
        // now.
        Stage::advance(1000);
        QVERIFY(delegate.values.empty());
        QVERIFY(!view.smallAppear());
        // A screen may still toggle the overlay itself.
        view.sreenControl();
        Stage::advance(300);
        QVERIFY(view.smallAppear());
    }

    void urlInitialiserMakesNoPlayer()
    {
        // With a URL alone the view only remembers what to play. Changing the string changes the
        // asset as well, and still no player is made.
        JRPlayerView view(QUrl("http://127.0.0.1:9/a.mp4"));
        QCOMPARE(view.asset(), QUrl("http://127.0.0.1:9/a.mp4"));
        QVERIFY(!view.player());
        QVERIFY(view.activity());
        view.setUrlString("http://127.0.0.1:9/b.mp4");
        QCOMPARE(view.urlString(), QString("http://127.0.0.1:9/b.mp4"));
        QCOMPARE(view.asset(), QUrl("http://127.0.0.1:9/b.mp4"));
        QVERIFY(!view.player());
    }

    void coverWaitsForItsPlayButtonAndLoadsWithoutBlocking()
    {
        // The cover server holds its answer: building the view must not wait for it.
        testsupport::LoopbackServer server;
        QImage cover = testPicture(QSize(64, 36), QColor("#3070c0"));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        cover.save(&buffer, "PNG");
        auto reply = testsupport::LoopbackServer::raw(png, "image/png");
        // A held reply keeps the request open until release(), which separates building the view
        // from receiving the picture.
        reply.hold = true;
        server.setDefaultReply(reply);

        QWidget window;
        window.resize(320, 568);
        QElapsedTimer t;
        t.start();
        JRPlayerView view(QRect(0, 0, 320, 568), server.baseUrl() + "cover.png",
                          QUrl("http://127.0.0.1:9/v.mp4"), &window);
        // The limit is in real time and cannot use the manual clock, so it is checked only where
        // wall times can be relied on.
        if (testsupport::wallTimesHold)
            QVERIFY(t.elapsed() < 100);
        window.show();
        QCOMPARE(view.imageUrl(), server.baseUrl() + "cover.png");
        QVERIFY(!view.player());
        QVERIFY(!view.smallControlView());
        // The place for the cover exists at once, while its picture stays null until the download
        // is done.
        QVERIFY(view.hasImageLayer());
        QVERIFY(view.imageLayer().isNull());
        platform::Button *play = view.appearBtn();
        QVERIFY(play);
        QCOMPARE(play->objectName(), QString("appearBtn"));
        QCOMPARE(play->size(), QSize(60, 60));

        // The request has to arrive before it is released, or there might be no held reply to let
        // go.
        QVERIFY(server.waitForCount(1));
        server.release();
        QTRY_VERIFY(!view.imageLayer().isNull());
        // The test picture has a single colour, so one pixel of the grabbed view is enough to show
        // that the cover is really painted.
        QCOMPARE(view.grab().toImage().pixelColor(20, 20), QColor("#3070c0"));

        QTest::mouseClick(play, Qt::LeftButton);
        // The button handles the click that removes it, so it may go only once the event loop
        // runs, hence the wait.
        QTRY_VERIFY(!view.appearBtn());
        auto *fake = qobject_cast<platform::VideoBackendFake *>(view.player());
        QVERIFY(fake && fake->isPlaying());
        // Starting to play is the player's first change: the cover goes with it.
        QVERIFY(!view.hasImageLayer());
        QVERIFY(view.imageLayer().isNull());
    }

    void tapsShowAndHideTheOverlay()
    {
        Stage stage;
        RecordingDelegate delegate;
        stage.view->setDelegate(&delegate);
        stage.play();
        JRControlView *overlay = stage.overlay();
        stage.backend()->showFrame(colourBars());
        stage.backend()->setCurrentTime(VideoTime(37 * 600, 600));
        // One tick lets the overlay pick up the 37 s before it is shown, so the saved picture has
        // a time and a slider position in it.
        Stage::advance(1000);

        QTest::mouseClick(stage.view, Qt::LeftButton, {}, QPoint(160, 200));
        // The delegate is told at the start of the fade, before the clock has moved at all.
        QCOMPARE(delegate.values, std::vector<float> {2.0f});
        Stage::advance(100);
        // After 100 of 300 ms the alpha lies between 0 and 1, and the view does not yet count the
        // overlay as shown. The state changes at the end of the fade.
        QVERIFY(!stage.view->smallAppear());
        QVERIFY(platform::ViewHelpers::alpha(overlay) > 0.0);
        QVERIFY(platform::ViewHelpers::alpha(overlay) < 1.0);
        Stage::advance(200);
        QVERIFY(stage.view->smallAppear());
        QCOMPARE(platform::ViewHelpers::alpha(overlay), 1.0);
        testsupport::saveScreen(stage.window.get(), "player_overlay_shown");

        // The overlay itself takes the tap that hides it.
        QTest::mouseClick(stage.view, Qt::LeftButton, {}, QPoint(160, 200));
        QCOMPARE(delegate.values, (std::vector<float> {2.0f, 1.0f}));
        Stage::advance(300);
        QVERIFY(!stage.view->smallAppear());
        QCOMPARE(platform::ViewHelpers::alpha(overlay), 0.0);
        testsupport::saveScreen(stage.window.get(), "player_overlay_hidden");
    }

    void twoQuickTapsBothShow()
    {
        Stage stage;
        RecordingDelegate delegate;
        stage.view->setDelegate(&delegate);
        stage.play();
        stage.view->sreenControl();
        Stage::advance(100);
        // The second tap comes 100 ms into the first fade. The overlay does not count as shown
        // yet, so this tap asks for show again instead of hide.
        stage.view->sreenControl();
        Stage::advance(400);
        QCOMPARE(delegate.values, (std::vector<float> {2.0f, 2.0f}));
        QVERIFY(stage.view->smallAppear());
        QCOMPARE(platform::ViewHelpers::alpha(stage.overlay()), 1.0);
    }

    void tapsDoNothingWhenBlocked()
    {
        Stage stage;
        RecordingDelegate delegate;
        stage.view->setDelegate(&delegate);
        stage.play();
        // Two separate conditions block a tap: the auto-screen flag, and an overlay widget that is
        // hidden. Each is tried alone, and neither may reach the delegate.
        stage.view->setIsAutoScreen(true);
        stage.view->sreenControl();
        stage.view->setIsAutoScreen(false);
        stage.overlay()->hide();
        stage.view->sreenControl();
        Stage::advance(500);
        QVERIFY(delegate.values.empty());
        QVERIFY(!stage.view->smallAppear());
        // A screen forces the overlay hidden by claiming it is shown, then tapping.
        stage.overlay()->show();
        // The tap decides by this flag, so claiming that the overlay is shown sends it down the
        // hiding branch, which reports 1 and fades to zero.
        stage.view->setSmallAppear(true);
        platform::ViewHelpers::setAlpha(stage.overlay(), 1.0);
        stage.view->sreenControl();
        Stage::advance(300);
        QCOMPARE(delegate.values, std::vector<float> {1.0f});
        QCOMPARE(platform::ViewHelpers::alpha(stage.overlay()), 0.0);
    }

    void theAutoHideTimerIsOneTimerRestartedByEachStart()
    {
        Stage stage;
        stage.play();
        stage.view->sreenControl();
        Stage::advance(300);
        QVERIFY(stage.view->smallAppear());
        // A tap that shows the overlay starts no timer.
        QVERIFY(!stage.view->closeTimer());
        // Far longer than the auto-hide delay, to show that an overlay opened by a tap stays until
        // something starts the timer.
        Stage::advance(20000);
        QVERIFY(stage.view->smallAppear());

        stage.view->addTimer();
        platform::Timer *timer = stage.view->closeTimer();
        QVERIFY(timer);
        Stage::advance(4000);
        stage.view->addTimer();
        // The second start reuses the same timer object, so there cannot be two of them counting
        // at once.
        QCOMPARE(stage.view->closeTimer(), timer);
        // The first start would have fired here; only the restarted one counts.
        Stage::advance(2000);
        QVERIFY(stage.view->smallAppear());
        // The restart came at 4 s and the delay is 5 s, so the timer fires at 4 + 2 + 3 = 9 s. The
        // 300 ms of the fade are advanced separately because the fade begins only when the timer
        // fires.
        Stage::advance(3000);
        Stage::advance(300);
        QVERIFY(!stage.view->smallAppear());
        QVERIFY(!stage.view->closeTimer());

        // Shown again, a stopped timer never hides it later.
        stage.view->sreenControl();
        Stage::advance(300);
        stage.view->addTimer();
        // Stopping clears the pointer, and ten more seconds pass without the overlay being hidden.
        stage.view->removeTimer();
        QVERIFY(!stage.view->closeTimer());
        Stage::advance(10000);
        QVERIFY(stage.view->smallAppear());
    }

    void releasingTheSliderHidesTheOverlayFiveSecondsLater()
    {
        Stage stage;
        auto *fake = stage.play(100);
        stage.view->sreenControl();
        Stage::advance(300);
        MySlider *slider = stage.overlay()->sliderView();
        const QRect f = slider->frame();
        // The frame is in the overlay's coordinates, while mouse events need the slider's own, so
        // the point is mapped before the thumb offset is added.
        const QPoint thumb = slider->mapFrom(stage.overlay(), f.topLeft()) + QPoint(8, 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(slider, thumb + QPoint(40, 0));
        QTest::mouseMove(slider, thumb + QPoint(f.width() / 2, 0));
        QVERIFY(stage.overlay()->isSliding());
        QTest::mouseRelease(slider, Qt::LeftButton, {}, thumb + QPoint(f.width() / 2, 0));
        QCOMPARE(fake->seeks().size(), size_t(1));
        QVERIFY(stage.view->closeTimer());
        // At 4.9 s the timer has not fired. The next 400 ms cover the last 100 ms of the delay and
        // the whole 300 ms fade.
        Stage::advance(4900);
        QVERIFY(stage.view->smallAppear());
        Stage::advance(400);
        QVERIFY(!stage.view->smallAppear());
    }

    void axisDecision_data()
    {
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<qint64>("direction");
        // The codes are 0 undecided, 1 up, 2 down, 3 right and 4 left. Here the ratio 40/6 is
        // about 6.7, yet the row stays undecided, while the next one, with only 3 points sideways,
        // counts as down. The ratio alone therefore does not settle a vertical pan.
        QTest::newRow("diagonal stays undecided") << QPointF(6, 40) << qint64(0);
        QTest::newRow("down") << QPointF(3, 40) << qint64(2);
        QTest::newRow("up") << QPointF(3, -40) << qint64(1);
        QTest::newRow("right") << QPointF(40, 0) << qint64(3);
        QTest::newRow("left") << QPointF(-40, 2) << qint64(4);
        QTest::newRow("straight down") << QPointF(0, 6) << qint64(2);
        QTest::newRow("too short") << QPointF(5, 5) << qint64(0);
        // 30/6 is exactly 5 and not enough, while 31/6 is about 5.17 and decides for the
        // horizontal axis. The comparison has to stay strict.
        QTest::newRow("exactly five to one") << QPointF(30, 6) << qint64(0);
        QTest::newRow("just over five to one") << QPointF(31, 6) << qint64(3);
    }
    void axisDecision()
    {
        QFETCH(QPointF, translation);
        QFETCH(qint64, direction);
        Stage stage;
        stage.play();
        stage.view->panAction(JRPlayerView::PanState::Began, QPointF(100, 100), QPointF());
        QCOMPARE(stage.view->determineCameraDirectionIfNeeded(translation), direction);
    }

    void theAxisIsFixedForTheRestOfThePan()
    {
        Stage stage;
        stage.play();
        stage.view->panAction(JRPlayerView::PanState::Began, QPointF(100, 100), QPointF());
        stage.view->panAction(JRPlayerView::PanState::Changed, QPointF(140, 100), QPointF(40, 0));
        QCOMPARE(stage.view->direction(), qint64(3));
        // The translation is now mostly downwards, but the pan keeps the axis chosen by its first
        // clear move. The current point still follows the finger.
        stage.view->panAction(JRPlayerView::PanState::Changed, QPointF(140, 300), QPointF(40, 200));
        QCOMPARE(stage.view->direction(), qint64(3));
        QCOMPARE(stage.view->curretn(), QPointF(140, 300));
    }

    void horizontalPansSeekWhenTheyEnd_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("endY");
        QTest::addColumn<double>("expected"); // seconds; < 0: no seek
        // The full width of 320 points stands for 300 s, whatever the length of the video. Half
        // the width back is 150 s, so 400 s becomes 250 s.
        QTest::newRow("whole width forward") << 400.0 << 320.0 << 200.0 << 700.0;
        QTest::newRow("half width back") << 400.0 << -160.0 << 200.0 << 250.0;
        // 7.9 points would be about 7.4 s, yet only 6 s are expected. That fits dropping fractions
        // twice: 7 points give 6.56 s, which is cut to 6.
        QTest::newRow("7.9 points forward") << 400.0 << 7.9 << 200.0 << 406.0;
        // The target is clamped to the video: 100 - 150 gives 0 here, and in the next row 900 +
        // 300 gives the duration of 1000 s.
        QTest::newRow("past the start") << 100.0 << -160.0 << 200.0 << 0.0;
        QTest::newRow("past the end") << 900.0 << 320.0 << 200.0 << 1000.0;
        // A pan this low in the 568-point view does not seek at all. The last row is three points
        // higher and does, so the edge of the band lies between 537 and 540.
        QTest::newRow("in the bottom band") << 400.0 << 320.0 << 540.0 << -1.0;
        QTest::newRow("just above the band") << 400.0 << 32.0 << 537.0 << 430.0;
    }
    void horizontalPansSeekWhenTheyEnd()
    {
        QFETCH(double, from);
        QFETCH(double, dx);
        QFETCH(double, endY);
        QFETCH(double, expected);
        Stage stage;
        auto *fake = stage.play(1000);
        fake->setCurrentTime(VideoTime(qint64(from * 600), 600));
        const QPointF start(160, endY);
        using S = JRPlayerView::PanState;
        stage.view->panAction(S::Began, start, QPointF());
        stage.view->panAction(S::Changed, start + QPointF(dx / 2, 0), QPointF(dx / 2, 0));
        // While the finger moves nothing is sought. The single seek belongs to the end of the pan.
        QCOMPARE(fake->seeks().size(), size_t(0));
        stage.view->panAction(S::Ended, start + QPointF(dx, 0), QPointF(dx, 0));
        if (expected < 0) {
            QCOMPARE(fake->seeks().size(), size_t(0));
            return;
        }
        QCOMPARE(fake->seeks().size(), size_t(1));
        QCOMPARE(fake->seeks().front().seconds(), expected);
    }

    void verticalPansSetBrightnessOrVolume()
    {
        Stage stage;
        auto *fake = stage.play();
        using S = JRPlayerView::PanState;
        // Left half: brightness from 0.3, a drag over the whole height upwards clamps at 1.
        ScreenBrightness::share().setBrightness(0.3);
        stage.view->panAction(S::Began, QPointF(50, 560), QPointF());
        stage.view->panAction(S::Changed, QPointF(50, 560 - 284), QPointF(0, -284));
        // 284 of 568 points is half the height, so 0.3 becomes 0.8, compared with a tolerance
        // because the sum is not exact in floating point. The full height would give 1.3 and is
        // clamped to 1.
        QVERIFY(qAbs(ScreenBrightness::share().brightness() - 0.8) < 1e-6);
        stage.view->panAction(S::Ended, QPointF(50, -8), QPointF(0, -568));
        QCOMPARE(ScreenBrightness::share().brightness(), 1.0);
        QVERIFY(!ScreenBrightness::veilOf(stage.window.get()));

        // Right half: the player's and the application's volume, from the pan's start.
        fake->setVolume(0.5f);
        stage.view->panAction(S::Began, QPointF(300, 100), QPointF());
        stage.view->panAction(S::Changed, QPointF(300, 100 + 142), QPointF(0, 142));
        // 142 of 568 points is a quarter, and dragging down lowers 0.5 to 0.25. The heard volume
        // multiplies the player's value by the application's, 0.25 * 0.25 = 0.0625.
        QCOMPARE(fake->volume(), 0.25f);
        QCOMPARE(platform::ApplicationVolume::share().volume(), 0.25f);
        QCOMPARE(fake->heardVolume(), 0.0625f);
        // 468 points down is about 0.82, more than the 0.5 the pan started from, so the result
        // stops at 0.
        stage.view->panAction(S::Ended, QPointF(300, 568), QPointF(0, 468));
        QCOMPARE(fake->volume(), 0.0f);
        QCOMPARE(platform::ApplicationVolume::share().volume(), 0.0f);
    }

    void dimmingShowsAVeilThatLetsTouchesThrough()
    {
        Stage stage;
        stage.play();
        ScreenBrightness::share().setBrightness(0.5);
        QWidget *veil = ScreenBrightness::veilOf(stage.window.get());
        QVERIFY(veil);
        // The veil covers the whole window, so without this attribute it would take every tap and
        // drag meant for the player.
        QVERIFY(veil->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(veil->geometry(), stage.window->rect());
        const QColor dimmed = stage.window->grab().toImage().pixelColor(5, 5);
        ScreenBrightness::share().setBrightness(1.0);
        // At full brightness the veil is removed, not just made transparent.
        QVERIFY(!ScreenBrightness::veilOf(stage.window.get()));
        const QColor bright = stage.window->grab().toImage().pixelColor(5, 5);
        QVERIFY(dimmed.lightness() < bright.lightness());
    }

    void mouseDragsDriveThePan()
    {
        Stage stage;
        auto *fake = stage.play(600);
        fake->setCurrentTime(VideoTime(100 * 600, 600));
        QTest::mousePress(stage.view, Qt::LeftButton, {}, QPoint(40, 200));
        // The drag is sent in small steps, as a real mouse would. It covers 160 points sideways
        // and only one down, which clearly makes it horizontal, and 160 / 320 * 300 s is the 150 s
        // added below.
        for (int x = 50; x <= 200; x += 10)
            QTest::mouseMove(stage.view, QPoint(x, 201));
        QTest::mouseRelease(stage.view, Qt::LeftButton, {}, QPoint(200, 201));
        QCOMPARE(stage.view->direction(), qint64(3));
        QCOMPARE(fake->seeks().size(), size_t(1));
        QCOMPARE(fake->seeks().front().seconds(), 100.0 + 150.0);
        // A drag is not a tap: the overlay stayed hidden.
        Stage::advance(300);
        QVERIFY(!stage.view->smallAppear());
    }

    void touchFilterRefusesPlainAndPictureViews()
    {
        Stage stage;
        RecordingDelegate delegate;
        stage.view->setDelegate(&delegate);
        stage.play();
        auto *plain = new platform::View(QRect(10, 10, 80, 80), stage.view);
        auto *picture = new platform::ImageView(stage.view);
        picture->setGeometry(100, 10, 80, 80);
        // Enables touches on the picture, so that the filter has to refuse it rather than the
        // picture letting the click pass through.
        platform::ViewHelpers::setUserInteractionEnabled(picture, true);
        auto *label = new platform::Label(QRect(200, 10, 80, 30), stage.view);
        plain->show();
        picture->show();
        label->show();
        // The filter looks at the view that was touched. The plain view and the picture are
        // refused, while the label, the overlay and its slider are accepted.
        QVERIFY(!stage.view->gestureRecognizer(JRPlayerView::Gesture::Tap, plain));
        QVERIFY(!stage.view->gestureRecognizer(JRPlayerView::Gesture::Pan, picture));
        QVERIFY(stage.view->gestureRecognizer(JRPlayerView::Gesture::Tap, label));
        QVERIFY(stage.view->gestureRecognizer(JRPlayerView::Gesture::Tap, stage.overlay()));
        QVERIFY(stage.view->gestureRecognizer(JRPlayerView::Gesture::Pan,
                                              stage.overlay()->sliderView()));
        // The overlay is invisible and lets touches through; these land on the views.
        QTest::mouseClick(stage.view, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseClick(stage.view, Qt::LeftButton, {}, QPoint(140, 50));
        QVERIFY(delegate.values.empty());
        QTest::mouseClick(stage.view, Qt::LeftButton, {}, QPoint(240, 20));
        QCOMPARE(delegate.values, std::vector<float> {2.0f});
    }

    void destroyingAShownViewLeavesNoTimerBehind()
    {
        // Kept on the heap so the stage can be destroyed in the middle of the test, with the
        // auto-hide timer still running.
        auto stage = std::make_unique<Stage>();
        stage->play();
        stage->view->sreenControl();
        Stage::advance(300);
        stage->view->addTimer();
        stage.reset();
        // Runs well past the five-second delay. A timer that outlived the view would fire into a
        // deleted object here. The empty list shows that the backend went with the view.
        Stage::advance(10000);
        QVERIFY(platform::VideoBackendFake::instances().isEmpty());
    }
};

// Creates the QApplication these widgets need, and the moc output must follow because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestJRPlayerView)
#include "tst_jrplayerview.moc"
