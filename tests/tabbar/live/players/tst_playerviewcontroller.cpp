#include "ScreenStage.h"

#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "platform/media/ThumbnailGeneratorFake.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "tabbar/live/players/PlayerViewController.h"

#include <QtTest>

using platform::Orientation;

class TestPlayerViewController : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::ScreenStage> stage;
    QPointer<PlayerViewController> screen;

    void show(const QVariantMap &video)
    {
        platform::Screen::setPortraitSize(QSize(375, 667));
        stage->window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        auto *root = new platform::ViewController;
        stage->nav = new platform::NavigationController(root);
        stage->window->setRootViewController(stage->nav);
        stage->window->show();
        screen = new PlayerViewController;
        screen->setVideo(video);
        stage->nav->pushViewController(screen, false);
        settle();
    }
    static void settle()
    {
        platform::Clock::instance().advance(1000);
        QCoreApplication::processEvents();
    }
    template<class T> T *child(const char *name) const
    {
        return screen->view()->findChild<T *>(name);
    }

private Q_SLOTS:
    void init()
    {
        stage = std::make_unique<testsupport::ScreenStage>();
        platform::VideoBackendFake::install();
        platform::ThumbnailGeneratorFake::install();
        platform::Device::current().setOrientation(Orientation::Portrait);
    }
    void cleanup()
    {
        platform::Device::current().setOrientation(Orientation::Portrait);
        stage.reset();
        platform::VideoBackendFake::uninstall();
        platform::ThumbnailGeneratorFake::uninstall();
    }

    // Portrait: the strip over the status bar, the player below it at 9/16 of the width,
    // the back button in points as they stand; the full-screen button turns to landscape,
    // where the player starts at the top edge, and back.
    void framesInPortraitAndLandscape()
    {
        show({{"video", "http://127.0.0.1:9/programme.mp4"}, {"title", "第一期"}});
        JRPlayerView *player = screen->player();
        QVERIFY(player);
        QVERIFY(player->player());
        QCOMPARE(player->title(), QString("第一期"));
        QCOMPARE(player->assetUrl(), QUrl("http://127.0.0.1:9/programme.mp4"));
        QVERIFY(stage->nav->isNavigationBarHidden());
        QCOMPARE(platform::Application::shared().statusBarStyle(),
                 platform::StatusBarStyle::LightContent);
        auto *strip = child<QWidget>("statusStrip");
        QVERIFY(strip);
        QCOMPARE(strip->geometry(), QRect(0, 0, 375, 20));
        QCOMPARE(player->geometry(), QRect(0, 20, 375, 375 * 9 / 16));
        auto *back = child<platform::Button>("backButton");
        QVERIFY(back);
        QCOMPARE(back->geometry(), QRect(40, 300, 80, 40));
        QCOMPARE(back->title(), QString("返回"));
        testsupport::saveScreen(stage->window.get(), "playerviewcontroller_portrait");

        QVERIFY(player->smallControlView());
        screen->fullScreenDidSelected();
        settle();
        QCOMPARE(stage->window->interfaceOrientation(), Orientation::LandscapeRight);
        QCOMPARE(screen->view()->width(), 667);
        QCOMPARE(player->geometry(), QRect(0, 0, 667, 667 * 9 / 16));
        testsupport::saveScreen(stage->window.get(), "playerviewcontroller_landscape");

        screen->fullScreenDidSelected();
        settle();
        QCOMPARE(stage->window->interfaceOrientation(), Orientation::Portrait);
        QCOMPARE(player->geometry(), QRect(0, 20, 375, 375 * 9 / 16));
    }

    // Every appearance plays, every disappearance pauses; "返回" pops the screen. The pause
    // is seen as it happens, whether or not the screen outlives its pop.
    void playsWhileShownAndGoesBack()
    {
        show({{"video", "http://127.0.0.1:9/programme.mp4"}, {"title", "t"}});
        auto *backend = qobject_cast<platform::VideoBackendFake *>(screen->player()->player());
        QVERIFY(backend);
        QVERIFY(backend->isPlaying());
        // For each pause: whether the screen was still there (not being destroyed).
        QList<bool> aliveAtPause;
        connect(backend, &platform::VideoBackendFake::rateChanged, this, [&, backend] {
            if (!backend->isPlaying())
                aliveAtPause.append(!screen.isNull());
        });
        // Covered by another screen and shown again.
        stage->nav->pushViewController(new platform::ViewController, false);
        settle();
        QCOMPARE(aliveAtPause, QList<bool>({true}));
        QVERIFY(!backend->isPlaying());
        stage->nav->popViewController(false);
        settle();
        QVERIFY(backend->isPlaying());

        QTest::mouseClick(child<platform::Button>("backButton"), Qt::LeftButton);
        settle();
        QCOMPARE(stage->nav->viewControllers().size(), 1);
        QVERIFY(screen.isNull() || !screen->isAppearing());
        // Paused once more as it went, not by being destroyed.
        QCOMPARE(aliveAtPause, QList<bool>({true, true}));
    }

    // Once registered, the device's turns follow: landscape hides the navigation bar,
    // portrait shows it; turning the device from the handler does not call it again.
    void followsTheDeviceOnceRegistered()
    {
        show({{"video", "http://127.0.0.1:9/programme.mp4"}, {"title", "t"}});
        screen->addNotification();
        const QString line(40, '=');
        QTest::ignoreMessage(QtInfoMsg, qPrintable(line));
        platform::Device::current().setOrientation(Orientation::LandscapeLeft);
        settle();
        QVERIFY(stage->nav->isNavigationBarHidden());
        QCOMPARE(stage->window->interfaceOrientation(), Orientation::LandscapeLeft);
        QTest::ignoreMessage(QtInfoMsg, qPrintable(line));
        platform::Device::current().setOrientation(Orientation::Portrait);
        settle();
        QVERIFY(!stage->nav->isNavigationBarHidden());
        QCOMPARE(stage->window->interfaceOrientation(), Orientation::Portrait);
    }

    // A dictionary without `video`: a player view with its frame and nothing to play; the
    // full-screen call finds no overlay and turns nothing.
    void dictionaryWithoutVideo()
    {
        show({{"title", "无地址"}});
        JRPlayerView *player = screen->player();
        QVERIFY(player);
        QVERIFY(!player->player());
        QVERIFY(!player->smallControlView());
        QCOMPARE(player->title(), QString("无地址"));
        QCOMPARE(player->geometry(), QRect(0, 20, 375, 375 * 9 / 16));
        screen->fullScreenDidSelected();
        settle();
        QCOMPARE(stage->window->interfaceOrientation(), Orientation::Portrait);
        testsupport::saveScreen(stage->window.get(), "playerviewcontroller_novideo");
    }
};

QTEST_MAIN(TestPlayerViewController)
#include "tst_playerviewcontroller.moc"
