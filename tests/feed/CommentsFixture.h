/*
 * Builds comment and video rows in the shape the server sends, and stages the video page over a
 * plain screen with a fake video backend and a test server. Constructing the stage prepares the
 * shared device, store and backend state; open() has to follow before page or list() can be used.
 * From there a test moves time with settle() or waits for a request count with waitFor(), which
 * both rely on idle(), and then reads the comment pages requested through pagesAsked().
 */
#pragma once

#include "QueueIdle.h"
#include "ScreenStage.h"

#include "app/state/DefaultsKeys.h"
#include "common/DBModel.h"
#include "feed/V4playerViewController.h"
#include "feed/VideoCommentList.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <QtTest>
#include <memory>

namespace commentstest {

using testsupport::LoopbackServer;

const QString kList = QStringLiteral("QuestionList/Information/");
const QString kSend = QStringLiteral("PutQuestion/Information");

// User ids are offset by 100, so comment 3 belongs to user 103 and the two ids can't be confused.
// An empty text is replaced by one built from the id, which keeps generated rows distinct.
inline QVariantMap comment(int id, const QString &text = {})
{
    return {
        {"user_id", QString::number(100 + id)},
        {"headportrait", QString()},
        {"cname", QStringLiteral("梦游者%1").arg(id)},
        {"comment_id", QString::number(id)},
        {"content", text.isEmpty() ? QStringLiteral("第%1条评论").arg(id) : text},
    };
}

// Ids run on without gaps: comments(4, 3) gives 4, 5 and 6, and a count of 0 gives an empty list.
inline QVariantList comments(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(comment(first + i));
    return rows;
}

inline QVariantMap video(int id)
{
    return {
        {"demand_id", QString::number(id)},
        {"title", QStringLiteral("夜里的猫")},
        {"nickname", QStringLiteral("梦游猫")},
        {"headportrait", QString()},
        {"image", QString()},
        {"video", QStringLiteral("http://127.0.0.1:9/v%1.mp4").arg(id)},
        {"is_portrait", 1},
        {"collection_num", "7"},
        {"is_collection", 0},
        {"comment_num", "4"},
        {"is_like", 0},
        {"click_like_num", "12"},
    };
}

// The screen stage with the fake video backend and Wi-Fi; then the video page pushed over a
// plain screen in a phone window.
struct Stage : testsupport::ScreenStage
{
    V4playerViewController *page = nullptr;

    Stage()
    {
        DBModel::reload();
        platform::VideoBackendFake::install();
        platform::DeviceFacts::instance().reset();
        platform::DeviceFacts::instance().setNetworkTypeCodes({5});
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
    }

    ~Stage()
    {
        // The window is torn down first, while the fake backend it was shown with is still
        // installed.
        window.reset();
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        platform::VideoBackendFake::uninstall();
    }

    // The screen size is set before the window is built, and the video's data before the push, so
    // the page has both when it appears. Only one round of events runs here, so requests may still
    // be open on return.
    void open(const QVariantMap &dic = video(7), const QSize &points = QSize(375, 667))
    {
        platform::Screen::setPortraitSize(points);
        window = std::make_unique<platform::PhoneWindow>(points);
        nav = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(nav);
        window->show();
        page = new V4playerViewController;
        page->setPlayDic(dic);
        nav->pushViewController(page, false);
        QCoreApplication::processEvents();
    }

    VideoCommentList *list() const { return page->comments; }

    // Moves the clock, then runs until the requests sent meanwhile have been answered and the
    // answers have reached the page; those the server holds stay out.
    void settle(int ms = 0)
    {
        if (ms > 0)
            platform::Clock::instance().advance(ms);
        // QVERIFY2 returns from settle() alone: a timeout marks the test failed, but the calling
        // test function runs on.
        QVERIFY2(idle(), "requests still in flight");
    }

    // Runs the event loop until `n` requests went to `path` and their replies have landed.
    bool waitFor(const QString &path, int n)
    {
        // The count is a minimum, so extra requests also pass. A timeout here skips idle() and
        // returns false.
        return QTest::qWaitFor([&] { return requestsTo(path) >= n; }, testsupport::kWorkWaitMs)
            && idle();
    }

    bool idle() const
    {
        // The held count is passed as a function, so it can be read afresh during the wait.
        return testsupport::waitForIdleQueue(testsupport::kWorkWaitMs,
                                             [this] { return server->heldCount(); });
    }

    // Repeats and request order are kept, so a page asked twice appears twice.
    QStringList pagesAsked() const
    {
        QStringList pages;
        for (const wire::WireRequest &r : requestsOf(kList))
            pages << r.arg("page");
        return pages;
    }
};

} // namespace commentstest
