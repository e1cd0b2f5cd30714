// The live tab: the show of the moment, its past episodes and the guests' replies.

#include "DemoServer.h"

#include "DemoContent.h"
#include "DemoReplies.h"

namespace demo {

using namespace replies;

// The live show of the moment is the catalogue's first video; asked with a programme id, that
// programme in the same form.
HttpResponse DemoServer::liveDetail(const WireRequest &r)
{
    const QString asked = r.arg("demand_id");
    const DemoCatalog::Video *v
        = asked.isEmpty() ? &DemoCatalog::videos().first() : DemoCatalog::video(asked.toInt());
    if (!v)
        return fail(1802, QStringLiteral("视频不存在"));
    QVariantMap info = videoDictionary(*v, signedIn(r), base(r));
    info.insert("id", QString::number(v->id));
    info.insert("user_id", QString::number(9000 + v->uploader));
    info.insert("wool_info", QStringLiteral("本场已获得 %1 羊毛").arg(v->baseLikes));
    info.insert("brief",
                QStringLiteral("%1：%2。每周五晚八点，和主播一起聊聊生活里的小事，欢迎提问。")
                    .arg(DemoCatalog::uploaders().at(v->uploader).nickname, v->title));
    return ok(1801, QString(), info);
}

// Past episodes: every other catalogue video, on one page.
HttpResponse DemoServer::pastEpisodes(const WireRequest &r)
{
    const int current = r.arg("demand_id").toInt();
    const QString b = base(r);
    QVariantList rows;
    if (pageOf(r) == 1) {
        for (const DemoCatalog::Video &v : DemoCatalog::videos()) {
            if (v.id == current)
                continue;
            rows.append(
                QVariantMap {{"id", QString::number(v.id)},
                             {"image", b + "media/" + DemoContent::coverFile(v.id)},
                             {"headportrait", b + "media/" + DemoContent::headFile(v.uploader)},
                             {"title", v.title}});
        }
    }
    return ok(rows.isEmpty() ? 1603 : 1601, QString(), rows);
}

// Guest replies of a show: the catalogue's text and voice comments of the show's video, in
// small pages.
HttpResponse DemoServer::guestReplies(const WireRequest &r)
{
    const int video = r.arg("demand_id").toInt();
    const QVariantList rows
        = DemoCatalog::video(video) ? catalogCommentRows(video, base(r)) : QVariantList();
    return listPage(r, rows, guestReplyPageSize, 2703, 2704);
}

} // namespace demo
