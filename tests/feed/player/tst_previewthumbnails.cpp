/*
 * Checks how JRControlView picks thumbnail times, fills and slides its preview strip, and places
 * the slider's markers and their previews. The pure time calculations are tested directly, and the
 * rest runs on a player whose video backend and thumbnail generator are fakes, so the test decides
 * when pictures arrive, fail or a seek completes. WideStage sets up the landscape layout that the
 * strip and markers need, while Stage serves the tests that don't. Both rely on the fakes
 * installed in init and removed in cleanup. Animations are followed with Stage::advance, so checks
 * can be made part of the way through a slide or fade.
 */
#include "PlayerFixture.h"
#include "TestHome.h"

#include "feed/player/PlayerSpinner.h"
#include "feed/player/SlideCollectionView.h"
#include "feed/player/SlideCollectionViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"

#include <QtTest>

using namespace playertest;
using platform::ThumbnailGeneratorFake;
using platform::VideoTime;

Q_DECLARE_METATYPE(QList<platform::VideoTime>)

namespace {

// Cuts each time down to whole seconds, so expected lists stay readable whatever the timescale:
// 10000/600 is 16.67 s and becomes 16.
QList<qint64> wholeSecondsOf(const QList<VideoTime> &times)
{
    QList<qint64> out;
    for (const VideoTime &t : times)
        out.append(t.wholeSeconds());
    return out;
}

// A landscape phone window whose screen plays a video of `seconds` through the fake.
struct WideStage
{
    platform::PhoneWindow window {QSize(320, 568)};
    PlayerScreen *screen = new PlayerScreen;
    JRPlayerView *view = nullptr;
    platform::VideoBackendFake *fake = nullptr;

    // The fakes must be set up first, because the cast gives null for any other backend. The
    // length is turned into units of 1/600 s, so 1.5 becomes 900/600 and 100 becomes 60000/600.
    // The device is turned last, and the advance gives the rotation time to finish before a test
    // looks at the layout.
    explicit WideStage(double seconds)
    {
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        view = screen->player;
        fake = qobject_cast<platform::VideoBackendFake *>(view->player());
        fake->makeReady(VideoTime(qint64(seconds * 600), 600));
        fake->showFrame(colourBars());
        platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
        Stage::advance(1000);
    }
    JRControlView *overlay() const { return view->smallControlView(); }
};

} // namespace

// The preview strip of twenty thumbnails and the slider's markers with their previews.
class TestPreviewThumbnails : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        Stage::setUpFakes();
    }
    void cleanup() { Stage::tearDownFakes(); }

    // The rows fit a list that starts at 2 s and steps by a twentieth of the length without
    // passing the end. For 100 s the step is 60000 / 20 = 3000 units, so 1200 + 19 * 3000 = 58200
    // is the twentieth time. For 10 s the step is 300, and 1200 to 6000 holds 17 times. A video of
    // 1.5 s ends before the first time, so its list is empty.
    void stripTimesStepByATwentieth_data()
    {
        QTest::addColumn<VideoTime>("duration");
        QTest::addColumn<int>("count");
        QTest::addColumn<VideoTime>("first");
        QTest::addColumn<VideoTime>("last");
        QTest::newRow("100 s") << VideoTime(60000, 600) << 20 << VideoTime(1200, 600)
                               << VideoTime(58200, 600);
        QTest::newRow("10 s") << VideoTime(6000, 600) << 17 << VideoTime(1200, 600)
                              << VideoTime(6000, 600);
        QTest::newRow("1.5 s") << VideoTime(900, 600) << 0 << VideoTime() << VideoTime();
        // Fewer than twenty units: one unit a step, and the list ends.
        QTest::newRow("3 s in 30 units")
            << VideoTime(30, 10) << 11 << VideoTime(20, 10) << VideoTime(30, 10);
        QTest::newRow("19 units") << VideoTime(19, 600) << 0 << VideoTime() << VideoTime();
        QTest::newRow("not known") << VideoTime() << 0 << VideoTime() << VideoTime();
        QTest::newRow("zero") << VideoTime(0, 600) << 0 << VideoTime() << VideoTime();
    }
    void stripTimesStepByATwentieth()
    {
        QFETCH(VideoTime, duration);
        QFETCH(int, count);
        QFETCH(VideoTime, first);
        QFETCH(VideoTime, last);
        const QList<VideoTime> times = JRControlView::stripTimes(duration);
        QCOMPARE(times.size(), count);
        // first() and last() must not be called on an empty list.
        if (count == 0)
            return;
        QCOMPARE(times.first(), first);
        QCOMPARE(times.last(), last);
        // Checked on its own, because the times are meant to stay in the duration's own units.
        QCOMPARE(times.first().timescale, duration.timescale);
    }

    // The times are one to five sixths of the length: 100 / 6 = 16.67 is read as 16, and 5 * 100 /
    // 6 = 83.33 as 83. An unknown duration still gives five entries, all zero, so callers can
    // count on the list's size.
    void previewTimesAreSixths()
    {
        QCOMPARE(wholeSecondsOf(JRControlView::previewTimes(VideoTime(60000, 600))),
                 (QList<qint64> {16, 33, 50, 66, 83}));
        QCOMPARE(wholeSecondsOf(JRControlView::previewTimes(VideoTime())),
                 (QList<qint64> {0, 0, 0, 0, 0}));
    }

    void aFullStripShowsTwentyLabelledThumbnailsAndSeeks()
    {
        WideStage stage(100);
        JRControlView *o = stage.overlay();
        stage.view->sreenControl();
        Stage::advance(300);
        // Starts the auto-hide timer, so that finding no timer further down shows that opening the
        // strip stopped it.
        stage.view->addTimer();

        // This overload toggles the strip and leaves the auto-hide timer off; the one without
        // arguments starts it again.
        o->openSlidView(nullptr);
        SlideCollectionView *strip = o->collectionView();
        QVERIFY(strip);
        QCOMPARE(strip->objectName(), QString("collectionView"));
        QCOMPARE(strip->numberOfItems(), 20);
        QCOMPARE(strip->itemSize(), QSizeF(100, 56));
        QCOMPARE(strip->frameForItem(3), QRectF(300, 0, 100, 56));
        QVERIFY(strip->cellForItem(0)->activity()->isVisible());
        ThumbnailGeneratorFake *gen = Stage::generator();
        QVERIFY(gen);
        QCOMPARE(gen->asset(), stage.view->asset());
        // A height of 0 leaves the height free, so a 320 x 180 picture is scaled to a width of 200
        // and keeps its shape, which gives the 200 x 113 seen below.
        QCOMPARE(gen->maximumSize(), QSize(200, 0));
        QCOMPARE(gen->requestCount(), 1);
        QCOMPARE(wholeSecondsOf(gen->requestedTimes()).first(), 2);
        // The last of the twenty times is 2 + 19 * 5 = 97 s, which the last cell's label shows as
        // 01:37.
        QCOMPARE(wholeSecondsOf(gen->requestedTimes()).last(), 97);

        Stage::advance(250);
        // Half way through the slide the strip lies between its closed place at -56, just above
        // the top edge, and its open place at 40. The pictures are delivered at this point, so
        // they arrive while it is still moving.
        QVERIFY(strip->y() > -56 && strip->y() < 40);
        QCOMPARE(gen->answerAll(QSize(320, 180)), 20);
        QCOMPARE(o->imagesArray().size(), 20);
        QVERIFY(o->imagesArray().first().image.width() == 200);
        Stage::advance(250);
        QVERIFY(o->isShow());
        QCOMPARE(strip->geometry(), QRect(0, 40, 568, 56));
        // An open strip keeps the overlay up.
        QVERIFY(!stage.view->closeTimer());

        SlideCollectionViewCell *cell = strip->cellForItem(19);
        QVERIFY(!cell->activity()->isVisible());
        QVERIFY(cell->imageView()->isVisible());
        QCOMPARE(cell->timeLabel()->text(), QString("01:37"));
        QCOMPARE(strip->cellForItem(0)->timeString(), QString("00:02"));
        // Item 3 stands for 2 + 3 * 5 = 17 s.
        QCOMPARE(o->imagesArray().at(3).description(), QString("<picture 200 x 113> - 17"));
        testsupport::saveScreen(&stage.window, "player_strip_open");

        QTest::mouseClick(strip->cellForItem(2), Qt::LeftButton, {}, QPoint(50, 20));
        // Cell 2 stands for 2 + 2 * 5 = 12 s, so the seek goes to 7200/600 and the slider to 12 /
        // 100.
        QCOMPARE(stage.fake->seeks().back(), VideoTime(12 * 600, 600));
        QCOMPARE(o->sliderView()->value(), 0.12f);

        // The no-argument toggle restarts the auto-hide timer before closing the strip.
        o->openSlidView();
        QVERIFY(stage.view->closeTimer());
        Stage::advance(500);
        QVERIFY(!o->isShow());
        QCOMPARE(strip->geometry(), QRect(0, -56, 568, 56));
    }

    // Both rows end with fewer than twenty pictures, by different ways: one failure leaves 19 of
    // 20, and a 10-second video only has 17 times to ask for.
    void aStripWithAMissingThumbnailKeepsItsSpinners_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("failures");
        QTest::newRow("one of twenty fails") << 100.0 << 1;
        QTest::newRow("a 10-second video has 17") << 10.0 << 0;
    }
    void aStripWithAMissingThumbnailKeepsItsSpinners()
    {
        QFETCH(double, seconds);
        QFETCH(int, failures);
        WideStage stage(seconds);
        JRControlView *o = stage.overlay();
        o->openSlidView(nullptr);
        ThumbnailGeneratorFake *gen = Stage::generator();
        // The failures are used up first, so answerAll delivers just the requests that remain.
        for (int i = 0; i < failures; ++i)
            QVERIFY(gen->failNext());
        gen->answerAll();
        QVERIFY(o->imagesArray().size() < 20);
        Stage::advance(600);
        SlideCollectionViewCell *cell = o->collectionView()->cellForItem(4);
        // Pictures have arrived, yet the cell keeps its spinner: an incomplete set is not shown in
        // part.
        QVERIFY(cell->activity()->isVisible());
        QVERIFY(cell->imageView()->isHidden());
        // The count is taken before the click because earlier seeks don't matter here; a cell
        // without its picture must add none.
        const size_t seeks = stage.fake->seeks().size();
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(stage.fake->seeks().size(), seeks);
    }

    // At 1.5 s the list of times is empty, so the strip is still created but the generator is
    // never given a request.
    void aShortVideoAsksForNoThumbnails()
    {
        WideStage stage(1.5);
        stage.overlay()->openSlidView(nullptr);
        QVERIFY(stage.overlay()->collectionView());
        QCOMPARE(Stage::generator()->requestCount(), 0);
    }

    void hidingTheOverlayClosesTheStripFirst()
    {
        WideStage stage(100);
        JRControlView *o = stage.overlay();
        stage.view->sreenControl();
        Stage::advance(300);
        o->openSlidView(nullptr);
        Stage::advance(500);
        QVERIFY(o->isShow());
        // Hiding happens in two stages. The strip slides shut for 500 ms while the overlay stays
        // opaque, and the fade follows. At 400 ms the strip still counts as open, at 550 ms it is
        // closed with the overlay still up, and at 850 ms both are gone.
        stage.view->sreenControl();
        Stage::advance(400);
        QVERIFY(o->isShow());
        QCOMPARE(platform::ViewHelpers::alpha(o), 1.0);
        Stage::advance(150);
        QVERIFY(!o->isShow());
        QVERIFY(stage.view->smallAppear());
        Stage::advance(300);
        QVERIFY(!stage.view->smallAppear());
        QCOMPARE(platform::ViewHelpers::alpha(o), 0.0);
    }

    void theStripIsHiddenOutsideTheWideLayout()
    {
        WideStage stage(100);
        stage.overlay()->openSlidView(nullptr);
        QVERIFY(stage.overlay()->collectionView()->isVisible());
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        Stage::advance(1000);
        QVERIFY(stage.overlay()->collectionView()->isHidden());
    }

    void previewPicturesAreOnlyDecodedForPreviews()
    {
        Stage stage;
        auto *fake = stage.play(100);
        fake->setLoadedTime(VideoTime(600, 600));
        fake->pause();
        JRControlView *o = stage.overlay();
        // The player's changes prepared the markers once, with nothing to show.
        QVERIFY(o->btnArray().isEmpty());
        QVERIFY(o->imgArray().isEmpty());
        QCOMPARE(wholeSecondsOf(o->timArray()), (QList<qint64> {16, 33, 50, 66, 83}));
        // With no previews to fill, not even a generator is made.
        QVERIFY(platform::ThumbnailGeneratorFake::instances().isEmpty());

        // With previews to fill, the five pictures are asked for and go in arrival order.
        QList<platform::Button *> previews;
        for (int i = 0; i < 3; ++i) {
            auto *preview = new platform::Button(o);
            platform::ViewHelpers::setTag(preview, i + 1);
            preview->hide();
            // imgArray() gives access to the overlay's own list, so appending here is what makes
            // the overlay see the previews.
            o->imgArray().append(preview);
            previews.append(preview);
        }
        o->setimgArrayImage();
        ThumbnailGeneratorFake *gen = Stage::generator();
        QVERIFY(gen);
        QCOMPARE(wholeSecondsOf(gen->requestedTimes()), (QList<qint64> {16, 33, 50, 66, 83}));
        QVERIFY(gen->answerNext(testPicture(QSize(120, 67), Qt::red)));
        // The failed picture takes no preview, so green, the next to arrive, fills the second one
        // and blue the third. Yellow then comes when all three are filled and must do no harm.
        QVERIFY(gen->failNext());
        QVERIFY(gen->answerNext(testPicture(QSize(120, 67), Qt::green)));
        QVERIFY(gen->answerNext(testPicture(QSize(120, 67), Qt::blue)));
        QVERIFY(gen->answerNext(testPicture(QSize(120, 67), Qt::yellow)));
        QCOMPARE(previews[0]->image().pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(previews[1]->image().pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(previews[2]->image().pixelColor(0, 0), QColor(Qt::blue));
    }

    void markersSitAlongTheSliderAndTogglePreviews()
    {
        WideStage stage(100);
        JRControlView *o = stage.overlay();
        stage.view->sreenControl();
        Stage::advance(300);
        // Nothing happens on a tap while there are no markers.
        o->selectTap(QPointF(100, 290));
        for (int i = 0; i < 3; ++i) {
            auto *marker = new platform::Button(o);
            marker->setBackgroundColor(Qt::white);
            o->btnArray().append(marker);
            auto *preview = new platform::Button(o);
            preview->setImage(testPicture(QSize(120, 67), Qt::darkCyan));
            platform::ViewHelpers::setTag(preview, i + 1);
            preview->hide();
            o->imgArray().append(preview);
        }
        o->layoutSubviews();
        const QRect f = o->sliderView()->frame();
        // Three markers cut the slider's width into four, less 4 pixels a step. With a width of
        // 400 the step is 96, and the markers start 96, 192 and 288 pixels from the slider's left
        // edge. Each marker is 20 x 20, level with the slider's top, and its preview is centred on
        // it.
        const double step = f.width() / 4.0 - 4;
        for (int i = 0; i < 3; ++i) {
            const QRect expected
                = QRectF(f.x() + step * (i + 1), f.y() + f.height() - f.height(), 20, 20).toRect();
            QCOMPARE(o->btnArray()[i]->geometry(), expected);
            QVERIFY(o->btnArray()[i]->isVisible());
            QCOMPARE(o->imgArray()[i]->size(), QSize(120, 67));
            QCOMPARE(o->imgArray()[i]->geometry().center().x(), expected.center().x());
        }

        // The markers are children of the overlay, so their geometry is already in the coordinates
        // that selectTap expects.
        const QPointF onMarker = o->btnArray()[1]->geometry().center();
        o->selectTap(onMarker);
        QVERIFY(!o->imgArray()[1]->isHidden());
        QVERIFY(o->imgArray()[0]->isHidden() && o->imgArray()[2]->isHidden());
        testsupport::saveScreen(&stage.window, "player_markers");
        // Choosing another preview closes the open one, so just one shows at a time; choosing the
        // same one again closes it.
        o->imageSelected(0);
        QVERIFY(!o->imgArray()[0]->isHidden());
        QVERIFY(o->imgArray()[1]->isHidden());
        o->imageSelected(0);
        QVERIFY(o->imgArray()[0]->isHidden());

        // A tap on the slider itself reaches the markers once they were prepared.
        MySlider *slider = o->sliderView();
        // mouseClick takes a position local to the clicked widget, so the marker's centre is
        // converted from the overlay's coordinates to the slider's.
        const QPoint inSlider = slider->mapFrom(o, onMarker.toPoint());
        QTest::mouseClick(slider, Qt::LeftButton, {}, inSlider);
        QVERIFY(!o->imgArray()[1]->isHidden());

        // Hiding the overlay hides the previews; the narrow layout hides the markers.
        stage.view->sreenControl();
        // Checked without advancing time, so the previews have to go at once and not at the end of
        // the overlay's fade.
        QVERIFY(o->imgArray()[1]->isHidden());
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        Stage::advance(1000);
        QVERIFY(o->btnArray()[0]->isHidden());
    }

    // Tags count from 1 and pick from the five sixths: tag 2 gives 33 s and tag 5 gives 83 s of a
    // 100-second video. Tags 0 and 6 lie just outside that range on either side.
    void previewTagsPickTheSeekTime_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("seconds"); // < 0: nothing happens
        QTest::newRow("tag 0") << 0 << -1;
        QTest::newRow("tag 6") << 6 << -1;
        QTest::newRow("tag 2") << 2 << 33;
        QTest::newRow("tag 5") << 5 << 83;
    }
    void previewTagsPickTheSeekTime()
    {
        QFETCH(int, tag);
        QFETCH(int, seconds);
        Stage stage;
        auto *fake = stage.play(100);
        fake->pause();
        // Seeks stay pending until completeSeek, so the slider can be examined between the request
        // and its completion.
        fake->setCompletesSeeks(false);
        JRControlView *o = stage.overlay();
        platform::Button sender;
        platform::ViewHelpers::setTag(&sender, tag);
        o->sliderView()->setValue(0.9f);
        o->imgDidselected(&sender);
        if (seconds < 0) {
            QVERIFY(fake->seeks().empty());
            return;
        }
        // One press sends two seeks to the same time. It is in whole seconds with a timescale of
        // 1, so tag 2 seeks to 33 and not to 33.33.
        QCOMPARE(fake->seeks().size(), size_t(2));
        QCOMPARE(fake->seeks()[0], VideoTime(seconds, 1));
        QCOMPARE(fake->seeks()[1], VideoTime(seconds, 1));
        // The slider must not move before the seek has completed; then it goes to 33 / 100 = 0.33
        // for tag 2.
        QCOMPARE(o->sliderView()->value(), 0.9f);
        fake->completeSeek(true);
        QCOMPARE(o->sliderView()->value(), float(seconds / 100.0));
    }

    void aPortraitLayoutOfThePlayerHidesThePreviews()
    {
        Stage stage;
        stage.play(100);
        JRControlView *o = stage.overlay();
        auto *preview = new platform::Button(o);
        // A new child widget counts as hidden until it is shown, so without this call the last
        // check would pass even if the layout did nothing.
        preview->show();
        o->imgArray().append(preview);
        stage.view->layoutSubviews();
        QVERIFY(preview->isHidden());
    }
};

QTEST_MAIN(TestPreviewThumbnails)
#include "tst_previewthumbnails.moc"
