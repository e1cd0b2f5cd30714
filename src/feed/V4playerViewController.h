#pragma once

#include "feed/VideoCommentHost.h"
#include "feed/player/JRControlViewDelegate.h"
#include "feed/player/JRPlayerViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class JRPlayerView;
class SharePictureFetcher;
class VideoCommentList;
class VideoVoiceInput;

namespace platform {
class Button;
class ImageView;
class Label;
class TableView;
class Timer;
class View;
} // namespace platform

// The video page: plays one video over the whole screen, turns to landscape where the
// device allows it, and lays its own controls over the player: the poster's card, a close
// button, and a foot bar with the comments, like, collect and share buttons, plus the two
// share panels. It reports the liked and collected state and the counts back through its
// result block each time it is about to disappear.
//
// The comment list (table `tabV`, entry box `pingLun`, the input bar) is VideoCommentList,
// which sees the page as its VideoCommentHost; the hold-to-talk voice input is
// VideoVoiceInput, which the page carries but never calls, and whose wishes for the video and
// for sign-in the page carries out.
class V4playerViewController
    : public platform::ViewController
    , public JRPlayerViewDelegate
    , public JRControlViewDelegate
    , public VideoCommentHost
{
    Q_OBJECT
public:
    using Block = std::function<void(const QVariantMap &result)>;

    // Tags the foot bar's buttons carry; each moves between its closed and open value.
    enum Tag {
        CommentsClosed = commentsClosedTag,
        CommentsOpen = commentsOpenTag,
        ShareClosed = 101,
        ShareOpen = 201,
        LikeTag = 102,
        CollectOff = 103, // not collected: a tap collects
        CollectOn = 203, // collected: a tap uncollects
        CloseTag = 2000,
    };
    // Tags of the network alerts.
    enum AlertTag { CellularAlert = 100, NoNetworkAlert = 200 };

    explicit V4playerViewController(QObject *parent = nullptr);
    ~V4playerViewController() override;

    QVariantMap playDic() const { return m_playDic; }
    void setPlayDic(const QVariantMap &dic) { m_playDic = dic; }
    Block block() const { return m_block; }
    void setBlock(Block block) { m_block = std::move(block); }
    JRPlayerView *player() const;

    // Asks the device to take orientation `value` (1 portrait, 4 landscape-left).
    void interfaceOrientation(int value);
    void changeLandscape();
    void createPlay();
    void gobackone();
    void goZan();
    void shouchang();
    void goTop();
    void goCancle();
    void shareBtOnClick(int tag);

    // The result dictionary as the page would report it now.
    QVariantMap resultDic() const;
    // True when the page shows its wide layout (turned and wider than 500 points).
    bool isWide() const override;

    // The random sender name of the page's text comments, "梦游者<0..9999>".
    static QString randomNickname();

    // VideoCommentHost.
    QWidget *commentsView() const override;
    platform::Button *commentsButton() const override { return commentBtn; }
    QVariant commentsDemandId() const override { return m_playDic.value("demand_id"); }
    QString commentsNickname() const override { return RoundStr; }
    void setHeadHiddenForKeyboard(bool hidden) override;
    void commentPosted() override;

    // JRPlayerViewDelegate: 1.0 hides the card and the foot bar, any other value shows them.
    void changeFootView(float value) override;

    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    platform::Orientation preferredInterfaceOrientationForPresentation() const override;

    // Delay of the landscape switch after playback starts on Wi-Fi.
    static constexpr int kLandscapeDelayMs = 200;

    QString RoundStr;
    QString isZan;
    QString isCollect;

    platform::View *meng = nullptr;
    platform::View *headView = nullptr;
    platform::View *footView = nullptr;
    platform::Label *mesLab = nullptr;
    platform::Label *zanLab = nullptr;
    platform::Button *closeBtn = nullptr;
    platform::Button *commentBtn = nullptr;
    platform::Button *zanBtn = nullptr;
    platform::Button *collectBtn = nullptr;
    platform::Button *shareBtn = nullptr;
    platform::TableView *tabV = nullptr;
    platform::View *pingLun = nullptr;
    platform::View *bottomView = nullptr;
    platform::View *bottomView2 = nullptr;
    VideoCommentList *comments = nullptr;
    VideoVoiceInput *voiceInput = nullptr;

    // The bar's buttons and count labels: they belong to the bar but are laid on the page.
    QList<QWidget *> footItems() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void touchesBegan(QMouseEvent *event) override;

    void setviews();
    void createBottom();
    void createBottom2();
    // Places every control for the current situation (wide or narrow).
    void layoutViews();
    // The network check that decides whether the video plays now, after a question, or not.
    void checkNetwork();
    // Guests go to sign-in first; true when the action may go on.
    bool signedInOrSent();
    QString userId() const;

private:
    platform::Button *makeFootButton(const QString &image, int tag, const QString &name);
    platform::Label *makeCountLabel(const QString &text, const QString &name);
    // Places a bar button at `pos` in the bar's coordinates, with its count.
    void placeFootButton(platform::Button *button, const QPoint &pos, qreal side);
    void setFootHidden(bool hidden);
    // The voice input on the page's view and comment box; the page plays its part.
    void createVoiceInput();
    void addTargets(platform::View *panel, bool withTitle);
    void postShare(int tag, const QString &link, const QByteArray &picture);
    void collectFailed();

    QVariantMap m_playDic;
    Block m_block;
    QPointer<JRPlayerView> m_player;
    platform::Timer *m_landscapeTimer = nullptr;
    SharePictureFetcher *m_fetcher = nullptr;
    // Each count label rides on its button.
    QHash<platform::Button *, platform::Label *> m_countLabels;
    // The bar's buttons and counts, in the order they are stacked.
    QList<QWidget *> m_footItems;
};
