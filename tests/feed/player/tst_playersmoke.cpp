#include "LoopbackServer.h"
#include "TestClips.h"
#include "TestHome.h"
#include "WallTime.h"

#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "feed/player/MySlider.h"
#include "feed/player/PlayerSpinner.h"

#include "platform/media/VideoBackend.h"
#include "platform/media/VideoThreads.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

// Real clips through the Qt Multimedia backend, offscreen and without a sound device:
// pictures arrive and are painted, the overlay's times move, the end rewinds.
class TestPlayerSmoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        if (const QString why = testclips::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void aLocalClipPlaysWithMovingTimes()
    {
        const QString clip = testclips::makeClip(4, 320, 240, 25);
        QVERIFY(!clip.isEmpty());
        QWidget window;
        window.resize(375, 667);
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        window.show();
        view->readyPlay(QUrl::fromLocalFile(clip));
        JRControlView *overlay = view->smallControlView();
        platform::ViewHelpers::setAlpha(overlay, 1.0);

        QTRY_VERIFY_WITH_TIMEOUT(view->paintedFrames() >= 10, 10000);
        QCOMPARE(view->player()->status(), platform::VideoBackend::Status::ReadyToPlay);
        QVERIFY(view->activity()->isHidden());
        // The picture fills the view's width, centred.
        const QImage shot = view->grab().toImage();
        QVERIFY(shot.pixelColor(187, 333) != QColor(Qt::black));
        QTRY_COMPARE_WITH_TIMEOUT(overlay->totleTime()->text(), QString("00:04"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->currentTime()->text() >= QString("00:02"), 5000);
        QVERIFY(overlay->sliderView()->value() > 0.3f);
        testsupport::saveScreen(&window, "player_real_clip");

        // At the end the overlay rewinds and pauses.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->playBtn()->isSelected(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(view->player()->currentTime().seconds() < 0.2, 3000);
        QVERIFY(!view->player()->isPlaying());

        QElapsedTimer t;
        t.start();
        delete view;
        if (testsupport::wallTimesHold)
            QVERIFY2(t.elapsed() < 100, qPrintable(QString::number(t.elapsed())));
        QVERIFY(platform::VideoThreads::waitForAll(10000));
    }

    void aServedClipPlays()
    {
        const QString clip = testclips::makeClip(3, 320, 240, 25);
        QFile f(clip);
        QVERIFY(f.open(QIODevice::ReadOnly));
        testsupport::LoopbackServer server;
        server.setDefaultReply(testsupport::LoopbackServer::raw(f.readAll(), "video/mp4"));
        QWidget window;
        window.resize(375, 667);
        auto *view = new JRPlayerView(QRect(0, 0, 375, 667), &window);
        window.show();
        view->readyPlay(QUrl(server.baseUrl() + "video/clip.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(view->paintedFrames() >= 5, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(view->player()->currentTime().seconds() > 0.5, 5000);
        delete view;
        QVERIFY(platform::VideoThreads::waitForAll(10000));
    }
};

QTEST_MAIN(TestPlayerSmoke)
#include "tst_playersmoke.moc"
