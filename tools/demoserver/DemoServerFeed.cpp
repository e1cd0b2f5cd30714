// The home feed and the video page: the videos as rows, their comments (the catalogue's and
// the stored ones), likes, collections and the collection list.

#include "DemoServer.h"

#include "DemoContent.h"
#include "DemoReplies.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

namespace demo {

using namespace replies;

namespace {

// Each unit is rounded down: 59 gives 59分钟前, 60 gives 1小时前, 1439 gives 23小时前 and 1440 gives 1天前.
// Days are the largest unit. A negative age, as from a clock set back, reads as 刚刚.
QString ago(int minutes)
{
    if (minutes < 1)
        return QStringLiteral("刚刚");
    if (minutes < 60)
        return QStringLiteral("%1分钟前").arg(minutes);
    if (minutes < 60 * 24)
        return QStringLiteral("%1小时前").arg(minutes / 60);
    return QStringLiteral("%1天前").arg(minutes / (60 * 24));
}

// Slices page `page` (from 1) out of `rows`; `more` tells whether pages follow. A page past

} // namespace

// The one row form of a video, used by the feed, the live show, the collection list and the video
// page, so a changed key reaches all of them. `base` must end in a slash, since paths are joined
// straight onto it. Likes and collections add the store's count to the catalogue's starting
// figure: 120 and 3 give "123". For user 0, a guest, both flags are off and the store is not
// asked.
QVariantMap DemoServer::videoDictionary(const DemoCatalog::Video &v, qint64 user,
                                        const QString &base) const
{
    // Counts the same two sources that commentRows joins, so the number shown matches the rows: 3
    // from the catalogue and 2 stored give 5.
    const int comments = int(DemoCatalog::comments(v.id).size()) + m_store->commentCount(v.id);
    return {
        {"demand_id", QString::number(v.id)},
        {"title", v.title},
        {"image", base + "media/" + DemoContent::coverFile(v.id)},
        {"video", base + "media/" + DemoCatalog::videoFile(v)},
        {"headportrait", base + "media/" + DemoContent::headFile(v.uploader)},
        {"nickname", DemoCatalog::uploaders().at(v.uploader).nickname},
        {"duration", QString::number(v.duration)},
        {"dlabel", v.dlabel},
        {"label", v.label},
        {"is_portrait", yes(v.portrait)},
        {"collection_num", QString::number(v.baseCollections + m_store->collectionCount(v.id))},
        {"comment_num", QString::number(comments)},
        {"click_like_num", QString::number(v.baseLikes + m_store->likeCount(v.id))},
        {"is_like", yes(user && m_store->isLiked(user, v.id))},
        {"is_collection", yes(user && m_store->isCollected(user, v.id))},
    };
}

QVariantList DemoServer::commentRows(int video, const QString &base) const
{
    // The catalogue's rows come first and the stored ones after them. videoComments cuts its pages
    // out of this joined list, so rows put in front would shift pages a client has already loaded.
    QVariantList rows = catalogCommentRows(video, base);
    for (const auto &c : m_store->comments(video))
        rows.append(storedCommentRow(c, base));
    return rows;
}

// Kept apart from commentRows because the live tab's guest replies show the catalogue's comments
// without the stored ones.
QVariantList DemoServer::catalogCommentRows(int video, const QString &base) const
{
    QVariantList rows;
    for (const auto &c : DemoCatalog::comments(video)) {
        const auto &who = DemoCatalog::uploaders().at(c.uploader);
        // Uploaders are known by their index, so a user id is made from it: uploader 3 becomes
        // "9003". liveDetail forms the same id, and the two must stay alike.
        const QString userId = QString::number(9000 + c.uploader);
        // Several values go out under two keys, such as `cname` and `nickname`, and must be kept
        // equal. A `voice` of 0 marks a text comment: type "1" with empty voice fields. Any other
        // value picks the clip and gives type "2".
        rows.append(QVariantMap {
            {"comment_id", QString::number(c.id)},
            {"id", QString::number(c.id)},
            {"user_id", userId},
            {"userid", userId},
            {"headportrait", base + "media/" + DemoContent::headFile(c.uploader)},
            {"cname", who.nickname},
            {"nickname", who.nickname},
            {"type", c.voice ? "2" : "1"},
            {"content", c.content},
            {"voice", c.voice ? base + "media/" + DemoContent::voiceFile(c.voice) : QString()},
            {"voice_time", c.voice ? QString::number(c.voiceSeconds) : QString()},
            {"difftime", ago(c.minutesAgo)},
            // A reply to this row answers this question and its asker.
            {"return_id", QString::number(c.id)},
            {"return_user_id", userId},
            {"is_v", "0"},
            {"is_click_like", "0"},
            {"click_like_num", "0"},
            {"demand_id", QString::number(video)},
        });
    }
    return rows;
}

// Carries the same keys as catalogCommentRows, so a client can treat both kinds alike; add a key
// to both. The differences lie in the sources: the portrait goes out as stored, and clips lie
// under `uploads/` instead of `media/`.
QVariantMap DemoServer::storedCommentRow(const DemoStore::Comment &c, const QString &base) const
{
    // The age is taken in whole minutes when the row is built: 119 seconds count as 1, and 59 as
    // 0, which reads as 刚刚.
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    const QString userId = QString::number(c.user);
    // Numbered apart from the catalogue's own comments.
    const QString commentId = QString::number(storedCommentBase + c.id);
    return {
        {"comment_id", commentId},
        {"id", commentId},
        {"user_id", userId},
        {"userid", userId},
        {"headportrait", c.headportrait},
        {"cname", c.cname},
        {"nickname", c.cname},
        {"type", QString::number(c.type)},
        {"content", c.content},
        {"voice", c.voice.isEmpty() ? QString() : base + "uploads/" + c.voice},
        {"voice_time", c.type == 2 ? QString::number(c.voiceSeconds) : QString()},
        {"difftime", ago(int((nowSecs - c.time.toSecsSinceEpoch()) / 60))},
        // A reply to this row answers this question and its asker; the target the question
        // itself was sent to stays in the store.
        {"return_id", commentId},
        {"return_user_id", userId},
        {"is_v", "0"},
        {"is_click_like", "0"},
        {"click_like_num", "0"},
        {"demand_id", QString::number(c.video)},
    };
}

HttpResponse DemoServer::feed(const WireRequest &r)
{
    // Guests may read the feed: 0 is passed on and merely switches off the like and collection
    // flags. All rows are built first, and the page is cut from them afterwards.
    const qint64 user = signedIn(r);
    const QString b = base(r);
    QVariantList rows;
    for (const auto &v : DemoCatalog::videos())
        rows.append(videoDictionary(v, user, b));
    return listPageOrFail(r, rows, feedPageSize, 9002, 9003, 9001,
                          QStringLiteral("没有更多视频了"));
}

HttpResponse DemoServer::videoComments(const WireRequest &r)
{
    // Text that is no number becomes 0 and is looked up like any other id.
    const int video = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(1201, QStringLiteral("视频不存在"));
    bool more = false;
    const QVariantList page = slice(commentRows(video, base(r)), pageOf(r), commentPageSize, &more);
    // Reached both for a video without comments and for a page past the end. When the comments
    // fill their last page exactly, that page is answered 1203, and the client learns of the end
    // here, on the next one.
    if (page.isEmpty())
        return fail(1201, QStringLiteral("暂无评论"));
    // A full page no longer changes; the last one may still grow.
    HttpResponse response = ok(page.size() == commentPageSize ? 1203 : 1202, QString(), page);
    return response;
}

HttpResponse DemoServer::collect(const WireRequest &r, bool on)
{
    // Both ids name videos of the same catalogue; they differ in the reply codes. When a request
    // carries both, `demand_id` wins.
    const bool programme = !r.hasArg("demand_id") && r.hasArg("style_id");
    const int okCode = programme ? (on ? 1506 : 1509) : (on ? 1306 : 1406);
    // In all four cases the failure code lies one below the success code: 1505 for 1506, 1508 for
    // 1509, 1305 for 1306 and 1405 for 1406. A new success code must keep to this or the failure
    // must be chosen separately.
    const int failCode = okCode - 1;
    const qint64 user = signedIn(r);
    if (!user)
        return fail(failCode, QStringLiteral("请先登录"));
    const int video = r.arg(programme ? "style_id" : "demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(failCode, QStringLiteral("视频不存在"));
    // The reply does not depend on what the store had before: collecting a video twice is answered
    // as a success, while a repeated like is refused.
    if (on)
        m_store->collect(user, video);
    else
        m_store->uncollect(user, video);
    return ok(okCode, on ? QStringLiteral("收藏成功") : QStringLiteral("已取消收藏"));
}

HttpResponse DemoServer::like(const WireRequest &r)
{
    // A comment's like is acknowledged without a sign-in and nothing is stored, in keeping with
    // the comment rows, whose like count is "0". With a `demand_id` present the request is a
    // video's like instead.
    if (r.hasArg("comment_id") && !r.hasArg("demand_id"))
        return ok(4605, QStringLiteral("点赞成功"));
    // The store refuses a like for more than one reason, so after a refusal isLiked is asked to
    // tell a repeat from a failure.
    const qint64 user = signedIn(r);
    if (!user)
        return fail(1804, QStringLiteral("请先登录"));
    const int video = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(1804, QStringLiteral("视频不存在"));
    // A like counts once per user: a repeat fails, so the page shows no second like.
    if (!m_store->like(user, video))
        return fail(1804,
                    m_store->isLiked(user, video) ? QStringLiteral("已经赞过了")
                                                  : QStringLiteral("点赞失败"));
    return ok(1805, QStringLiteral("点赞成功"));
}

HttpResponse DemoServer::comment(const WireRequest &r)
{
    // Questions of the tab-bar screens carry a type; the video page's comments do not.
    const bool question = r.hasArg("type");
    const int okCode = question ? 1407 : 1706;
    const int failCode = question ? 1406 : 1705;
    const int video = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(failCode, QStringLiteral("视频不存在"));
    const QString content = r.arg("content");
    // Only a question can be spoken. A comment from the video page counts as text even with a clip
    // attached, and then needs content of its own.
    const bool voice = question && r.arg("type") == QLatin1String("2");
    const WireRequest::FilePart *clip = r.file(QStringLiteral("voice"));
    if (!voice && content.trimmed().isEmpty())
        return fail(failCode, QStringLiteral("评论内容不能为空"));
    if (voice && !clip)
        return fail(failCode, QStringLiteral("缺少语音"));
    // Every text that will be stored is measured before the clip is written, so an overlong field
    // leaves no file behind.
    if (auto refused = overLong(failCode,
                                {{content, "评论内容", maxCommentLength},
                                 {r.arg("nickname"), "昵称", maxNicknameLength},
                                 {r.arg("return_id"), "回复编号", maxAccountLength},
                                 {r.arg("return_user_id"), "回复用户", maxAccountLength}}))
        return *refused;

    // The empty braces matter: a text comment never sets the voice fields, which must then be
    // empty and 0.
    DemoStore::Comment c {};
    c.video = video;
    // 0 stands for a guest, who may comment too; the user is looked up only for a real id, and a
    // guest gets no portrait.
    c.user = userIdOf(r.arg("user_id"));
    const auto user = c.user ? m_store->user(c.user) : std::nullopt;
    // A guest's comment goes out under the name the page made up for it.
    c.cname = r.arg("nickname");
    if (c.cname.isEmpty())
        c.cname = user ? user->nickname : QStringLiteral("游客");
    c.headportrait = user ? user->headportrait : QString();
    c.type = voice ? 2 : 1;
    c.content = voice ? QStringLiteral("[语音]") : content;
    c.returnId = r.arg("return_id");
    c.returnUserId = r.arg("return_user_id");
    if (voice) {
        // The time in milliseconds and a random number below 100000 keep clips sent at the same
        // moment apart. The ending follows the clip's first bytes: `#!AMR` gives amr and anything
        // else mp3. No name from the client goes into it.
        const QString name = QStringLiteral("voice-%1-%2.%3")
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .arg(QRandomGenerator::global()->bounded(100000))
                                 .arg(clip->content.startsWith("#!AMR") ? "amr" : "mp3");
        QFile out(m_dataDir + QStringLiteral("/uploads/") + name);
        // The size comes first, so a clip above 8 MiB (8388608 bytes) is refused before a file is
        // created. A short write counts as a failure too. All this precedes addComment, so no
        // comment is stored for a clip that could not be written.
        if (clip->content.size() > 8 * 1024 * 1024 || !out.open(QIODevice::WriteOnly)
            || out.write(clip->content) != clip->content.size())
            return fail(failCode, QStringLiteral("语音保存失败"));
        // Only the bare name is stored; storedCommentRow puts the server's address and `uploads/`
        // in front, so the record does not depend on the address in use.
        c.voice = name;
        c.voiceSeconds = r.arg("voice_time").toInt();
    }
    const qint64 id = m_store->addComment(c);
    // An id of 0 means the store did not take the comment. Otherwise the id goes out with the same
    // offset as in storedCommentRow, so the client can match it to the row it loads later.
    if (!id)
        return fail(failCode, QStringLiteral("评论失败"));
    return ok(okCode, QStringLiteral("评论成功"),
              QVariantMap {{"comment_id", QString::number(storedCommentBase + id)}});
}

HttpResponse DemoServer::collectionList(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(1502, QStringLiteral("请先登录"));
    // Remembered for collectionDelete, whose success code depends on it: false gives 1602, true
    // 2202. It is set before the rows are built, so an empty list counts as opened too.
    m_tabBarCollections.insert(user, false);
    const QString b = base(r);
    QVariantList rows;
    for (const auto &c : m_store->collections(user)) {
        const DemoCatalog::Video *v = DemoCatalog::video(c.video);
        // Collections of videos the catalogue does not have are dropped before paging, so they
        // leave no gaps in a page.
        if (!v)
            continue;
        QVariantMap row = videoDictionary(*v, user, b);
        row.insert("time", c.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // The collection's id is simply the video's id. collectionDelete relies on this when it
        // hands the ids it receives to the store as videos.
        row.insert("collection_id", QString::number(v->id));
        rows.append(row);
    }
    return listPageOrFail(r, rows, collectionPageSize, 1503, 1504, 1502,
                          QStringLiteral("暂无收藏"));
}

HttpResponse DemoServer::collectionDelete(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(1601, QStringLiteral("请先登录"));
    // A user without an entry counts as coming from the list above and gets 1602.
    const bool tabBar = m_tabBarCollections.value(user, false);
    // Takes one id or several: "3, 5,,8" removes 3, 5 and 8, since empty parts are skipped and
    // blanks trimmed. A part that is no number becomes 0.
    for (const QString &id : r.arg("collection_id").split(',', Qt::SkipEmptyParts))
        m_store->uncollect(user, id.trimmed().toInt());
    return ok(tabBar ? 2202 : 1602, QStringLiteral("删除成功"));
}

// The codes come from the caller, so requests that differ only in their numbers can share this.
// Guests get the video as well, with both flags off.
HttpResponse DemoServer::videoDetail(const WireRequest &r, int okCode, int failCode)
{
    const DemoCatalog::Video *v = DemoCatalog::video(r.arg("demand_id").toInt());
    if (!v)
        return fail(failCode, QStringLiteral("视频不存在"));
    return ok(okCode, QString(), videoDictionary(*v, signedIn(r), base(r)));
}

} // namespace demo
