/*
 * Feeds scripted pages to list screens and reads back what they show and send. A test fills a
 * Server by path and page and installs it on the stage's loopback server; the handler looks
 * replies up at the moment of a request, so a test may change them between requests. Row builders
 * make the payloads, while other helpers turn pagers, recorded requests and toasts into string
 * lists that compare in one step.
 */
#pragma once

#include "../content/TabbarFixture.h"
#include "RowsFixture.h"

#include "QueueIdle.h"
#include "common/PagedList.h"
#include "common/QDVText.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"

namespace listtest {

using tabtest::Stage;
using testsupport::LoopbackServer;

inline const QString kCollections = QStringLiteral("PersonalCollection/Information");
inline const QString kCollectionDelete = QStringLiteral("PersonalCollection/Delete");
inline const QString kReceived = QStringLiteral("PersonalComments/ReturnMyself");
inline const QString kSent = QStringLiteral("PersonalComments/Myself");
inline const QString kCommentDelete = QStringLiteral("PersonalComments/Delete");
inline const QString kActivities = QStringLiteral("PersonalActivity/Information");

// Replies by path and page; a page without an entry fails. Deletions answer `deleteReply`.
struct Server
{
    QHash<QString, QHash<int, LoopbackServer::Reply>> pages;
    QHash<QString, LoopbackServer::Reply> posts;

    void setPage(const QString &path, int page, const LoopbackServer::Reply &reply)
    {
        pages[path].insert(page, reply);
    }

    // The handler keeps a pointer to this Server, so it must neither move nor go away while
    // requests can still arrive.
    void install(testsupport::ScreenStage &stage)
    {
        stage.server->setHandler([this](const wire::WireRequest &r) {
            // An entry in posts wins over the pages of the same path, whatever page is asked.
            if (posts.contains(r.path))
                return posts.value(r.path);
            // A page that is not a number reads as 0, which fails unless a test has set a page 0.
            const int page = r.arg("page").toInt();
            return pages.value(r.path).value(page, LoopbackServer::envelope(1, "失败"));
        });
    }
};

// The id keeps the type it is given, so a test can send it as a JSON number or as text.
inline QVariantMap collection(const QVariant &id)
{
    return {{"style_id", id},
            {"image", QString()},
            {"title", QStringLiteral("收藏 %1").arg(id.toString())},
            {"label", QStringLiteral("#标签#")}};
}

// collections(20, 2) gives the ids "20" and "21", both as text.
inline QVariantList collections(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(collection(QString::number(first + i)));
    return rows;
}

inline QStringList titlesOf(const PagedList &pager)
{
    QStringList out;
    for (const auto &row : pager.rows())
        out << row->value("title").toString();
    return out;
}

// Collections carry their id under "style_id", so their tests pass that key.
inline QStringList idsOf(const PagedList &pager, const QString &key = "id")
{
    QStringList out;
    for (const auto &row : pager.rows())
        out << QDV::textValue(row->value(key));
    return out;
}

// Comments with ids first..first+count-1, every third a voice row.
inline QVariantList comments(int first, int count, const QString &url = "http://127.0.0.1:9/c.amr")
{
    QVariantList rows;
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(first + i);
        // The id decides, not the index: comments(2, 3) makes 2 and 4 text and 3 voice. Text grows
        // by 13 characters per index, so row heights can differ.
        QVariantMap dic = (first + i) % 3 == 0
            ? rowtest::voiceComment(id, url, "6")
            : rowtest::textComment(id, rowtest::longChinese(20 + i * 13));
        // Replaces the builder's fixed "3" with a value of the row's own: id 4 gets "104".
        dic["demand_id"] = QString::number(100 + first + i);
        rows.append(dic);
    }
    return rows;
}

// A tap on row `row` of `table`, as a finger would: the table scrolls it into sight first.
inline void tapRow(platform::TableView *table, int row)
{
    table->scrollToRowAtIndexPath({0, row}, platform::TableView::ScrollPosition::Top, false);
    QCoreApplication::processEvents();
    platform::TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(4, 4));
}

inline QStringList postedField(testsupport::ScreenStage &stage, const QString &path,
                               const QString &key)
{
    QStringList out;
    for (const wire::WireRequest &r : stage.requestsOf(path))
        out << r.arg(key);
    return out;
}

// The texts of the toasts shown on `view`.
inline QStringList toastsOn(QWidget *view)
{
    QStringList out;
    for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(view))
        out << hud->labelText();
    return out;
}

} // namespace listtest
