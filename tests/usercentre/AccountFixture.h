#pragma once

#include "QueueIdle.h"
#include "ScreenStage.h"
#include "UserInput.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/LocalShareService.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <QDir>
#include <QtTest>
#include <memory>

namespace accounttest {

using testsupport::LoopbackServer;
using testsupport::typeKeys;

// The screen stage, its loopback server also standing in for the chat platform's
// user-information host.
struct Stage : testsupport::ScreenStage
{
    Stage()
    {
        qputenv("VELMORA_CHAT_API", (server->baseUrl() + "chat/").toUtf8());
        platform::Screen::setPortraitSize(QSize(375, 667));
        platform::UserDefaults::standard().removeObjectForKey(DefaultsKeys::myHead);
        PublicData::share().tokenid.clear();
        PublicData::share().tel.clear();
        platform::Application::shared().setStatusBarHidden(false);
        // The style the account screens set, in place before any of them loads.
        platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
        ImageLoader::shared().clearMemory();
        QDir().mkpath(platform::Paths::documents() + "/TaviAmr");
    }

    // `root` at the bottom of the stack, then `screens` pushed over it.
    void show(platform::ViewController *root, const QList<platform::ViewController *> &screens = {})
    {
        window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        nav = new platform::NavigationController(root);
        window->setRootViewController(nav);
        window->show();
        for (platform::ViewController *screen : screens)
            nav->pushViewController(screen, false);
        settle(0);
    }

    // Lets slides and other clocked work finish, and replies arrive.
    static void settle(int ms = 1000)
    {
        platform::Clock::instance().advance(ms);
        QCoreApplication::processEvents();
    }

    // Runs until `n` requests to `path` have arrived (and their replies were handled).
    bool waitFor(const QString &path, int n = 1)
    {
        QElapsedTimer timer;
        timer.start();
        while (requestsOf(path).size() < n) {
            if (timer.elapsed() > testsupport::kWorkWaitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Lets the replies in flight reach their screens: runs until no request is queued or
    // running, so a check that nothing (more) was sent follows what really happened.
    static void drain()
    {
        const bool idle = testsupport::waitForIdleQueue();
        QVERIFY2(idle, "requests still in flight");
    }

    static QString userId()
    {
        return platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid);
    }

    QStringList events() const { return services.analytics->events(); }
};

// A plain screen to stand below the account screens.
class Opener : public platform::ViewController
{
public:
    explicit Opener(const QString &name = QStringLiteral("opener")) { setObjectName(name); }
};

} // namespace accounttest
