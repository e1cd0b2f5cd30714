// The tab-bar screens' content: picks and consultation pages, courses and enrolments,
// questions, activities, reservations, the mine tab's lists and the featured-host
// application.

#include "DemoServer.h"

#include "DemoContent.h"
#include "DemoReplies.h"

#include <QDateTime>
#include <QUrlQuery>
#include <algorithm>

namespace demo {

using namespace replies;

// Answers the tab-bar requests by joining the fixed catalogue in DemoCatalog, keyed by video id,
// with what m_store keeps for each user. A list handler builds its full set of rows first and
// leaves it to listPage or listPageOrFail to cut the requested page. signedIn gives 0 when no user
// is known: personal lists then come back empty, while enrolling and deleting comments are
// refused. The links built for picks lead to consultationPage, and what enrolment stores decides
// the is_enroll flag in courseDetail. Single activities and booked ones both come from
// activityRecord, so they share one set of fields.
HttpResponse DemoServer::picks(const WireRequest &r)
{
    // Picks alternate between video programmes (type "1", opened by their id) and
    // consultations (type "2", a page on this server).
    const QString b = base(r);
    QVariantList rows;
    int i = 0;
    for (const auto &v : DemoCatalog::videos()) {
        // The position in the catalogue decides the type, not the id: rows 0, 2 and 4 are
        // programmes, rows 1 and 3 consultations. Both kinds carry style_id and href, so inserting
        // a video into the catalogue flips the type of those after it.
        const bool programme = i++ % 2 == 0;
        rows.append(QVariantMap {
            {"image", b + "media/" + DemoContent::coverFile(v.id)},
            {"title", v.title},
            {"label", v.label},
            {"type", programme ? "1" : "2"},
            {"style_id", QString::number(v.id)},
            {"href", b + QStringLiteral("Consultation/Page?id=%1").arg(v.id)},
        });
    }
    return listPageOrFail(r, rows, feedPageSize, 1701, 1703, 1702, QStringLiteral("没有更多了"));
}

HttpResponse DemoServer::consultationPage(const WireRequest &r)
{
    bool okId = false;
    // A plain query: the page is opened by a web view, not by the application's calls.
    const QString id
        = QUrlQuery(QString::fromLatin1(r.rawQuery)).queryItemValue(QStringLiteral("id"));
    // A missing or non-numeric id converts to 0 and is still looked up, so okId has to be tested
    // as well as the pointer.
    const DemoCatalog::Video *v = DemoCatalog::video(id.toInt(&okId));
    if (!okId || !v)
        return HttpResponse::text("not found", "text/plain", 404);
    // The three values go into one arg() call, which fills the places in a single pass; with
    // chained calls a title containing "%2" would be replaced in turn. Title and label are escaped
    // because they land in HTML text.
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "<title>%1</title></head><body><h1>%1</h1>"
                                        "<p>%2</p><img src=\"%3\" width=\"100%\"></body></html>")
                             .arg(v->title.toHtmlEscaped(), v->label.toHtmlEscaped(),
                                  base(r) + "media/" + DemoContent::coverFile(v->id));
    return HttpResponse::text(page.toUtf8(), "text/html; charset=utf-8");
}

HttpResponse DemoServer::reservations(const WireRequest &r)
{
    // A signed-in user has reserved every programme: two pages of them.
    const qint64 user = signedIn(r);
    // Answers with the same code that listPage gets as its last argument below, so a signed-out
    // user sees an empty list, not an error.
    if (!user)
        return ok(2804, QString(), QVariantList());
    const QString b = base(r);
    // The first row starts at this moment and each later row one day after the one before, so the
    // third is on 2026-12-21 at 20:00.
    const QDateTime first = QDateTime(QDate(2026, 12, 19), QTime(20, 0));
    QVariantList rows;
    int day = 0;
    for (const auto &v : DemoCatalog::videos()) {
        rows.append(QVariantMap {
            {"image", b + "media/" + DemoContent::coverFile(v.id)},
            {"start_time", first.addDays(day++).toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
            {"title", v.title},
            {"demand_id", QString::number(v.id)},
        });
    }
    // Rounds up so that an odd count still fits in two pages: 7 rows give a size of 4, hence pages
    // of 4 and 3. Rounding down would give 3 and leave a third page with one row.
    const int size = int((rows.size() + 1) / 2);
    return listPage(r, rows, size, 2803, 2804);
}

HttpResponse DemoServer::questions(const WireRequest &r)
{
    const int video = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(1205, QStringLiteral("暂无提问"));
    // Past the last question a page is empty, and the list simply ends there.
    return listPage(r, commentRows(video, base(r)), commentPageSize, 1203, 1204);
}

HttpResponse DemoServer::courseDetail(const WireRequest &r)
{
    const DemoCatalog::Video *v = DemoCatalog::video(r.arg("demand_id").toInt());
    if (!v)
        return fail(9002, QStringLiteral("课程不存在"));
    const qint64 user = signedIn(r);
    const QString b = base(r);
    // The uploader number indexes this list directly, and at() requires it to be in range. The
    // same number also yields the user_id (9000 plus it) and the head picture, so all three
    // describe one host.
    const auto &host = DemoCatalog::uploaders().at(v->uploader);
    // Courses start a week apart, in the evening.
    const QDateTime start = QDateTime(QDate(2026, 12, 19), QTime(20, 0)).addDays(7 * (v->id % 8));
    // The start depends on the id modulo 8: id 10 gives 2, so two weeks after the first date,
    // 2027-01-02 at 20:00, and ids that differ by 8 share a start. With no user the enrolment
    // lookup is skipped and the flag is that for not enrolled.
    return ok(9001, QString(),
              QVariantMap {
                  {"user_id", QString::number(9000 + v->uploader)},
                  {"image", b + "media/" + DemoContent::courseFile(v->id)},
                  {"start_time", start.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                  {"title", v->title},
                  {"nickname", host.nickname},
                  {"label", v->label},
                  {"headportrait", b + "media/" + DemoContent::headFile(v->uploader)},
                  {"brief",
                   QStringLiteral("%1：%2。课程由%3主讲，每期一小时，课后可在提问区留言，"
                                  "主讲人会挑选问题在下一期解答。")
                       .arg(v->title, v->label, host.nickname)},
                  {"is_enroll", yes(user && m_store->isEnrolled(user, v->id))},
              });
}

HttpResponse DemoServer::enrolment(const WireRequest &r, bool on)
{
    // Enrolling and cancelling share all checks below but answer with separate code pairs, so both
    // codes are picked before the first refusal can be sent.
    const int okCode = on ? 1106 : 1111;
    const int failCode = on ? 1105 : 1110;
    const qint64 user = signedIn(r);
    if (!user)
        return fail(failCode, QStringLiteral("请先登录"));
    const int course = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(course))
        return fail(failCode, QStringLiteral("课程不存在"));
    // The store is reached only with a known user and a catalogue course; a false result from it
    // is reported as a failure to retry.
    const bool done = on ? m_store->enrol(user, course) : m_store->unenrol(user, course);
    if (!done)
        return fail(failCode, QStringLiteral("请稍后再试"));
    return ok(okCode, on ? QStringLiteral("报名成功") : QStringLiteral("已取消报名"));
}

HttpResponse DemoServer::myActivities(const WireRequest &r)
{
    // The booked activities as "Activity/Information" serves them; a booking of an activity
    // the demo does not know is passed over.
    const qint64 user = signedIn(r);
    const QString b = base(r);
    QVariantList rows;
    for (const QString &id : user ? m_store->bookedActivities(user) : QStringList()) {
        if (std::optional<QVariantMap> record = activityRecord(id, b)) {
            // activityRecord supplies "id" but not "activity_id", the argument by which activity()
            // looks a record up, so it is added here.
            record->insert(QStringLiteral("activity_id"), id);
            rows.append(*record);
        }
    }
    return listPage(r, rows, minePageSize, 4803, 4804);
}

HttpResponse DemoServer::myCollections(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return ok(2104, QString(), QVariantList());
    // The mark is set before the rows are built, so a user with no collections gets it too.
    // Repeating the request leaves it as it was, and a signed-out request never sets it.
    m_tabBarCollections.insert(user, true);
    const QString b = base(r);
    QVariantList rows;
    for (const auto &c : m_store->collections(user)) {
        const DemoCatalog::Video *v = DemoCatalog::video(c.video);
        // A collected video that is no longer in the catalogue is dropped before paging, so it
        // leaves no gap in a page.
        if (!v)
            continue;
        rows.append(QVariantMap {{"style_id", QString::number(v->id)},
                                 {"image", b + "media/" + DemoContent::coverFile(v->id)},
                                 {"title", v->title},
                                 {"label", v->label}});
    }
    return listPage(r, rows, minePageSize, 2103, 2104);
}

HttpResponse DemoServer::receivedComments(const WireRequest &r)
{
    // What others said under the videos the user commented on or collected: the catalogue's
    // text and voice comments, so voice rows play the demo's clips.
    const qint64 user = signedIn(r);
    // Holds each video once, in order of first appearance, commented ones before collected ones:
    // comments on 3, 5, 3 and collections of 5, 7 give 3, 5, 7. Without the duplicate test a
    // video's comments would be listed twice.
    QList<int> videos;
    if (user) {
        for (const auto &c : m_store->commentsBy(user)) {
            if (!videos.contains(c.video))
                videos.append(c.video);
        }
        for (const auto &c : m_store->collections(user)) {
            if (!videos.contains(c.video))
                videos.append(c.video);
        }
    }
    const QString b = base(r);
    QVariantList rows;
    // Rows stay grouped by video, and since paging comes after the loop, a page may end in the
    // middle of one video's comments.
    for (int video : std::as_const(videos))
        rows += catalogCommentRows(video, b);
    return listPage(r, rows, minePageSize, 2403, 2404);
}

HttpResponse DemoServer::sentComments(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    const QString b = base(r);
    QVariantList rows;
    // Every stored comment gives its own row here, so several under one video are all listed. The
    // empty list is spelled with its type so that both branches of the conditional agree.
    for (const auto &c : user ? m_store->commentsBy(user) : QList<DemoStore::Comment>())
        rows.append(storedCommentRow(c, b));
    return listPage(r, rows, minePageSize, 2303, 2304);
}

HttpResponse DemoServer::commentDelete(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(2502, QStringLiteral("请先登录"));
    // Only the user's own comments go; other ids are passed over.
    for (const QString &id : r.arg("comment_id").split(',', Qt::SkipEmptyParts)) {
        bool number = false;
        const qint64 value = id.trimmed().toLongLong(&number);
        // Stored comments appear on the wire as storedCommentBase plus their store number, so the
        // base plus 7 deletes number 7. Ids up to and including the base name no stored comment,
        // and text or an overflowing number leaves the flag false; both are skipped.
        if (number && value > storedCommentBase)
            m_store->deleteComment(user, value - storedCommentBase);
    }
    // Success is reported even if nothing was deleted, so repeating a request gives the same
    // answer.
    return ok(2501, QStringLiteral("删除成功"));
}

// Takes the id by value because an empty one is replaced below. An unknown id gives nullopt, which
// activity() turns into a refusal and myActivities() into a skipped row.
std::optional<QVariantMap> DemoServer::activityRecord(QString id, const QString &b) const
{
    // The current activity (asked with no id) and the ones that bookings may name.
    struct Activity
    {
        QString id;
        QString title;
        // The dates, the limit and the cost are display texts passed on unchanged; nothing here
        // parses or compares them.
        QString start;
        QString bookStart;
        QString bookEnd;
        QString address;
        QString limit;
        QString cost;
        int cover; // activity picture numbers, DemoContent::activityFile()
        int picture;
        QString highlight;
        QString description;
    };
    // Built once, on the first call, so the current activity's id is read at that moment and kept
    // for the life of the process.
    static const QList<Activity> all = {
        {currentActivityId(), QStringLiteral("周末观影会"), QStringLiteral("12月20日 19:30"),
         QStringLiteral("12.10"), QStringLiteral("12.19"), QStringLiteral("滨江路18号放映厅"),
         QStringLiteral("30"), QStringLiteral("58"), 1, 2,
         QStringLiteral("和喜欢电影的朋友一起看一部经典老片，散场后还有导演分享创作故事。"
                        "现场提供热饮和爆米花，欢迎带上你的问题。"),
         QStringLiteral("活动当天请提前十五分钟到场签到。放映厅位于二楼，入口在大堂左侧。"
                        "每位报名者可带一位同伴，名额有限，先到先得。")},
        {QStringLiteral("2"), QStringLiteral("城市夜跑"), QStringLiteral("12月27日 20:00"),
         QStringLiteral("12.15"), QStringLiteral("12.26"), QStringLiteral("江边步道东入口"),
         QStringLiteral("50"), QStringLiteral("20"), 3, 4,
         QStringLiteral("五公里轻松跑，配速不限，有领跑员陪伴。"),
         QStringLiteral("请穿好跑鞋，带上水杯；终点有拉伸指导。")},
    };
    if (id.isEmpty())
        id = currentActivityId();
    // Ids are compared as text, so "02" does not find activity "2".
    const auto it
        = std::find_if(all.begin(), all.end(), [&id](const Activity &a) { return a.id == id; });
    if (it == all.end())
        return std::nullopt;
    // The same first three uploaders are shown as participants of every activity, whatever has
    // been booked.
    QVariantList people;
    for (int uploader = 0; uploader < 3; ++uploader)
        people.append(
            QVariantMap {{"headportrait", b + "media/" + DemoContent::headFile(uploader)}});
    return QVariantMap {{"id", it->id},
                        {"image", b + "media/" + DemoContent::activityFile(it->cover)},
                        {"title", it->title},
                        {"activity_start_time", it->start},
                        {"book_start_time", it->bookStart},
                        {"book_end_time", it->bookEnd},
                        {"address", it->address},
                        {"narrow_num", it->limit},
                        {"cost", it->cost},
                        {"activity_user_info", people},
                        {"highlight_describe", it->highlight},
                        {"experience_description", it->description},
                        {"describe_image", b + "media/" + DemoContent::activityFile(it->picture)},
                        {"is_activity", QStringLiteral("0")}};
}

HttpResponse DemoServer::activity(const WireRequest &r)
{
    const std::optional<QVariantMap> record
        = activityRecord(r.arg(QStringLiteral("activity_id")), base(r));
    if (!record)
        return fail(4701, QStringLiteral("活动不存在"));
    return ok(4702, QString(), *record);
}

HttpResponse DemoServer::guestApplication(const WireRequest &r)
{
    QVariantMap application;
    for (const DemoHostApplications::Field &field : DemoHostApplications::fields()) {
        const QString value = r.arg(QLatin1String(field.name));
        // The first value over its limit ends the request. Nothing has been stored by then, since
        // the application is added only after the loop has passed every field.
        if (auto refused = overLong(4503, {{value, field.what, field.limit}}))
            return *refused;
        application.insert(QLatin1String(field.name), value);
    }
    // An application from a known user makes him a featured host at once; the demo has no
    // one to review it.
    if (!m_store->hostApplications().add(signedIn(r), application))
        return fail(4503, QStringLiteral("提交失败"));
    return ok(4504, QStringLiteral("申请已提交"));
}

} // namespace demo
