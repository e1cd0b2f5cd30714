/*
 * Supplies the demo's fixed feed from tables built on first use, and derives comments and clip
 * names from a video's id by plain arithmetic. Nothing is random or stored, so the same id gives
 * the same comments and file name on each call and in each run. The tables refer to each other by
 * position, which makes their order part of the data.
 */
#include "DemoCatalog.h"

namespace demo {

const QList<DemoCatalog::Video> &DemoCatalog::videos()
{
    // Ids start at 1 and must stay unique, as video() returns the first match. The number after
    // the label is a position in uploaders(), so it has to stay below that list's size.
    static const QList<Video> all = {
        {1, QStringLiteral("午后的猫咪打盹"), 185, QStringLiteral("治愈"), QStringLiteral("#猫宠#"),
         0, false, 32, 12},
        {2, QStringLiteral("城市夜景延时摄影"), 96, QStringLiteral("风景"),
         QStringLiteral("#旅行#"), 1, false, 58, 20},
        {3, QStringLiteral("三分钟学会手冲咖啡"), 212, QStringLiteral("生活"),
         QStringLiteral("#美食#"), 2, true, 17, 9},
        {4, QStringLiteral("雨夜里的吉他弹唱"), 143, QStringLiteral("音乐"),
         QStringLiteral("#音乐#"), 3, false, 73, 31},
        {5, QStringLiteral("第一次做红烧肉"), 260, QStringLiteral("美食"), QStringLiteral("#美食#"),
         2, false, 24, 8},
        {6, QStringLiteral("小狗学会了握手"), 48, QStringLiteral("萌宠"), QStringLiteral("#猫宠#"),
         0, true, 91, 40},
        {7, QStringLiteral("海边日落"), 75, QStringLiteral("风景"), QStringLiteral("#旅行#"), 1,
         false, 45, 15},
        {8, QStringLiteral("五分钟睡前拉伸"), 305, QStringLiteral("健康"), QStringLiteral("#运动#"),
         4, false, 12, 22},
        {9, QStringLiteral("老街的早餐铺"), 132, QStringLiteral("人文"), QStringLiteral("#美食#"),
         2, false, 36, 11},
        {10, QStringLiteral("夜跑十公里"), 158, QStringLiteral("运动"), QStringLiteral("#运动#"), 4,
         true, 20, 6},
        {11, QStringLiteral("给猫咪做玩具"), 201, QStringLiteral("手工"), QStringLiteral("#猫宠#"),
         0, false, 66, 27},
        {12, QStringLiteral("山间的云海"), 89, QStringLiteral("风景"), QStringLiteral("#旅行#"), 1,
         false, 49, 18},
        {13, QStringLiteral("钢琴小品一首"), 117, QStringLiteral("音乐"), QStringLiteral("#音乐#"),
         3, false, 38, 14},
        {14, QStringLiteral("周末的露营"), 240, QStringLiteral("生活"), QStringLiteral("#旅行#"), 1,
         false, 27, 10},
        {15, QStringLiteral("一碗热汤面"), 64, QStringLiteral("美食"), QStringLiteral("#美食#"), 2,
         false, 30, 13},
    };
    return all;
}

// Returns null for an unknown id. Otherwise the pointer leads into the static table and stays
// valid until the program ends.
const DemoCatalog::Video *DemoCatalog::video(int id)
{
    for (const Video &v : videos()) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

const QList<DemoCatalog::Uploader> &DemoCatalog::uploaders()
{
    // Add new entries at the end: videos point here by position, and a new size also changes who
    // writes the generated comments.
    static const QList<Uploader> all = {
        {QStringLiteral("喵星人日记"), QStringLiteral("喵")},
        {QStringLiteral("远方的风"), QStringLiteral("风")},
        {QStringLiteral("厨房小白"), QStringLiteral("厨")},
        {QStringLiteral("夜听"), QStringLiteral("听")},
        {QStringLiteral("跑者阿杰"), QStringLiteral("跑")},
        {QStringLiteral("路过的星星"), QStringLiteral("星")},
    };
    return all;
}

QList<DemoCatalog::Comment> DemoCatalog::comments(int videoId)
{
    static const QList<QString> texts = {
        QStringLiteral("太可爱了！"),
        QStringLiteral("看了好几遍，好治愈"),
        QStringLiteral("这是在哪里拍的？"),
        QStringLiteral("收藏了，周末试试"),
        QStringLiteral("背景音乐是什么？"),
        QStringLiteral("画面好舒服"),
        QStringLiteral("支持一下"),
        QStringLiteral("期待下一期"),
        QStringLiteral("学到了"),
        QStringLiteral("哈哈哈哈"),
        QStringLiteral("晚安"),
        QStringLiteral("已经转发给朋友了"),
    };
    // A few comments for every video, some of them voice clips; a few videos have more
    // than one page, one has none.
    if (videoId % 7 == 0)
        return {};
    // Video 3 gets 14 comments, video 5 gets 4 + 5 % 4 = 5.
    const int count = videoId % 3 == 0 ? 14 : 4 + videoId % 4;
    QList<Comment> list;
    for (int i = 0; i < count; ++i) {
        // Spreads writers and texts without a random source. For video 1 and i = 2, n is 31 + 14 =
        // 45: writer 45 % 6 = 3, and as a voice comment it plays clip 1 + 45 % 4 = 2 for 3
        // seconds. Its id is 103; ids stay unique across videos while a video has fewer than 100
        // comments. With 5 comments it is (5 - 2) * 37 = 111 minutes old, so later entries are
        // newer.
        const int n = videoId * 31 + i * 7;
        const bool voice = i % 4 == 2;
        list.append({videoId * 100 + i + 1, n % int(uploaders().size()),
                     voice ? QStringLiteral("[语音]") : texts.at(n % texts.size()),
                     voice ? 1 + n % int(voiceTexts().size()) : 0, voice ? 2 + n % 4 : 0,
                     (count - i) * 37});
    }
    return list;
}

// DemoContent makes one clip per text, numbered by position from 1, so reordering the texts would
// not match clips already on disk.
const QList<QString> &DemoCatalog::voiceTexts()
{
    static const QList<QString> all = {
        QStringLiteral("这个视频真不错"),
        QStringLiteral("晚上好，我很喜欢"),
        QStringLiteral("拍得太好看了"),
        QStringLiteral("下次一起去吧"),
    };
    return all;
}

// Portrait video 3 maps to 1 + 3 % 2 = 2, video-p2.mp4; landscape video 8 maps to video-1.mp4.
// DemoContent::queueVideos() builds the same names, so both must change together.
QString DemoCatalog::videoFile(const Video &video)
{
    if (video.portrait)
        return QStringLiteral("video-p%1.mp4").arg(1 + video.id % portraitClips);
    return QStringLiteral("video-%1.mp4").arg(1 + video.id % landscapeClips);
}

} // namespace demo
