/*
 * Shows one programme with its details, collect button and question list, and posts comments,
 * replies and collect changes. viewDidLoad builds the views and then asks for the details; that
 * reply fills the header, sets the reply target and starts the question list. The programme id
 * must therefore be set before the view loads. sendText posts to the target held in m_return_id
 * and m_return_user_id, which a tapped question can redirect. For collecting, the button's tag
 * holds the next request, while m_showsCollected holds the last state the server reported or
 * confirmed.
 */
#include "V3DetailVideoViewController.h"

#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "common/QDVWire.h"
#include "core/HSDownloadManager.h"
#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/ImageColor.h"
#include "platform/screenkit/LineLabel.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "tabbar/community/V3DVideoTableViewCell.h"
#include "tabbar/content/core/QuestionPost.h"
#include "usercentre/CentreNavBar.h"
#include "usercentre/V3LoginViewController.h"

#include <QCoreApplication>
#include <QLoggingCategory>

using platform::Screen;
using platform::ViewHelpers::setTag;
using platform::ViewHelpers::tag;

// The QtInfoMsg threshold keeps this category's debug output off by default, while the qCInfo line
// in statusBarOrientationChange still passes.
Q_LOGGING_CATEGORY(lcDetailVideo, "velmora.detailvideo", QtInfoMsg)

namespace {

const QString kVideoCell = QStringLiteral("Cell");

QString videoText(const QVariantMap &dic, const char *key)
{
    // A missing key yields an invalid QVariant, so textValue decides which text an absent field
    // shows.
    return QDV::textValue(dic.value(QLatin1String(key)));
}

// A count as the bottom bar shows it: whatever the server wrote, a whole number.
QString videoCount(const QVariant &value)
{
    return QString::number(QDV::integerValue(value));
}

} // namespace

V3DetailVideoViewController::V3DetailVideoViewController(QObject *parent)
    : RootViewController(parent)
    , m_questions(&V3DVideoTableViewCell::heightForDic)
{
    setHidesTabBar(true);
}

V3DetailVideoViewController::~V3DetailVideoViewController() = default;

// Null until setviews has built the player, and null again once the player is destroyed, because
// m_player is a QPointer.
JRPlayerView *V3DetailVideoViewController::player() const
{
    return m_player;
}

void V3DetailVideoViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3DetailVideoViewControllerView");
    if (platform::NavigationController *nav = navigationController())
        nav->navigationBar()->setBackgroundImage(Color::imageWithColor(Qt::white));
    // The test file lies on the server the application talks to.
    m_downloadUrlx = QDV::serverBase() + QStringLiteral("media/test.mp4");
    setNav();
    // The views must exist before getLive, whose reply writes to the labels, the collect button
    // and the header without testing them for null.
    setviews();
    getLive();
}

void V3DetailVideoViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    if (m_bar)
        m_bar->startObservingKeyboard();
}

void V3DetailVideoViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    if (m_bar)
        m_bar->stopObservingKeyboard();
    // Nothing in viewWillAppear resumes the player, so it stays paused when the user comes back to
    // this page.
    if (m_player)
        m_player->pause();
}

void V3DetailVideoViewController::setNavigationBarHidden(bool hidden)
{
    if (platform::NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(hidden);
}

void V3DetailVideoViewController::setNav()
{
    platform::Label *title = CentreNavBar::setTitle(this, QStringLiteral("Velmora"));
    title->setTextColor(Extension::hex("#333333"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });

    CentreNavBar::setMoreButton(this, 6, 13, 7, 0);
}

void V3DetailVideoViewController::goBack()
{
    if (navigationController())
        navigationController()->popViewController(true);
}

void V3DetailVideoViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, Qt::white);
    // Frames are written on a grid 320 units wide, which Screen::w and Screen::rect scale to the
    // device.
    const int width = qRound(Screen::w(320));

    headView = new platform::View(QRect(0, 0, width, qRound(Screen::w(232))), nullptr);
    headView->setObjectName("headView");
    m_player = new JRPlayerView(QRect(0, 0, width, qRound(Screen::w(142))), headView);
    m_player->setObjectName("player");
    if (JRControlView *controls = m_player->smallControlView())
        controls->setDelegate(this);
    // Centred on the player: 127 + 33 is 160, half of the 320 width, and the top is 71 - 33 = 38
    // because 71 is half of the player's 142 height.
    playBtn = new platform::Button(Screen::rect(127, 71 - 33, 66, 66), headView);
    playBtn->setObjectName("playBtn");
    playBtn->setBackgroundImage(platform::imageNamed("V3players"));
    connect(playBtn, &platform::Button::clicked, this, [this] { playVideo(playBtn); });
    titleLab = lineLabel(Screen::rect(0, 166, 320, 15), headView, 16, Extension::hex("#333333"),
                         Qt::AlignHCenter);
    titleLab->setObjectName("titleLab");
    auto *rule = new platform::View(Screen::rect(141, 197, 38, 1), headView);
    rule->setObjectName("rule");
    rule->setBackgroundColor(Extension::hex("#eaeaea"));
    authorLab = lineLabel(Screen::rect(0, 207, 320, 10), headView, 12, Extension::hex("#999999"),
                          Qt::AlignHCenter);
    authorLab->setObjectName("authorLab");
    content = new SpacedTextLabel(headView);
    content->setObjectName("content");
    content->setFontSize(14);
    content->setTextColor(Extension::hex("#999999"));
    content->setLineSpacing(Screen::w(8));
    // The height stays 0 until fillModel has a brief to measure.
    content->setGeometry(Screen::rect(10, 222, 300, 0));

    tabV = new platform::TableView(QRect(), platform::TableView::Style::Plain, root);
    tabV->setObjectName("tabV");
    tabV->setBackgroundColor(Qt::transparent);
    tabV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    tabV->setShowsVerticalScrollIndicator(true);
    tabV->setDataSource(this);
    tabV->setDelegate(this);
    tabV->setTableHeaderView(headView);
    m_questions.attach(tabV, this, [this] { footer(); });

    bottomView = new platform::View(root);
    bottomView->setObjectName("bottomView");
    bottomView->setBackgroundColor(Extension::hex("#333333"));
    btnF = new platform::Button(Screen::rect(10, 10, 22, 21), bottomView);
    btnF->setObjectName("btnF");
    // Tag, picture and m_showsCollected all start as not collected, so a tap made before the
    // details arrive asks to add.
    setTag(btnF, notCollected);
    btnF->setBackgroundImage(platform::imageNamed("V3collect"));
    connect(btnF, &platform::Button::clicked, this, [this] { goShou(btnF); });
    lab = lineLabel(Screen::rect(38, 11, 40, 20), bottomView, 12, Qt::white, Qt::AlignLeft);
    lab->setObjectName("lab");
    commentBtn = new platform::Button(Screen::rect(78, 10, 22, 21), bottomView);
    commentBtn->setObjectName("goText");
    commentBtn->setImage(platform::imageNamed("V3Mes"));
    connect(commentBtn, &platform::Button::clicked, this, [this] { goText(); });
    lab2 = lineLabel(Screen::rect(105, 11, 40, 20), bottomView, 12, Qt::white, Qt::AlignLeft);
    lab2->setObjectName("lab2");

    layoutViews();
    interfaceOrientation(int(platform::Orientation::Portrait));

    // The comment box: hidden until the keyboard rises, gone again when it falls.
    m_bar = new QuestionCommentBar(root);
    m_bar->onSend = [this] {
        sendText();
    };
    m_bar->setShowsWithKeyboard(true);
    barView = m_bar->barView;
}

void V3DetailVideoViewController::layoutViews()
{
    if (!tabV)
        return;
    const int width = view()->width();
    // Set once, from the view's height while the screen is built (the screen's); the bars
    // that later take their share of the view leave both where they are.
    const int height = view()->height();
    tabV->setGeometry(
        QRectF(0, 0, width, height - Screen::w(Screen::byDeviceClass(50, 55, 50))).toRect());
    // With the first value of each triple, a scale of 1 and a view 568 high, the table ends at 518
    // and this bar spans 473 to 515. The bar thus lies over the lower end of the table.
    bottomView->setGeometry(
        QRectF(0, height - Screen::w(Screen::byDeviceClass(95, 90, 100)), width, Screen::w(42))
            .toRect());
}

void V3DetailVideoViewController::viewWillLayoutSubviews()
{
    RootViewController::viewWillLayoutSubviews();
    if (!m_player)
        return;
    const int width = view()->width();
    // Keeps the player at 16:9, replacing the height given in setviews. The multiplication must
    // come first in integer arithmetic: a width of 375 gives 3375 / 16 = 210, whereas 9 / 16 alone
    // would be 0.
    m_player->setFrame(QRect(0, 0, width, width * 9 / 16));
    if (platform::Device::current().orientation() != platform::Orientation::Portrait
        && m_player->parentWidget() != view()) {
        // Turned: the player leaves the header for the screen's view, above the table; it
        // stays there afterwards.
        m_player->setParent(view());
        // QWidget::setParent hides the widget it moves, so without this call the player would
        // vanish on the first turn.
        m_player->show();
    }
    if (m_player->parentWidget() == view()) {
        m_player->raise();
        // The comment box stays above everything else on the screen.
        if (barView)
            barView->raise();
    }
}

// ---- Details ----

void V3DetailVideoViewController::getLive()
{
    // The details ask as nobody for a guest; the question list as "0".
    const QString user = CurrentUser::isGuest() ? QString() : CurrentUser::userId();
    // The two-argument arg fills both places in one pass, so a % sequence inside the user id is
    // not expanded again. A guest opening programme 15 sends user_id=&demand_id=15.
    const QString query = QStringLiteral("user_id=%1&demand_id=%2").arg(user, m_demand_id);
    // The question list is requested from inside this reply, so details that fail leave the list
    // unrequested and the reply target null.
    QDVNetworkManager::share()->V3LiveDetail(
        query,
        [this](const QVariant &result, bool success) {
            // A reply that is no dictionary is no details.
            if (!success || result.typeId() != QMetaType::QVariantMap)
                return;
            const QVariantMap info = result.toMap();
            m_return_user_id = videoText(info, "user_id");
            // Together with the user id above, this is the target of a comment until a question
            // row is tapped.
            m_return_id = QStringLiteral("0");
            lab->setText(videoCount(info.value(QStringLiteral("collection_num"))));
            lab2->setText(videoCount(info.value(QStringLiteral("comment_num"))));
            showCollected(QDV::isText1(info.value(QStringLiteral("is_collection"))));
            // Must follow showCollected, which has just updated the flag read here.
            setTag(btnF, m_showsCollected ? collected : notCollected);
            createPlay(info);
            fillModel(info);
            // A page that has left its stack asks for nothing more.
            if (isInNavigationStack())
                getQuestionList();
        },
        this);
}

// Passes on the cover and the title without starting playback; playVideo does that on a tap.
void V3DetailVideoViewController::createPlay(const QVariantMap &details)
{
    if (!m_player)
        return;
    m_player->setImageUrl(videoText(details, "image"));
    m_player->setTitle(videoText(details, "title"));
    if (JRControlView *controls = m_player->smallControlView())
        controls->setDelegate(this);
}

qreal V3DetailVideoViewController::heightForString(const QString &text, qreal fontSize, qreal width)
{
    return TextViewHeight::heightForString(text, fontSize, width);
}

void V3DetailVideoViewController::fillModel(const QVariantMap &details)
{
    titleLab->setText(videoText(details, "title"));
    authorLab->setText(videoText(details, "nickname"));
    const QString brief = videoText(details, "brief");
    content->setText(brief);
    // Measured once per reply from the text, not by laying the header out.
    const qreal h = TextViewHeight::spacedHeight(brief, Screen::w(300), 8, 17);
    // The width must equal the one given to spacedHeight, or the text would wrap differently from
    // what was measured.
    content->setGeometry(QRectF(Screen::w(10), Screen::w(222), Screen::w(300), h).toRect());
    // 232 is the content's top of 222 plus 10 units of space below it. At a scale of 1, a brief 90
    // high ends at 312 and the header at 322.
    headView->setGeometry(QRectF(0, 0, view()->width(), h + Screen::w(232)).toRect());
    // The header is handed over again because its height has changed since the table first
    // received it.
    tabV->setTableHeaderView(headView);
}

// The sender must not be null. It is hidden even when the player is gone, and nothing in this
// class shows it again.
void V3DetailVideoViewController::playVideo(platform::Button *sender)
{
    sender->setHidden(true);
    if (m_player)
        m_player->play();
}

// ---- Questions ----

void V3DetailVideoViewController::getQuestionList()
{
    // One pager serves three callers: this first load after the details, more() from the table's
    // footer and reload() after a comment is sent. Paging state belongs in m_questions, not here.
    m_questions.loadCurrent(m_demand_id);
}

void V3DetailVideoViewController::footer()
{
    m_questions.more(m_demand_id);
}

void V3DetailVideoViewController::pushLogin()
{
    // The login page is created only when there is a stack to push it on, so no controller is left
    // without an owner otherwise.
    if (navigationController())
        navigationController()->pushViewController(new V3LoginViewController, true);
}

void V3DetailVideoViewController::goText()
{
    if (CurrentUser::isGuest()) {
        pushLogin();
        return;
    }
    // A box inside a hidden bar cannot take the focus; the bar shows as the keyboard would
    // show it.
    barView->show();
    barView->raise();
    m_bar->speakInput->setFocus(Qt::OtherFocusReason);
}

// The guest test of goText is repeated because the box calls this directly, and a tapped row opens
// the box without testing for a guest itself.
void V3DetailVideoViewController::sendText()
{
    if (CurrentUser::isGuest()) {
        pushLogin();
        return;
    }
    // An empty box is sent as it is. What is not known yet is left out of the body: before
    // the details, the reply target.
    const QVariantMap body = QuestionPost::bodyLeavingUnset(
        CurrentUser::userId(), m_bar->text(), QStringLiteral(""), m_return_id, m_return_user_id,
        QStringLiteral("1"), m_demand_id);
    QDVNetworkManager::share()->V3postQuestion(
        QDV::dataForm(body),
        [this](const QVariant &, bool success) {
            // On failure the box keeps its text and its focus, so the same comment can be sent
            // again.
            if (!success)
                return;
            Toast::showTitle(QStringLiteral("1"), QStringLiteral("发送成功"), view(), 2.0f);
            // Page 1 again; a page that failed before no longer stops the list.
            m_questions.reload(m_demand_id);
            // The reply arrives later, and the bar may have gone with the view by then.
            if (m_bar) {
                platform::Keyboard::resignFirstResponder(m_bar->speakInput);
                m_bar->setText(QString());
            }
        },
        this);
}

void V3DetailVideoViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    // A touch that reaches the page itself drops the keyboard, and the comment box goes with it.
    if (m_bar)
        platform::Keyboard::resignFirstResponder(m_bar->speakInput);
}

// ---- Collecting ----

void V3DetailVideoViewController::showCollected(bool collectedNow)
{
    // Flag and picture change together here. The tag is left to the callers, since goShou moves it
    // ahead of the server's answer.
    m_showsCollected = collectedNow;
    btnF->setBackgroundImage(platform::imageNamed(collectedNow ? "V3collectdown" : "V3collect"));
}

void V3DetailVideoViewController::goShou(platform::Button *sender)
{
    if (CurrentUser::isGuest()) {
        pushLogin();
        return;
    }
    const bool add = tag(sender) == notCollected;
    // The tag flips before the request is sent, so a second tap made while waiting asks for the
    // opposite change. From 200, a tap sends an add and leaves 201.
    setTag(sender, add ? collected : notCollected);
    const QVariantMap body = QDV::dataForm({{QStringLiteral("user_id"), CurrentUser::userId()},
                                            {QStringLiteral("style_id"), m_demand_id},
                                            {QStringLiteral("type"), QStringLiteral("1")}});
    // The direction is captured by value, because the tag may have moved again before this answer
    // comes.
    auto done = [this, add](const QVariant &, bool success) {
        collectAnswered(add, success);
    };
    if (add)
        QDVNetworkManager::share()->V3postAddCollect(body, done, this);
    else
        QDVNetworkManager::share()->V3postDelCollect(body, done, this);
}

// Settles one request from goShou. Success needs no change to the tag, which was already switched
// when the request went out.
void V3DetailVideoViewController::collectAnswered(bool add, bool success)
{
    if (!success) {
        // The tag follows the picture again, so the next tap asks for the same change.
        setTag(btnF, m_showsCollected ? collected : notCollected);
        return;
    }
    // The label itself is the only store of the count: from "12", an add writes 13 and a removal
    // writes 11.
    const qint64 count = QDV::integerValue(lab->text());
    lab->setText(QString::number(add ? count + 1 : count - 1));
    showCollected(add);
    Toast::showTitle(QStringLiteral("1"),
                     add ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏"), view(), 2.0f);
}

// ---- The table ----

int V3DetailVideoViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return m_questions.count();
}

platform::TableViewCell *
V3DetailVideoViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path)
{
    // The cell class must be the one whose heightForDic the constructor gave to m_questions, since
    // the row heights are taken from there.
    return m_questions.cell<V3DVideoTableViewCell>(tableView, path.row, kVideoCell);
}

qreal V3DetailVideoViewController::heightForRowAtIndexPath(platform::TableView *,
                                                           const platform::IndexPath &path)
{
    return m_questions.height(path.row);
}

void V3DetailVideoViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                          const platform::IndexPath &path)
{
    // The row can be empty, so it has to be tested before it is dereferenced below.
    const PagedList::Row row = m_questions.row(path.row);
    if (!row)
        return;
    // replyTo receives the addresses of the reply target, the same two fields sendText reads. When
    // it returns false, the box is not opened.
    if (!m_bar->replyTo(*row, view(), &m_return_id, &m_return_user_id))
        return;
    barView->show();
    barView->raise();
    m_bar->speakInput->setFocus(Qt::OtherFocusReason);
}

// ---- Orientation ----

bool V3DetailVideoViewController::shouldAutorotate() const
{
    return true;
}

// The override must be const although it changes the bars, hence the const_cast. Treat every call
// as one with side effects: in any orientation but portrait it hides the navigation bar, and in
// portrait it shows it.
int V3DetailVideoViewController::supportedInterfaceOrientations() const
{
    // Answering also sets the bars for the way the phone is held. The tab bar stays hidden
    // upright too: this screen hides it while it is shown.
    auto *self = const_cast<V3DetailVideoViewController *>(this);
    const bool portrait
        = platform::Device::current().orientation() == platform::Orientation::Portrait;
    self->setNavigationBarHidden(!portrait);
    self->setTabBarHidden(true);
    return platform::OrientationMask::All;
}

platform::Orientation
V3DetailVideoViewController::preferredInterfaceOrientationForPresentation() const
{
    return platform::Orientation::Portrait;
}

// The number is cast without a range test, so pass only values of platform::Orientation.
void V3DetailVideoViewController::interfaceOrientation(int orientation)
{
    platform::Device::current().setOrientation(platform::Orientation(orientation));
}

void V3DetailVideoViewController::fullScreenDidSelected()
{
    if (!m_player || !m_player->smallControlView())
        return;
    // Read once before anything changes, so that the calls below agree on the direction. From
    // portrait, both bars are hidden and orientation 3 is requested; from any other, orientation 1
    // is.
    const bool portrait
        = platform::Device::current().orientation() == platform::Orientation::Portrait;
    setTabBarHidden(portrait);
    setNavigationBarHidden(portrait);
    interfaceOrientation(portrait ? 3 : 1);
}

// Does nothing unless the player has its full-screen controls.
void V3DetailVideoViewController::closeFullScreen()
{
    if (!m_player || !m_player->fullControlView())
        return;
    changeStatusOrientation(1);
    setNavigationBarHidden(false);
}

void V3DetailVideoViewController::addNotification()
{
    // Qt::UniqueConnection keeps repeated calls from connecting the slot twice. It works with a
    // member function pointer, not with a lambda.
    connect(&platform::Device::current(), &platform::Device::orientationChanged, this,
            &V3DetailVideoViewController::statusBarOrientationChange, Qt::UniqueConnection);
}

void V3DetailVideoViewController::statusBarOrientationChange(platform::Orientation orientation)
{
    qCInfo(lcDetailVideo) << "==============================";
    const int o = int(orientation);
    // Only 1, 3 and 4 are acted on; any other value leaves the bars and the orientation as they
    // are.
    if (o == 1) {
        changeStatusOrientation(1);
        setNavigationBarHidden(false);
        interfaceOrientation(1);
    } else if (o == 3 || o == 4) {
        changeStatusOrientation(o);
        interfaceOrientation(o);
        setNavigationBarHidden(true);
    }
}

void V3DetailVideoViewController::changeStatusOrientation(int) { }

// The address is filled in by viewDidLoad, so the view must have loaded before this is called. The
// lambda takes any arguments, which lets one object serve as both callbacks whatever each of them
// is passed.
void V3DetailVideoViewController::down()
{
    // Both reports only hand an empty step to the GUI thread.
    auto nothing = [](auto &&...) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    };
    HSDownloadManager::sharedInstance().download(m_downloadUrlx, nothing, nothing);
}
