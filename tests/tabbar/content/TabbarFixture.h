/*
 * Sets up the tab screens for a test: sample rows, a server that answers by path and page, a stage
 * with window and navigation, and drags that pull a list at either end. A test fills a Server,
 * installs it on a Stage and shows a screen. It then drives the screen with pullDown or pullUp and
 * uses waitIdle and settle before looking at the result. Screen size, tab bar appearance, device
 * facts and the store are shared by the process, so Stage resets them.
 */
#pragma once

#include "ScreenStage.h"
#include "UserInput.h"
#include "WallTime.h"

#include "common/DBModel.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/RefreshComponent.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarItem.h"

#include <QtTest>
#include <memory>

namespace tabtest {

using testsupport::LoopbackServer;
using testsupport::tap;

inline const QString kBanner = QStringLiteral("Banner/Information");
// The trailing slash counts, as the server compares whole paths.
inline const QString kPicks = QStringLiteral("Choice/Information/");
inline const QString kReservations = QStringLiteral("PersonalAppointment/Information");

inline QVariantMap pick(int id, const QVariant &type = QStringLiteral("1"))
{
    return {{"image", QString()},
            {"title", QStringLiteral("精选 %1").arg(id)},
            {"label", QStringLiteral("#标签#")},
            {"type", type},
            {"style_id", QString::number(id)},
            {"href", QStringLiteral("http://127.0.0.1:9/zixun/%1.html").arg(id)}};
}

// The ids run from first to first + count - 1: picks(11, 10) gives 11 to 20, and pickTitles with
// the same arguments gives the matching titles.
inline QVariantList picks(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(pick(first + i));
    return rows;
}

// The demand ids start at 100, so banners(3) holds 100, 101 and 102.
inline QVariantList banners(int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(QVariantMap {{"image", QString()}, {"demand_id", QString::number(100 + i)}});
    return rows;
}

// The titles of the rows a list shows, in order.
template<class Pager> QStringList titles(const Pager &pager)
{
    QStringList out;
    for (const auto &row : pager.rows())
        out << row->value("title").toString();
    return out;
}

inline QStringList pickTitles(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("精选 %1").arg(first + i);
    return out;
}

// Replies by path and page: a page without an entry fails with a failing code.
struct Server
{
    LoopbackServer::Reply banner = LoopbackServer::envelope(7001, {}, banners(3));
    QHash<int, LoopbackServer::Reply> pickPages;
    QHash<int, LoopbackServer::Reply> reservationPages;

    void install(testsupport::ScreenStage &stage)
    {
        stage.server->setHandler([this](const wire::WireRequest &r) {
            // A page argument that is missing or no number reads as 0, and so is answered from
            // entry 0 if there is one.
            const int page = r.arg("page").toInt();
            if (r.path == kBanner)
                return banner;
            if (r.path == kPicks)
                return pickPages.value(page, LoopbackServer::envelope(1700, "失败"));
            if (r.path == kReservations)
                return reservationPages.value(page, LoopbackServer::envelope(2800, "失败"));
            return LoopbackServer::envelope(0, "unknown");
        });
    }
};

// The screen stage with a fresh store and an upright phone of the given size.
struct Stage : testsupport::ScreenStage
{
    Stage()
    {
        DBModel::reload();
        platform::DeviceFacts::instance().reset();
        platform::Screen::setPortraitSize(QSize(375, 667));
        platform::TabBarItem::appearance() = {};
    }

    ~Stage()
    {
        // The window goes first, so that the size changes back with no window of this stage left
        // to lay out.
        window.reset();
        platform::Screen::setPortraitSize(QSize(375, 667));
    }

    void makeWindow(const QSize &points)
    {
        // The size is set before the window is built. A window from an earlier call is destroyed
        // only after the new one exists.
        platform::Screen::setPortraitSize(points);
        window = std::make_unique<platform::PhoneWindow>(points);
    }

    // `root` in a navigation controller of its own.
    void show(platform::ViewController *root, const QSize &points = QSize(375, 667))
    {
        makeWindow(points);
        nav = new platform::NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }

    static void settle(int ms = 1000)
    {
        platform::Clock::instance().advance(ms);
        QCoreApplication::processEvents();
    }

    // Every request made has been answered and its completion has run.
    static void waitIdle(int timeoutMs = testsupport::kWorkWaitMs)
    {
        // On a timeout this macro returns from waitIdle only: the test is marked failed, but the
        // caller carries on.
        QTRY_COMPARE_WITH_TIMEOUT(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0,
                                  timeoutMs);
        QCoreApplication::processEvents();
    }
};

inline void pullDown(platform::ScrollView *table)
{
    // Starting at the very top leaves the whole 300 points to pull past the edge; from further
    // down, part of them would only scroll the list.
    table->setContentOffset(table->minimumOffset());
    table->beginDragging();
    table->dragBy(QPointF(0, 300));
    table->endDragging();
    Stage::settle(platform::RefreshComponent::slideInMs + 50);
}

inline void pullUp(platform::ScrollView *table)
{
    table->setContentOffset(table->maximumOffset());
    table->beginDragging();
    table->dragBy(QPointF(0, -300));
    table->endDragging();
    // The extra 50 ms take the clock past the end of the slide-in.
    Stage::settle(platform::RefreshComponent::slideInMs + 50);
}

} // namespace tabtest
