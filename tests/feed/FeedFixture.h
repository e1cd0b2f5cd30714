/*
 * Supplies feed rows and a stage on which tests can show any root controller in a phone window.
 * Constructing the stage puts the process-wide store, device, screen and token into a known state,
 * show() then builds the window and navigation around the given root, and settle() moves the
 * shared clock. Destroying the stage drops the window and restores the orientation and video
 * backend.
 */
#pragma once

#include "ScreenStage.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/DBModel.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/LocalShareService.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"

#include <QtTest>
#include <memory>

namespace feedtest {

using testsupport::LoopbackServer;

// The id shows up in the title, nickname and video address, so rows can be told apart on screen.
inline QVariantMap video(int id, const QVariantMap &extra = {})
{
    QVariantMap v {
        {"demand_id", QString::number(id)},
        {"title", QStringLiteral("夜里的猫 %1").arg(id)},
        {"duration", 185},
        {"dlabel", QStringLiteral("萌宠")},
        {"label", QStringLiteral("#猫宠#")},
        {"nickname", QStringLiteral("梦游猫%1").arg(id)},
        {"headportrait", QString()},
        {"image", QString()},
        {"video", QStringLiteral("http://127.0.0.1:9/v%1.mp4").arg(id)},
        {"is_portrait", 0},
        {"collection_num", "7"},
        {"is_collection", 0},
        {"comment_num", "4"},
        {"is_like", 0},
        {"click_like_num", "12"},
    };
    // Inserting replaces an existing key, so extra wins over the defaults: video(3,
    // {{"is_portrait", 1}}) differs from video(3) in that field alone. Keys not listed above are
    // added.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    return v;
}

// page(4, 3) gives the videos 4, 5 and 6.
inline QVariantList page(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(video(first + i));
    return rows;
}

// The screen stage with a fresh store, no token, the fake video backend and an upright
// phone-sized screen.
struct Stage : testsupport::ScreenStage
{
    Stage()
    {
        DBModel::reload();
        platform::VideoBackendFake::install();
        platform::DeviceFacts::instance().reset();
        // The page plays at once only on wifi; the machine's own network plays no part.
        platform::DeviceFacts::instance().setNetworkTypeCodes({5});
        platform::Screen::setPortraitSize(QSize(375, 667));
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        // The shared token outlives a stage, so one left by an earlier test would otherwise carry
        // over into this one.
        PublicData::share().tokenid.clear();
    }

    ~Stage()
    {
        window.reset();
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        platform::VideoBackendFake::uninstall();
    }

    // The size goes to both the screen and the window, which keeps the two in agreement. Calling
    // it again replaces the window.
    void show(platform::ViewController *root, const QSize &points = QSize(375, 667))
    {
        platform::Screen::setPortraitSize(points);
        window = std::make_unique<platform::PhoneWindow>(points);
        nav = new platform::NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }

    // Lets slides and other clocked work finish.
    static void settle(int ms = 1000)
    {
        // The clock moves first, so that events posted by work falling due are handled by the call
        // below. Nothing here waits for network replies.
        platform::Clock::instance().advance(ms);
        QCoreApplication::processEvents();
    }
};

} // namespace feedtest
