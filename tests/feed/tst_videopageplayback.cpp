#include "VideoPageFixture.h"

#include "UserInput.h"
#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "feed/player/PlayerSpinner.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"

#include <QPointer>

using namespace feedtest;

namespace {

// The backend loads a video of 5 s and shows its first picture.
void loadAndShow(platform::VideoBackendFake *fake)
{
    fake->makeReady(platform::VideoTime(5000, 1000));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    fake->showFrame(picture);
}

// The texts of the messages shown over the player.
QStringList messages(JRPlayerView *player)
{
    QStringList shown;
    for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(player))
        shown << hud->labelText();
    return shown;
}

} // namespace

// The video page's player through a backend the test drives: failed loads, new attempts, and
// what leaving does to the player.
class TestVideoPagePlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A video that cannot be loaded, and one whose stream breaks for good while it plays,
    // end the same way for the user.
    void aFailedLoadStopsTheSpinnerAndSaysSo_data()
    {
        QTest::addColumn<bool>("whilePlaying");
        QTest::newRow("while loading") << false;
        QTest::newRow("while playing") << true;
    }
    void aFailedLoadStopsTheSpinnerAndSaysSo()
    {
        QFETCH(bool, whilePlaying);
        Page p;
        p.open(video(9, {{"is_portrait", 1}}));
        JRPlayerView *player = p.page->player();
        QVERIFY(player);
        QVERIFY(player->activity()->isAnimating());
        auto *fake = qobject_cast<platform::VideoBackendFake *>(player->player());
        QVERIFY(fake);
        QVERIFY(player->smallControlView()->playBtn()->isSelected());
        if (whilePlaying) {
            loadAndShow(fake);
            fake->setCurrentTime(platform::VideoTime(1200, 1000));
            QCoreApplication::processEvents();
            QVERIFY(player->activity()->isHidden());
            QVERIFY(fake->isPlaying());
            QVERIFY(player->smallControlView()->playBtn()->isSelected());
        }
        fake->makeFailed();
        QCoreApplication::processEvents();
        // Nothing plays: the button shows play, not pause.
        QVERIFY(!player->smallControlView()->playBtn()->isSelected());
        QCOMPARE(fake->rate(), 0.0f);
        QVERIFY(!player->activity()->isAnimating());
        QVERIFY(player->activity()->isHidden());
        QCOMPARE(messages(player), QStringList {JRPlayerView::loadFailedText()});
        testsupport::saveScreen(p.stage.window.get(), "video_load_failed");
        // Told once, however often the failed item reports.
        fake->makeFailed();
        QCoreApplication::processEvents();
        QCOMPARE(platform::ProgressHUD::allHUDsForView(player).size(), 1);
    }

    // Play on a video whose load failed tries the same address again, the spinner turning
    // meanwhile; the new load either plays, or fails and is told again.
    void aPlayAfterAFailedLoadTriesAgain_data()
    {
        QTest::addColumn<bool>("loads");
        QTest::newRow("loads this time") << true;
        QTest::newRow("fails again") << false;
    }
    void aPlayAfterAFailedLoadTriesAgain()
    {
        QFETCH(bool, loads);
        Page p;
        p.open(video(9, {{"is_portrait", 1}}));
        JRPlayerView *player = p.page->player();
        auto *fake = qobject_cast<platform::VideoBackendFake *>(player->player());
        QVERIFY(fake);
        fake->makeFailed();
        QCoreApplication::processEvents();
        QCOMPARE(platform::ProgressHUD::allHUDsForView(player).size(), 1);
        platform::Button *playBtn = player->smallControlView()->playBtn();
        QVERIFY(!playBtn->isSelected());

        playBtn->click();
        QCOMPARE(player->player(), fake);
        QCOMPARE(fake->reloads(), 1);
        QCOMPARE(fake->source(), player->asset());
        QCOMPARE(fake->status(), platform::VideoBackend::Status::Unknown);
        QVERIFY(fake->isPlaying());
        QVERIFY(playBtn->isSelected());
        QVERIFY(player->activity()->isVisible());
        QVERIFY(player->activity()->isAnimating());

        if (loads) {
            loadAndShow(fake);
            QCoreApplication::processEvents();
            QVERIFY(player->activity()->isHidden());
            QVERIFY(fake->isPlaying());
            QVERIFY(playBtn->isSelected());
            QCOMPARE(platform::ProgressHUD::allHUDsForView(player).size(), 1);
            return;
        }
        fake->makeFailed();
        QCoreApplication::processEvents();
        QVERIFY(!fake->isPlaying());
        QVERIFY(!playBtn->isSelected());
        QVERIFY(player->activity()->isHidden());
        QCOMPARE(messages(player), QStringList(2, JRPlayerView::loadFailedText()));
    }

    // Leaving toggles play and pause before it drops the player; a video whose load failed is
    // not loaded anew by that, as a play on it would.
    void leavingAFailedVideoStartsNoLoad_data()
    {
        QTest::addColumn<bool>("failedLoad");
        QTest::newRow("failed load") << true;
        QTest::newRow("playing") << false;
    }
    void leavingAFailedVideoStartsNoLoad()
    {
        QFETCH(bool, failedLoad);
        Page p;
        p.open(video(9, {{"is_portrait", 1}}));
        JRPlayerView *player = p.page->player();
        QPointer<platform::VideoBackendFake> fake
            = qobject_cast<platform::VideoBackendFake *>(player->player());
        QVERIFY(fake);
        if (failedLoad)
            fake->makeFailed();
        else
            fake->makeReady(platform::VideoTime(5000, 1000));
        QCoreApplication::processEvents();
        const int plays = fake->playCalls();
        QTest::mouseClick(p.page->closeBtn, Qt::LeftButton);
        QVERIFY(!p.isTop());
        // The player goes later; what it was asked on the way out is known now.
        QVERIFY(fake);
        QCOMPARE(fake->reloads(), 0);
        QCOMPARE(fake->playCalls(), plays);
        QVERIFY(!fake->isPlaying());
        QTRY_VERIFY(!fake);
    }
};

QTEST_MAIN(TestVideoPagePlayback)
#include "tst_videopageplayback.moc"
