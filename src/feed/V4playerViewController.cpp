/*
 * Runs the page that plays one video under its comments, counters and share panels. The dictionary
 * set before the view loads fills the labels; from then on the labels and the like and collect
 * flags hold the current state, and resultDic() reads it back for the opener whenever the page
 * disappears. The player lives only between appearing and disappearing, so code that uses it has
 * to allow for null. Server calls change the page on success, while the collect button's tag
 * switches ahead of the answer and is restored on failure. Layout has a wide and a narrow form,
 * chosen anew at each pass.
 */
#include "V4playerViewController.h"

#include "app/AppKeys.h"
#include "app/KWshare.h"
#include "app/state/DefaultsKeys.h"
#include "common/CurrentUser.h"
#include "common/QDV.h"
#include "feed/SharePictureFetcher.h"
#include "feed/VideoCommentList.h"
#include "feed/VideoVoiceInput.h"
#include "feed/core/VideoShare.h"
#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "network/QDVNetworkManager.h"
#include "network/ServerAddress.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/VideoBackend.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/Toast.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/services/ShareService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"

#include <QRandomGenerator>

using platform::Screen;
using platform::ViewHelpers::setTag;
using platform::ViewHelpers::tag;

namespace {

constexpr float kToastDelay = 2.0f;

// Design x positions of the foot bar's buttons in the narrow layout.
constexpr int kCommentsX = 10;
constexpr int kLikeX = 170;
constexpr int kCollectX = 225;
constexpr int kShareX = 270;

// Takes the longer side, so the answer does not change when the device turns: 568 by 320 and 320
// by 568 both pass, 480 by 320 does not.
bool longSideAtLeast568()
{
    const QRect bounds = Screen::bounds();
    return qMax(bounds.width(), bounds.height()) >= 568;
}

bool isTablet()
{
    return platform::DeviceFacts::instance().interfaceKind()
        == platform::DeviceFacts::InterfaceKind::Tablet;
}

} // namespace

V4playerViewController::V4playerViewController(QObject *parent)
    : platform::ViewController(parent)
{ }

JRPlayerView *V4playerViewController::player() const
{
    return m_player;
}

V4playerViewController::~V4playerViewController() = default;

QString V4playerViewController::randomNickname()
{
    // bounded() excludes its limit, so the number runs from 0 to 9999, without padding. Two pages
    // can draw the same one.
    return QStringLiteral("梦游者%1").arg(QRandomGenerator::global()->bounded(10000));
}

QString V4playerViewController::userId() const
{
    return CurrentUser::userId();
}

// ---- Loading and layout ----

void V4playerViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    view()->setObjectName("V4playerView");
    RoundStr = randomNickname();
    view()->setAutoFillBackground(true);
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view()->setPalette(palette);
    // Turned upright before the views are built, since setviews() takes many sizes from the view
    // and the screen.
    interfaceOrientation(1);
    setviews();
}

void V4playerViewController::setviews()
{
    QWidget *root = view();

    // Black at 0.3, painted as its colour: an opacity effect would render the veil into a
    // fresh picture at every video frame.
    meng = new platform::View(root->rect(), root);
    meng->setObjectName("meng");
    meng->setBackgroundColor(QColor(0, 0, 0, qRound(0.3 * 255)));
    // Lets taps pass through the veil to what lies beneath it; it covers the whole page.
    platform::ViewHelpers::setUserInteractionEnabled(meng, false);

    headView = new platform::View(QRect(0, 0, root->width(), qRound(Screen::w(100))), root);
    headView->setObjectName("headView");
    headView->hide();
    auto *head = new platform::ImageView(headView);
    head->setObjectName("headImg");
    head->setGeometry(Screen::rect(11, 30, 36, 36));
    head->setCornerRadius(Screen::w(18));
    head->setClipsToBounds(true);
    head->setBorder(Screen::w(1), Qt::white);
    ImageLoader::setImage(head, m_playDic.value("headportrait").toString(),
                          platform::imageNamed("vy_defaultx"));
    auto *name = new platform::Label(Screen::rect(52, 35, 200, 15), headView);
    name->setObjectName("nameLab");
    name->setTextColor(Qt::white);
    name->setFontSize(14);
    name->setText(m_playDic.value("nickname").toString());
    auto *collections = new platform::Label(Screen::rect(52, 53, 200, 10), headView);
    collections->setObjectName("collectionLab");
    collections->setTextColor(Qt::white);
    collections->setFontSize(10);
    collections->setText(m_playDic.value("collection_num").toString());

    closeBtn = new platform::Button(Screen::rect(265, 30, 40, 40), root);
    closeBtn->setObjectName("closeBtn");
    setTag(closeBtn, CloseTag);
    closeBtn->setImage(platform::imageNamed("V4closeX"));
    closeBtn->setImageEdgeInsets(0, Screen::w(11), Screen::w(12), 0);
    connect(closeBtn, &platform::Button::clicked, this, [this] { gobackone(); });

    footView = new platform::View(root);
    footView->setObjectName("footView");

    commentBtn = makeFootButton("mesg", CommentsClosed, "commentBtn");
    mesLab = makeCountLabel(m_playDic.value("comment_num").toString(), "mesLab");
    // Ties the count to its button, so placeFootButton() moves the two together. The collect and
    // share buttons have no entry and no count.
    m_countLabels.insert(commentBtn, mesLab);

    const bool liked = QDV::integerValue(m_playDic.value("is_like")) == 1;
    // The flag is kept as the text "1" or "0" because resultDic() hands it back in that form.
    isZan = liked ? "1" : "0";
    zanBtn = makeFootButton(liked ? "V4zanDown" : "V4zan", LikeTag, "zanBtn");
    zanLab = makeCountLabel(m_playDic.value("click_like_num").toString(), "zanLab");
    m_countLabels.insert(zanBtn, zanLab);
    connect(zanBtn, &platform::Button::clicked, this, [this] { goZan(); });

    const bool collected = QDV::integerValue(m_playDic.value("is_collection")) == 1;
    isCollect = collected ? "1" : "0";
    // Picture, tag and isCollect start out in agreement. The tag decides what the next tap asks
    // for, and isCollect records what the server has confirmed.
    collectBtn = makeFootButton(collected ? "V4ShangDown" : "V4Shang",
                                collected ? CollectOn : CollectOff, "collectBtn");
    connect(collectBtn, &platform::Button::clicked, this, [this] { shouchang(); });

    shareBtn = makeFootButton("V4share", ShareClosed, "shareBtn");
    connect(shareBtn, &platform::Button::clicked, this, [this] { goTop(); });
    // The bar starts hidden like the head view; changeFootView() shows and hides the two together.
    setFootHidden(true);

    // The list has to exist before createVoiceInput(), which passes its comment bar on to the
    // voice input.
    comments = new VideoCommentList(this, this);
    comments->setviews();
    tabV = comments->table();
    pingLun = comments->entry();
    createVoiceInput();

    createBottom();
    createBottom2();
    // Comes last because layoutViews() uses both share panels without testing them for null.
    layoutViews();
}

// The bar's buttons and counts stick out of the bar (the counts above their buttons, the
// share button below the bar in the wide layout). The phone draws a child beyond its
// parent's bounds and a widget cannot, so they are the page's own views, placed in the
// bar's coordinates and shown and hidden with it, stacked just above it.
platform::Button *V4playerViewController::makeFootButton(const QString &image, int buttonTag,
                                                         const QString &name)
{
    auto *button = new platform::Button(view());
    button->setObjectName(name);
    button->setBackgroundImage(platform::imageNamed(image));
    setTag(button, buttonTag);
    // Everything on the bar has to be in this list, or setFootHidden() would miss it: these
    // widgets are children of the page and do not disappear with footView.
    m_footItems.append(button);
    return button;
}

platform::Label *V4playerViewController::makeCountLabel(const QString &text, const QString &name)
{
    auto *label = new platform::Label(view());
    label->setObjectName(name);
    label->setTextColor(Qt::white);
    label->setFontSize(10);
    label->setText(text);
    m_footItems.append(label);
    return label;
}

void V4playerViewController::setFootHidden(bool hidden)
{
    footView->setHidden(hidden);
    for (QWidget *item : std::as_const(m_footItems))
        item->setHidden(hidden);
}

QList<QWidget *> V4playerViewController::footItems() const
{
    return m_footItems;
}

void V4playerViewController::placeFootButton(platform::Button *button, const QPoint &pos,
                                             qreal side)
{
    // Turns a position inside the bar into one on the page. In the narrow layout at a scale of 1,
    // with a page 568 high, the bar is at y 488, so the like button at (170, 0) lands at (170,
    // 488) and its count at (205, 483).
    const QPoint inPage = footView->pos() + pos;
    button->setGeometry(inPage.x(), inPage.y(), int(side), int(side));
    // value() gives null for a button without a count, and then only the button moves.
    if (platform::Label *label = m_countLabels.value(button)) {
        const QRect onButton = Screen::rect(35, -5, 40, 10);
        label->setGeometry(onButton.translated(button->pos()));
    }
}

bool V4playerViewController::isWide() const
{
    if (!isViewLoaded())
        return false;
    // Both conditions are needed: a turned device whose view is still narrow gets the narrow
    // layout, and so does a broad view on an upright device. The cast is there because view() is
    // not const.
    return platform::Device::current().orientation() != platform::Orientation::Portrait
        && const_cast<V4playerViewController *>(this)->view()->width() > 500;
}

// ---- The comment list and the voice input ----

QWidget *V4playerViewController::commentsView() const
{
    return const_cast<V4playerViewController *>(this)->view();
}

void V4playerViewController::setHeadHiddenForKeyboard(bool hidden)
{
    headView->setHidden(hidden);
}

void V4playerViewController::commentPosted()
{
    // The label is the counter itself: resultDic() reads the same text, so the opener's row gets
    // the raised number.
    mesLab->setText(QString::number(QDV::integerValue(mesLab->text()) + 1));
}

void V4playerViewController::createVoiceInput()
{
    voiceInput = new VideoVoiceInput(view(), comments->commentBar(), this);
    // The voice input knows nothing of the player and only sends signals. The player is tested in
    // each handler because it is missing until playback is allowed and again after the page has
    // disappeared.
    connect(voiceInput, &VideoVoiceInput::pauseVideo, this, [this] {
        if (m_player)
            m_player->pause();
    });
    connect(voiceInput, &VideoVoiceInput::resumeVideo, this, [this] {
        if (m_player)
            m_player->play();
    });
    connect(voiceInput, &VideoVoiceInput::hideVideoControls, this, [this] {
        if (m_player) {
            m_player->setSmallAppear(true);
            m_player->sreenControl();
        }
    });
    connect(voiceInput, &VideoVoiceInput::signInWanted, this, [this](bool portraitFirst) {
        if (portraitFirst)
            interfaceOrientation(1);
        navigationController()->pushViewController(new V3LoginViewController, true);
    });
}

void V4playerViewController::layoutViews()
{
    // viewWillLayoutSubviews() calls this too, and a layout pass may come before setviews() has
    // made the bar.
    if (!isViewLoaded() || !footView)
        return;
    QWidget *root = view();
    const int width = root->width();
    const int height = root->height();
    meng->setGeometry(root->rect());

    if (isWide()) {
        // The wide layout scales by height, with 320 as the base. On a page of 667 by 375, a is
        // about 1.17, so the close button starts at x 608 and the foot buttons at x 597.
        const qreal a = height / 320.0;
        // The bottom panel belongs to the narrow layout and the centred one to the wide; each
        // branch hides the other's panel so that none stays open across a turn.
        bottomView->hide();
        headView->setGeometry(0, qRound(Screen::w(-10)), width, qRound(Screen::w(100)));
        closeBtn->setGeometry(qRound(width - 50 * a), qRound(15 * a), qRound(40 * a),
                              qRound(40 * a));
        // Here the bar serves as the origin for a column of buttons 55 units apart. The share
        // button ends at 185 + 40 = 225 units while the bar is only 220 high, so it reaches below
        // the bar.
        footView->setGeometry(0, 40, width, qRound(height - 100 * a));
        const int x = qRound(width - 60 * a);
        const qreal side = 40 * a;
        placeFootButton(commentBtn, QPoint(x, qRound(20 * a)), side);
        placeFootButton(zanBtn, QPoint(x, qRound(75 * a)), side);
        placeFootButton(collectBtn, QPoint(x, qRound(130 * a)), side);
        placeFootButton(shareBtn, QPoint(x, qRound(185 * a)), side);
        if (tabV)
            tabV->setGeometry(QRect(0, qRound(60 * a), qRound(320 * a), qRound(height - 130 * a)));
        if (pingLun)
            pingLun->setGeometry(
                QRect(0, qRound(height - 75 * a), qRound(320 * a), qRound(35 * a)));
    } else {
        const int screenWidth = Screen::bounds().width();
        bottomView2->hide();
        headView->setGeometry(0, 0, width, qRound(Screen::w(100)));
        closeBtn->setGeometry(Screen::rect(265, 30, 40, 40));
        footView->setGeometry(0, height - qRound(Screen::w(80)), screenWidth,
                              qRound(Screen::w(40)));
        const qreal side = Screen::w(40);
        placeFootButton(commentBtn, QPoint(qRound(Screen::w(kCommentsX)), 0), side);
        placeFootButton(zanBtn, QPoint(qRound(Screen::w(kLikeX)), 0), side);
        placeFootButton(collectBtn, QPoint(qRound(Screen::w(kCollectX)), 0), side);
        placeFootButton(shareBtn, QPoint(qRound(Screen::w(kShareX)), 0), side);
        // At a scale of 1 and a height of 568 the table runs from 240 to 453, the entry line from
        // 448 to 483 and the bar from 488 to 528. The heights depend on each other, so a change to
        // one usually needs the others checked.
        if (tabV)
            tabV->setGeometry(0, qRound(Screen::w(240)), screenWidth,
                              height - qRound(Screen::w(355)));
        if (pingLun)
            pingLun->setGeometry(0, height - qRound(Screen::w(120)), screenWidth,
                                 qRound(Screen::w(35)));
    }
    bottomView->setGeometry(0, Screen::bounds().height() - qRound(Screen::w(180)),
                            Screen::bounds().width(), qRound(Screen::w(180)));
    // A hidden panel needs no centring here, because goTop() centres it when it opens.
    if (!bottomView2->isHidden())
        bottomView2->move((width - bottomView2->width()) / 2, (height - bottomView2->height()) / 2);
}

void V4playerViewController::viewWillLayoutSubviews()
{
    platform::ViewController::viewWillLayoutSubviews();
    // Uses the same frame as createPlay(), so the player keeps its extent from its creation
    // through later layout passes.
    if (m_player)
        m_player->setFrame(QRect(0, 0, view()->width(), Screen::bounds().height()));
    layoutViews();
    if (comments)
        comments->layoutBar();
}

// ---- Appearing and leaving ----

void V4playerViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    platform::Services::analytics().beginLogPageView("PageVideo");
    navigationController()->setNavigationBarHidden(true, animated);
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent, true);
    comments->viewWillAppear();
    // Runs at every appearance, not just the first, since viewWillDisappear() has dropped the
    // player. Coming back from the sign-in page therefore builds a new one.
    checkNetwork();
}

void V4playerViewController::checkNetwork()
{
    const QString state = QDV::getNetWorkStates();
    if (state == QLatin1String("wifi")) {
        createPlay();
        const bool portraitVideo = QDV::integerValue(m_playDic.value("is_portrait")) == 1;
        // A portrait video stays upright, and so does any video on a small phone. The size test is
        // the one shouldAutorotate() uses, so the page does not ask for a turn it would refuse.
        if (!portraitVideo && (isTablet() || longSideAtLeast568())) {
            // One timer is made and reused for later appearances; starting it again restarts the
            // delay. It is a member so that viewWillDisappear() can stop it before it turns a page
            // the user has left.
            if (!m_landscapeTimer) {
                m_landscapeTimer = new platform::Timer(this);
                m_landscapeTimer->setSingleShot(true);
                connect(m_landscapeTimer, &platform::Timer::timeout, this,
                        [this] { changeLandscape(); });
            }
            m_landscapeTimer->start(kLandscapeDelayMs);
        }
        return;
    }
    // The page's own view is not in the window yet while it is about to appear; the alert
    // belongs over the whole window, which the navigation stack is already in.
    platform::NavigationController *nav = navigationController();
    QWidget *host = nav->isInert() ? view() : nav->view();
    auto *alert = new platform::AlertView(QStringLiteral("【流量使用提示】"), QString(), host);
    // Three outcomes: Wi-Fi has returned above, this text means no network and only informs, and
    // any other state counts as a paid connection and asks first.
    if (state == QString::fromUtf8("无网络")) {
        alert->setMessage(QStringLiteral("当前无网络，请打开网络"));
        alert->addButton(QStringLiteral("确定"));
        alert->setTag(NoNetworkAlert);
    } else {
        alert->setMessage(QStringLiteral("当前网络无Wi-Fi，继续播放可能会被运营商收取流量费用"));
        alert->addButton(QStringLiteral("取消"));
        alert->addButton(QStringLiteral("确定"));
        alert->setTag(CellularAlert);
        // The alert may hang on the navigation stack's view and outlive this page, so its handler
        // holds a guarded pointer.
        QPointer<V4playerViewController> self(this);
        alert->setHandler([self](int index) {
            // Only the confirmation plays, and then in portrait.
            if (self && index == 1 && self->isAppearing())
                self->createPlay();
        });
    }
    alert->setObjectName("networkAlert");
    alert->show();
}

void V4playerViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    platform::Services::analytics().endLogPageView("PageVideo");
    if (m_landscapeTimer)
        m_landscapeTimer->stop();
    interfaceOrientation(1);
    // Reported at every disappearance, including the one caused by pushing the sign-in page, so
    // the receiver has to accept several calls. Each carries the full current values, not
    // differences.
    if (m_block)
        m_block(resultDic());
    if (m_player) {
        // The toggle plays a paused video only for the pause after it; on a video that failed,
        // that play would load it anew just to drop it.
        const platform::VideoBackend *backend = m_player->player();
        const bool failed = backend && backend->status() == platform::VideoBackend::Status::Failed;
        if (JRControlView *overlay = m_player->smallControlView(); overlay && !failed)
            overlay->playControl();
        m_player->pause();
        // The overlay is detached before the player is hidden and handed over for deletion.
        m_player->setSmallControlView(nullptr);
        m_player->hide();
        m_player->deleteLater();
        // Cleared at once although deletion comes later, so handlers that run in between find null
        // and leave the old player alone.
        m_player = nullptr;
    }
    comments->stopTimer();
    navigationController()->setNavigationBarHidden(false, animated);
    comments->viewWillDisappear();
    // Leaving the page ends a recording without posting it.
    voiceInput->stopWithoutSending();
}

QVariantMap V4playerViewController::resultDic() const
{
    // The keys are those of the feed's dictionary, so the opener can write the values straight
    // back into its row. The counts fall back to that dictionary when the labels were never built.
    return {
        {"is_collection", isCollect},
        {"comment_num", mesLab ? mesLab->text() : m_playDic.value("comment_num").toString()},
        {"click_like_num", zanLab ? zanLab->text() : m_playDic.value("click_like_num").toString()},
        {"is_like", isZan},
    };
}

// ---- Player and orientation ----

void V4playerViewController::createPlay()
{
    // A player left from an earlier call is replaced, so at most one is current.
    if (m_player) {
        m_player->deleteLater();
        m_player = nullptr;
    }
    auto *player = new JRPlayerView(view()->rect(), view());
    player->setObjectName("player");
    // Stored before the delegate is set and loading starts, so a call that comes back during
    // readyPlay() already finds the player.
    m_player = player;
    player->setDelegate(this);
    // A new child widget is stacked on top of its siblings; without this the video would cover the
    // veil, the buttons and the comments.
    player->lower();
    player->show();
    player->readyPlay(QUrl(m_playDic.value("video").toString()));
    if (JRControlView *overlay = player->smallControlView())
        overlay->setDelegate(this);
    player->setTitle(QString(""));
    player->setImageUrl(QString(""));
    player->setFrame(QRect(0, 0, view()->width(), Screen::bounds().height()));
}

void V4playerViewController::interfaceOrientation(int value)
{
    // The number is cast without a check, so callers must pass a value of platform::Orientation.
    // The page passes 1 wherever it returns to upright.
    platform::Device::current().setOrientation(platform::Orientation(value));
}

void V4playerViewController::changeLandscape()
{
    interfaceOrientation(int(platform::Orientation::LandscapeLeft));
}

bool V4playerViewController::shouldAutorotate() const
{
    return isTablet() || longSideAtLeast568();
}

int V4playerViewController::supportedInterfaceOrientations() const
{
    return platform::OrientationMask::All;
}

platform::Orientation V4playerViewController::preferredInterfaceOrientationForPresentation() const
{
    return platform::Orientation::Portrait;
}

void V4playerViewController::changeFootView(float value)
{
    // Only exactly 1 hides the bars; any other value, 0.99 included, shows them.
    const bool hide = value == 1.0f;
    headView->setHidden(hide);
    setFootHidden(hide);
}

void V4playerViewController::gobackone()
{
    // Turns upright before popping, so the page underneath does not appear sideways. The player
    // and the timers are cleaned up in viewWillDisappear().
    interfaceOrientation(1);
    navigationController()->popViewController(false);
}

void V4playerViewController::touchesBegan(QMouseEvent *event)
{
    platform::ViewController::touchesBegan(event);
    if (m_player)
        m_player->sreenControl();
    if (comments)
        comments->touchesBegan(event);
}

// ---- Likes and collections ----

bool V4playerViewController::signedInOrSent()
{
    // Guests carry a fixed user id of their own, so being signed in means having any other id. For
    // a guest the sign-in page is pushed and false tells the caller to drop the action; it is not
    // repeated after signing in.
    if (userId() != DefaultsKeys::guestUserId)
        return true;
    interfaceOrientation(1);
    navigationController()->pushViewController(new V3LoginViewController, true);
    return false;
}

void V4playerViewController::goZan()
{
    if (!signedInOrSent())
        return;
    const QVariantMap params {{"user_id", userId()}, {"demand_id", m_playDic.value("demand_id")}};
    QDVNetworkManager::share()->V5zan(
        QDV::dataForm(params),
        [this](const QVariant &, bool success) {
            // Nothing has been changed before the answer, so a failed like has nothing to undo and
            // leaves the page as it was.
            if (!success)
                return;
            zanBtn->setBackgroundImage(platform::imageNamed("V4zanDown"));
            zanLab->setText(QString::number(QDV::integerValue(zanLab->text()) + 1));
            Toast::showDetails(QStringLiteral("点赞成功"), view(), kToastDelay);
            platform::Services::analytics().event("VideoZan");
            isZan = "1";
        },
        this);
}

void V4playerViewController::shouchang()
{
    if (!signedInOrSent())
        return;
    const QVariantMap form
        = QDV::dataForm({{"user_id", userId()}, {"demand_id", m_playDic.value("demand_id")}});
    // The tag says what the next tap means and flips as soon as the request is sent. A second tap
    // before the answer therefore asks for the opposite instead of repeating the request. The
    // picture and isCollect wait for the server.
    if (tag(collectBtn) == CollectOff) {
        QDVNetworkManager::share()->V5postCollect(
            form,
            [this](const QVariant &, bool success) {
                if (!success) {
                    collectFailed();
                    return;
                }
                collectBtn->setBackgroundImage(platform::imageNamed("V4ShangDown"));
                Toast::showDetails(QStringLiteral("收藏成功"), view(), kToastDelay);
                platform::Services::analytics().event("VideoCollect");
                isCollect = "1";
            },
            this);
        setTag(collectBtn, CollectOn);
        return;
    }
    // The tag may flip ahead of the call here as well; collectFailed() puts it right if the server
    // refuses.
    setTag(collectBtn, CollectOff);
    QDVNetworkManager::share()->V5postNoCollect(
        form,
        [this](const QVariant &, bool success) {
            if (!success) {
                collectFailed();
                return;
            }
            collectBtn->setBackgroundImage(platform::imageNamed("V4Shang"));
            isCollect = "0";
        },
        this);
}

// Example: with isCollect "0", a tap sets the tag to CollectOn; if the request fails, isCollect is
// still "0" and the tag goes back to CollectOff.
void V4playerViewController::collectFailed()
{
    // The tag follows the picture again, so the next tap does what the button shows.
    setTag(collectBtn, isCollect == QLatin1String("1") ? CollectOn : CollectOff);
}

// ---- Sharing ----

void V4playerViewController::createBottom()
{
    bottomView = new platform::View(view());
    bottomView->setObjectName("bottomView");
    bottomView->setBackgroundColor(Qt::black);
    bottomView->hide();
    bottomView->setGeometry(0, Screen::bounds().height() - qRound(Screen::w(180)),
                            Screen::bounds().width(), qRound(Screen::w(180)));

    auto *title = new platform::Label(bottomView);
    title->setObjectName("shareTitle");
    title->setGeometry(0, qRound(Screen::w(10)), Screen::bounds().width(), qRound(Screen::w(20)));
    title->setText(QStringLiteral("分享到"));
    title->setTextColor(Qt::white);
    title->setAlignment(Qt::AlignCenter);
    title->setFontSize(16);

    addTargets(bottomView, true);

    auto *line = new platform::View(bottomView);
    line->setObjectName("shareLine");
    line->setGeometry(0, qRound(Screen::w(135)), Screen::bounds().width(), qRound(Screen::w(1)));
    line->setBackgroundColor(Qt::gray);

    auto *cancel = new platform::Button(Screen::rect(130, 148, 60, 20), bottomView);
    cancel->setObjectName("cancelBtn");
    cancel->setTitle(QStringLiteral("取消"));
    cancel->setTitleColor(Qt::white);
    cancel->setTitleFont(platform::ViewHelpers::systemFont(16));
    connect(cancel, &platform::Button::clicked, this, [this] { goCancle(); });
    // Raised above its siblings so that the open panel covers the foot bar and the comments.
    bottomView->raise();
}

void V4playerViewController::createBottom2()
{
    // With slots 80 apart and 50 wide, a width of 290 holds four: the last one starts at 240 and
    // ends at 290.
    bottomView2 = new platform::View(Screen::rect(0, 0, 290, 70), view());
    bottomView2->setObjectName("bottomView2");
    bottomView2->hide();
    addTargets(bottomView2, false);
    bottomView2->move((view()->width() - bottomView2->width()) / 2,
                      (view()->height() - bottomView2->height()) / 2);
}

void V4playerViewController::addTargets(platform::View *panel, bool bottom)
{
    // Asked once, while the panel is being built; an app installed later shows up only on a page
    // opened after that.
    const QList<int> visible
        = VideoShare::visibleTags(KWshare::share().isWxInstall(), KWshare::share().isQQInstall());
    const qreal firstX = bottom ? 24 : 0;
    const qreal step = bottom ? 74 : 80;
    const qreal buttonY = bottom ? 50 : 0;
    const qreal labelY = bottom ? 105 : 60;
    for (const VideoShare::Target &target : VideoShare::targets()) {
        // The slot is the position among the visible targets, not among all of them, so hidden
        // ones leave no gap: if the first target is hidden, the second gets slot 0. A hidden
        // target has slot -1, which the next line raises to 0 just to give it a valid position.
        const int slot = int(visible.indexOf(target.tag));
        const qreal x = firstX + step * qMax(slot, 0);
        auto *button = new platform::Button(Screen::rect(x, buttonY, 50, 50), panel);
        button->setObjectName(QStringLiteral("share%1").arg(target.tag));
        button->setBackgroundImage(platform::imageNamed(target.image));
        setTag(button, target.tag);
        // Only the number goes into the click handler, which outlives the loop and its reference.
        const int targetTag = target.tag;
        connect(button, &platform::Button::clicked, this,
                [this, targetTag] { shareBtOnClick(targetTag); });
        auto *label = new platform::Label(Screen::rect(x, labelY, 50, 10), panel);
        label->setObjectName(QStringLiteral("shareLab%1").arg(target.tag));
        label->setText(target.label);
        label->setTextColor(Qt::white);
        label->setAlignment(Qt::AlignCenter);
        label->setFontSize(14);
        button->setHidden(slot < 0);
        label->setHidden(slot < 0);
    }
}

// In the wide layout the button toggles the centred panel, with its own tag as the memory. In the
// narrow layout it only opens the bottom panel, which goCancle() or a chosen target closes.
void V4playerViewController::goTop()
{
    if (isWide()) {
        bottomView->hide();
        if (tag(shareBtn) == ShareClosed) {
            // Centred again on opening, since the page may have turned or changed size while the
            // panel was hidden.
            bottomView2->move((view()->width() - bottomView2->width()) / 2,
                              (view()->height() - bottomView2->height()) / 2);
            bottomView2->show();
            bottomView2->raise();
            setTag(shareBtn, ShareOpen);
        } else {
            bottomView2->hide();
            setTag(shareBtn, ShareClosed);
        }
        return;
    }
    // Keeps the tag at closed in the narrow layout, so the first tap after a turn to wide opens
    // the panel.
    setTag(shareBtn, ShareClosed);
    bottomView->show();
    bottomView->raise();
    bottomView2->hide();
}

void V4playerViewController::goCancle()
{
    bottomView->hide();
}

void V4playerViewController::shareBtOnClick(int targetTag)
{
    platform::Services::analytics().event("VideoShare");
    const QString link = VideoShare::shareLink(ServerAddress::base(), userId(),
                                               m_playDic.value("demand_id").toString());
    platform::ShareService &share = platform::Services::share();
    share.setWXAppId(AppKeys::wxAppId, AppKeys::wxAppSecret, link);
    // Made at the first share and kept for the next ones. As a child of the page it is destroyed
    // with it, and a picture still on its way then leads to no post.
    if (!m_fetcher)
        m_fetcher = new SharePictureFetcher(this);
    // The page goes on at once; the post leaves when the picture is there or has failed.
    m_fetcher->fetch(m_playDic.value("image").toString(),
                     [this, targetTag, link](const QByteArray &picture) {
                         // An empty picture is passed on like any other, so a failed download
                         // still leads to a post.
                         postShare(targetTag, link, picture);
                     });
    share.setQQAppId(AppKeys::qqAppId, AppKeys::qqAppKey, link);
    bottomView->hide();
    bottomView2->hide();
    // Goes with hiding the centred panel; with the tag left at open, the next tap in the wide
    // layout would only close a panel that is already hidden.
    setTag(shareBtn, ShareClosed);
}

void V4playerViewController::postShare(int targetTag, const QString &link,
                                       const QByteArray &picture)
{
    const QString title = m_playDic.value("title").toString();
    // The title is looked up when the picture has arrived, and a tag without a post ends here
    // quietly.
    const std::optional<VideoShare::Post> post = VideoShare::postFor(targetTag, title, link);
    if (!post)
        return;
    platform::ShareService &share = platform::Services::share();
    if (post->setsTitle)
        share.setShareTitle(title);
    // Sharing can finish after the page is gone. The guarded pointer keeps the toast from using a
    // dead page, while the log line needs no page and is written either way.
    QPointer<V4playerViewController> self(this);
    share.postShare({post->platform}, post->text, picture, [self, targetTag](int code) {
        if (code != platform::ShareService::Success)
            return;
        if (VideoShare::logsOnSuccess(targetTag))
            qInfo().noquote() << QStringLiteral("分享成功！");
        if (self && VideoShare::toastsOnSuccess(targetTag))
            Toast::showDetails(QStringLiteral("分享成功"), self->view(), kToastDelay);
    });
}
