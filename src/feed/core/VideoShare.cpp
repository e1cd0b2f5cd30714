/*
 * Holds the fixed rules for sharing a video: which targets exist and are offered, what link and
 * text they get, and how a success is reported. The choices hang on the target tags, and no state
 * changes between calls.
 */
#include "VideoShare.h"

namespace {
const QString kInvite = QStringLiteral("我在【Velmora】发现了一个有趣的视频，一起来看～");
}

const QList<VideoShare::Target> &VideoShare::targets()
{
    static const QList<Target> all {
        {WechatSession, "V5wechat", "微信", "wxsession"},
        {WechatTimeline, "V5pen", "朋友圈", "wxtimeline"},
        {Sina, "V5sina", "新浪", "sina"},
        {QQ, "V5qq", "QQ", "qq"},
    };
    return all;
}

std::optional<VideoShare::Target> VideoShare::target(int tag)
{
    for (const Target &t : targets()) {
        if (t.tag == tag)
            return t;
    }
    return std::nullopt;
}

QList<int> VideoShare::visibleTags(bool chatInstalled, bool messengerInstalled)
{
    QList<int> tags;
    if (chatInstalled)
        tags << WechatSession << WechatTimeline;
    // Sina depends on neither flag, so the list is never empty.
    tags << Sina;
    if (messengerInstalled)
        tags << QQ;
    return tags;
}

QString VideoShare::shareLink(const QString &siteBase, const QString &userId,
                              const QString &demandId)
{
    const QString query = QStringLiteral("user_id=%1&demand_id=%2&type=%3")
                              .arg(userId, demandId, QStringLiteral("2"));
    // User 7 and video 42 encode user_id=7&demand_id=42&type=2. Base64 is plain ASCII, so the
    // Latin-1 conversion loses nothing.
    return siteBase + QStringLiteral("Share/index/?data=")
        + QString::fromLatin1(query.toUtf8().toBase64());
}

std::optional<VideoShare::Post> VideoShare::postFor(int tag, const QString &title,
                                                    const QString &link)
{
    switch (tag) {
    case WechatSession:
        return Post {"wxsession", kInvite, true};
    case WechatTimeline:
        return Post {"wxtimeline", title, false};
    case Sina:
        // The link goes into this text alone. Both values are filled in one pass, so a %2 inside a
        // title stays as written.
        return Post {"sina",
                     QStringLiteral("我在【Velmora】发现了一个有趣的视频:%1 %2 @Velmora公社")
                         .arg(title, link),
                     false};
    case QQ:
        return Post {"qq", kInvite, true};
    default:
        return std::nullopt;
    }
}

bool VideoShare::toastsOnSuccess(int tag)
{
    return tag == WechatSession || tag == WechatTimeline || tag == Sina;
}

bool VideoShare::logsOnSuccess(int tag)
{
    // Sina is both toasted and logged, QQ only logged.
    return tag == Sina || tag == QQ;
}
