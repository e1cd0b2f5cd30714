/*
 * Sets up what the live tab's tests run against: canned rows, a loopback server that answers by
 * request path, and a window whose tab bar is opened on the live tab. Opened signs in and installs
 * the server's handler before it creates the controllers, so that their first requests already
 * find replies. The handler reads the reply fields at each request, so a test can replace a reply
 * after construction and the next request gets the new one. The helpers at the end turn ids into
 * string lists for exact comparison.
 */
#pragma once

#include "../community/RowsFixture.h"
#include "../content/TabbarFixture.h"

#include "QueueIdle.h"
#include "common/QDVText.h"
#include "platform/ui/Device.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/live/V3PlayerViewController.h"

namespace livetest {

using tabtest::Stage;
using testsupport::LoopbackServer;

inline const QString kDetails = QStringLiteral("LiveDetails/Information");
inline const QString kQuestions = QStringLiteral("QuestionList/Information");
inline const QString kEpisodes = QStringLiteral("Review/Information");
inline const QString kGuests = QStringLiteral("GuestReply/Information");
inline const QString kPut = QStringLiteral("PutQuestion/Information");

// The video is a QVariant, so a test can also pass a null or a value that is not a string.
inline QVariantMap details(const QVariant &video = QStringLiteral("http://127.0.0.1:9/v.mp4"))
{
    return {{"id", "7"},
            {"user_id", "42"},
            {"wool_info", QStringLiteral("已获得 12 羊毛")},
            {"title", QStringLiteral("今晚的直播")},
            {"image", "http://127.0.0.1:9/cover.jpg"},
            {"video", video},
            {"headportrait", QString()},
            {"nickname", QStringLiteral("主播小林")},
            {"label", QStringLiteral("#情感#")},
            {"brief", rowtest::longChinese(90)}};
}

inline QVariantMap episode(int id)
{
    return {{"id", QString::number(id)},
            {"image", QString()},
            {"headportrait", QString()},
            {"title", QStringLiteral("往期 %1").arg(id)}};
}

inline QVariantList episodes(int count)
{
    QVariantList rows;
    // Ids count up from 500: episodes(3) holds 500, 501 and 502, apart from the ids of the default
    // question pages.
    for (int i = 0; i < count; ++i)
        rows.append(episode(500 + i));
    return rows;
}

// Question rows first..first+count-1, every third a voice row; each answers its own id and
// asker.
inline QVariantList questionRows(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(first + i);
        // The kind follows the id and not the index, so a row keeps its kind whichever page starts
        // before it. With first 1 and count 10, ids 3, 6 and 9 are voice rows, and the text
        // argument grows from 20 at id 1 to 137 at id 10.
        QVariantMap dic = (first + i) % 3 == 0
            ? rowtest::voiceComment(id, "http://127.0.0.1:9/c.amr", "6")
            : rowtest::textComment(id, rowtest::longChinese(20 + i * 13));
        dic["return_id"] = id;
        dic["return_user_id"] = "77";
        rows.append(dic);
    }
    return rows;
}

// Replies by path (and page for the two paged lists); anything unlisted fails.
struct Server
{
    LoopbackServer::Reply live = LoopbackServer::envelope(1801, {}, details());
    LoopbackServer::Reply past = LoopbackServer::envelope(1601, {}, episodes(3));
    QHash<int, LoopbackServer::Reply> questionPages;
    QHash<int, LoopbackServer::Reply> guestPages;
    LoopbackServer::Reply put = LoopbackServer::envelope(1407, QStringLiteral("成功"));

    Server()
    {
        questionPages.insert(1, LoopbackServer::envelope(1203, {}, questionRows(1, 10)));
        guestPages.insert(1, LoopbackServer::envelope(2703, {}, questionRows(101, 4)));
    }

    void install(testsupport::ScreenStage &stage)
    {
        // The lambda holds this pointer, so later changes must be made to this very object; a copy
        // of it would not be asked.
        stage.server->setHandler([this](const wire::WireRequest &r) {
            // A missing or unreadable page becomes 0. The default tables hold page 1 alone, so
            // page 0 and page 2 both get the list's failure envelope.
            const int page = r.arg("page").toInt();
            if (r.path == kDetails)
                return live;
            if (r.path == kEpisodes)
                return past;
            if (r.path == kQuestions)
                return questionPages.value(page, LoopbackServer::envelope(1205, "暂无提问"));
            if (r.path == kGuests)
                return guestPages.value(page, LoopbackServer::envelope(2705, "失败"));
            if (r.path == kPut)
                return put;
            return LoopbackServer::envelope(0, "unknown");
        });
    }
};

// The tab bar as the sign-out makes it, opened on the live tab.
struct Opened
{
    Stage stage;
    Server server;
    TabbarViewController *bar = nullptr;
    V3PlayerViewController *live = nullptr;

    explicit Opened(QSize size = QSize(320, 568), const QString &user = QStringLiteral("0"),
                    bool wait = true)
    {
        Stage::signIn(user);
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        server.install(stage);
        stage.makeWindow(size);
        bar = new TabbarViewController;
        // The same index is used below to fetch the tab's navigation controller, whose first
        // controller is the live screen.
        bar->setIndex(1);
        stage.window->setRootViewController(bar);
        stage.window->show();
        auto *nav = qobject_cast<platform::NavigationController *>(bar->viewControllers().at(1));
        live = qobject_cast<V3PlayerViewController *>(nav->viewControllers().first());
        // With wait false the test gets control before the idle wait, while the first requests may
        // still be open.
        if (wait)
            Stage::waitIdle();
    }

    // The orientation is kept by the shared Device, so a test that turned it must not leave it
    // turned for the next one.
    ~Opened() { platform::Device::current().setOrientation(platform::Orientation::Portrait); }

    platform::NavigationController *nav() const { return live->navigationController(); }
    bool tabBarHidden() const { return bar->tabBar()->isHidden(); }
    void save(const QString &name) const
    {
        Stage::settle();
        testsupport::saveScreen(stage.window.get(), name);
    }
};

// Keeps the pager's order, so comparing with range() checks the order of the rows and finds
// duplicates as well as missing ones.
inline QStringList idsOf(const PagedList &pager)
{
    QStringList out;
    for (const auto &row : pager.rows())
        out << QDV::textValue(row->value("id"));
    return out;
}

inline QStringList range(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(first + i);
    return out;
}

} // namespace livetest
