#pragma once

#include <QList>
#include <QString>
#include <optional>

// What the video page's share panels offer and what a tap on a target posts.
class VideoShare
{
public:
    enum Tag { WechatSession = 4001, WechatTimeline = 4002, Sina = 4003, QQ = 4004 };

    struct Target
    {
        int tag;
        QString image;
        QString label;
        QString platform;
    };

    struct Post
    {
        QString platform;
        QString text;
        // The share title (the video's title) is set before posting.
        bool setsTitle = false;
    };

    // The four targets in panel order.
    static const QList<Target> &targets();
    static std::optional<Target> target(int tag);

    // The targets a panel shows, in order; a target's slot is its index in this list, so
    // missing targets leave no gap.
    static QList<int> visibleTags(bool chatInstalled, bool messengerInstalled);

    // `siteBase` ends with "/"; the query is Base64 of "user_id=…&demand_id=…&type=2".
    static QString shareLink(const QString &siteBase, const QString &userId,
                             const QString &demandId);

    // The post a target sends; nothing for a tag that is no target.
    static std::optional<Post> postFor(int tag, const QString &title, const QString &link);

    // What a successful post shows: a toast for the chat targets and the microblog, a log
    // line for the microblog and the messenger.
    static bool toastsOnSuccess(int tag);
    static bool logsOnSuccess(int tag);
};
