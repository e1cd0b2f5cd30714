#pragma once

#include <QList>
#include <QString>

namespace demo {

// The demo's fixed content: the videos of the feed, their uploaders and the comments that
// come with them. Likes, collections and comments that users add live in the store.
class DemoCatalog
{
public:
    struct Video
    {
        int id;
        QString title;
        int duration; // seconds, as the feed shows it
        QString dlabel;
        QString label;
        int uploader; // index into uploaders()
        bool portrait;
        int baseLikes;
        int baseCollections;
    };
    struct Uploader
    {
        QString nickname;
        QString initial;
    };
    struct Comment
    {
        int id;
        int uploader; // who wrote it
        QString content;
        int voice; // 0: a text comment; else the voice clip number
        int voiceSeconds;
        int minutesAgo;
    };

    static const QList<Video> &videos();
    static const Video *video(int id);
    static const QList<Uploader> &uploaders();
    // The comments a video starts with.
    static QList<Comment> comments(int videoId);
    // Texts spoken in the voice clips, by clip number from 1.
    static const QList<QString> &voiceTexts();

    // How many distinct clips serve the feed: videos share them by id.
    static constexpr int landscapeClips = 4;
    static constexpr int portraitClips = 2;
    static QString videoFile(const Video &video);
};

} // namespace demo
