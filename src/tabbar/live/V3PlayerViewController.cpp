/*
 * Runs the live show screen: it builds the player, two pages side by side and a covering table of
 * guest replies, then asks the server for the current show. The reply fills the headers and the
 * player and stores the show's id before the lists are requested, since they depend on it.
 * Scrolling is the centre of the page logic: one delegate method hears the page container and the
 * tables, remembers the vertical offset and decides which page counts as open. That page state
 * then steers the input bar, the tab bar and the matching of offsets between pages. Rotation moves
 * the player over the whole view and hides the bars.
 */
#include "V3PlayerViewController.h"

#include "LiveTab.h"
#include "app/state/PublicData.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "core/HSDownloadManager.h"
#include "feed/player/JRPlayerView.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/PagedRows.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

#include <QCoreApplication>
#include <QLoggingCategory>

using platform::Screen;

namespace {

// Tags put on the header's tab labels. changeItem() tests only for the first; a label with any
// other tag leads to the questions page.
constexpr int kLiveIntroTab = 100;
constexpr int kLiveQuestionsTab = 200;

// A wool label of a header: filled with the show's `wool_info`.
platform::Label *liveWoolLabel(QWidget *parent, const char *name)
{
    auto *l = LiveTab::label(Screen::rect(85, 65, 150, 20), parent, QString(), 10,
                             Extension::hex("#999999"));
    l->setObjectName(QLatin1String(name));
    l->setBackgroundColor(Extension::hex("#eeeeee"));
    l->setCornerRadius(4);
    return l;
}

// Shared by the two page headers and the guest table's header. All three buttons carry the same
// object name, so a search by name has to start from the header that is meant.
platform::Button *liveTipButton(QWidget *parent)
{
    auto *b = new platform::Button(parent);
    b->setObjectName("shangBtn");
    b->setGeometry(Screen::rect(140, 15, 40, 40));
    b->setBackgroundImage(platform::imageNamed("V3shang"));
    b->setBackgroundImage(platform::imageNamed("V3shangDown"), platform::Button::Highlighted);
    return b;
}

} // namespace

V3PlayerViewController::V3PlayerViewController(QObject *parent)
    : RootViewController(parent)
{ }

V3PlayerViewController::~V3PlayerViewController() = default;

JRPlayerView *V3PlayerViewController::player() const
{
    return m_player;
}

// The state is reset before setviews(), because setviews() already sends the request whose reply
// fills these fields. Resetting afterwards could wipe a show that had just arrived.
void V3PlayerViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3PlayerViewControllerView");
    // Unset until the details arrive: null texts, never "".
    m_demand_id = QString();
    m_anchorid = QString();
    m_return_id = QString();
    m_return_user_id = QString();
    m_jianDic = QVariantMap();
    m_scrollHeight = 0;
    m_jinge = 0;
    m_downloadUrlx = QDV::serverBase() + QStringLiteral("media/test.mp4");
    setNav();
    setviews();
}

// Loading the view has already sent the first request, so the loading flag keeps the first
// appearance from sending a second one while that is unanswered.
void V3PlayerViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    if (m_bar)
        m_bar->startObservingKeyboard();
    // A show that could not be loaded is asked for again each time the tab comes back.
    if (m_demand_id.isNull() && !m_liveLoading)
        getLive();
}

// Mirrors viewWillAppear(): the input bar follows the keyboard only while this screen is in front,
// so typing on another screen does not move it.
void V3PlayerViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    if (m_bar)
        m_bar->stopObservingKeyboard();
    stopRecordingUnsent();
}

void V3PlayerViewController::setNav()
{
    auto *title = LiveTab::label(Screen::rect(0, 0, 80, 40), nullptr, QStringLiteral("直播"), 20,
                                 Extension::hex("#333333"));
    title->setObjectName("titleLabel");
    navigationItem()->setTitleView(title);

    // Drawn without an action.
    auto *more = new platform::Button(nullptr);
    more->setObjectName("moreBtn");
    more->setGeometry(Screen::rect(0, 0, 40, 40));
    more->setImage(platform::imageNamed("I_more"));
    more->setImageEdgeInsets(Screen::w(6), Screen::w(20), 0, 0);
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(more));
}

// The order matters. The headers must exist before they are given to the tables, the guest table
// before layoutViews() sets its frame, and the wool labels before getLive(), whose reply writes to
// them without a test.
void V3PlayerViewController::setviews()
{
    luyinInit();
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    m_pastArray.clear();

    m_playerArea = new QWidget(view());
    m_playerArea->setObjectName("playerArea");
    m_player = new JRPlayerView(QRect(0, 0, qRound(Screen::w(320)), qRound(Screen::w(142))),
                                m_playerArea);
    m_player->setObjectName("player");
    m_playBtn = new platform::Button(m_playerArea);
    m_playBtn->setObjectName("playBtn");
    m_playBtn->setBackgroundImage(platform::imageNamed("V3players"));
    // The button is passed along because playVideo() hides the one it is given.
    connect(m_playBtn, &platform::Button::clicked, this, [this] { playVideo(m_playBtn); });
    interfaceOrientation(int(platform::Orientation::Portrait));

    m_footView = new platform::ScrollView(view());
    m_footView->setObjectName("footView");
    m_footView->setBackgroundColor(Qt::transparent);
    m_footView->setPagingEnabled(true);
    m_footView->setShowsHorizontalScrollIndicator(false);
    m_footView->setShowsVerticalScrollIndicator(false);
    // The container and the tables inside it share this delegate, so scrollViewDidScroll() has to
    // tell sideways paging from vertical scrolling by the offset alone.
    m_footView->setDelegate(this);

    createHeadTable();

    // Both tables are children of the scroll view's content, not of the screen's view, so they
    // slide along with the pages. This one is the left page, the introduction; the next is the
    // right page, the questions.
    m_tabV2 = makeTable(m_footView->contentView());
    m_tabV2->setObjectName("tabV2");
    m_tabV2->setTableHeaderView(m_foot);

    m_tabV = makeTable(m_footView->contentView());
    m_tabV->setObjectName("tabV");
    m_tabV->setTableHeaderView(m_foot2);
    // Of the two pages, only the questions get a refresh footer, as that list is fetched page by
    // page; pulling it calls footer().
    m_questionFooter = new MJDIYBackFooter([this] { footer(); });
    m_tabV->setRefreshFooter(m_questionFooter);

    createJIABIN();
    createKeyboard();
    createYuyin();
    layoutViews();
    getLive();
    createXuanShang();
    createZhifu();
}

platform::TableView *V3PlayerViewController::makeTable(QWidget *parent)
{
    // The table starts with an empty frame; layoutViews() gives it its place once the other views
    // exist.
    auto *table = new platform::TableView(QRect(), platform::TableView::Style::Plain, parent);
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(true);
    table->setDataSource(this);
    table->setDelegate(this);
    return table;
}

void V3PlayerViewController::layoutViews()
{
    // Set once, as the view is built at the screen's size; the bars that later take their
    // share of the view, and a turn, leave these frames as they are.
    if (!m_footView)
        return;
    const int width = qRound(Screen::w(320));
    m_playerArea->setGeometry(0, 0, width, qRound(Screen::w(142)));
    // Centres the 66-unit button on the player area: 127 + 33 = 160 is half of 320, and 71 is half
    // of 142.
    m_playBtn->setGeometry(Screen::rect(127, 71 - 33, 66, 66));

    const qreal top = Screen::w(142);
    // The pages get what is left below the player after a bottom margin chosen by device class.
    // With Screen::w(n) equal to n, a view 568 high and a margin of 92, that is 568 − 142 − 92 =
    // 334.
    const qreal pages = view()->height() - top - Screen::w(Screen::byDeviceClass(92, 90, 106));
    m_footView->setGeometry(QRectF(0, top, width, pages).toRect());
    // Two screen widths, 640 for a width of 320, make exactly two pages. The content height of 0
    // leaves vertical scrolling to the tables.
    m_footView->setContentSize(QSizeF(2 * width, 0));
    m_tabV2->setGeometry(0, 0, width, m_footView->height());
    m_tabV->setGeometry(width, 0, width, m_footView->height());

    // The guest table starts at the same top edge as the pages but keeps its own bottom margin:
    // with 97 in the same example it is 329 high.
    const qreal guests = view()->height() - top - Screen::w(Screen::byDeviceClass(97, 88, 110));
    m_JBTable->setGeometry(QRectF(0, top, width, guests).toRect());
    placeBars();
}

void V3PlayerViewController::placeBars()
{
    // The bars are pinned to the view's bottom, the input bar lifted by the keyboard.
    if (m_bar)
        m_bar->placeBar();
}

// Builds the header of either page. Each page has a complete copy with its own tabs, wool label
// and red underline, so nothing has to be recoloured or moved when the page changes: the other
// header simply slides in. The head has no parent here; setviews() hands it to its table.
QWidget *V3PlayerViewController::makeHead(bool questionsPage)
{
    const int width = qRound(Screen::w(320));
    auto *head = new QWidget;
    head->resize(width, qRound(Screen::w(questionsPage ? 145 : 120)));
    liveTipButton(head);
    // The flag picks both the object name and, in the next statement, the member that receives the
    // label. liveArrived() later writes through that member, so the two choices must stay in step.
    platform::Label *wool = liveWoolLabel(head, questionsPage ? "V2shangLab" : "VshangLab");
    (questionsPage ? m_V2shangLab : m_VshangLab) = wool;

    auto *intro = LiveTab::label(Screen::rect(0, 100, 160, 15), head, QStringLiteral("简介"), 14,
                                 Extension::hex(questionsPage ? "#333333" : "#f25771"));
    intro->setObjectName("introTab");
    platform::ViewHelpers::setTag(intro, kLiveIntroTab);
    auto *asked = LiveTab::label(Screen::rect(160, 100, 160, 15), head, QStringLiteral("问答"), 14,
                                 Extension::hex(questionsPage ? "#f25771" : "#333333"));
    asked->setObjectName("questionsTab");
    platform::ViewHelpers::setTag(asked, kLiveQuestionsTab);
    // Only the other page's tab answers a tap.
    QWidget *other = questionsPage ? intro : asked;
    // The label itself is captured and passed on, as changeItem() reads the target page from its
    // tag.
    new platform::TapGestureRecognizer(other, [this, other] { changeItem(other); });

    LiveTab::rule(QRect(0, qRound(Screen::w(118)), width, 1), head, Extension::hex("#eaeaea"))
        ->setObjectName("divider");
    // The underline is 71 wide and sits under the middle of its 160-wide tab: 45 + 35.5 = 80.5 for
    // the left one, 205 + 35.5 = 240.5 for the right one.
    platform::Label *line
        = LiveTab::rule(Screen::rect(questionsPage ? 205 : 45, 116, 71, 2), head, Qt::red);
    line->setObjectName(questionsPage ? "huaLine2" : "huaLine");
    (questionsPage ? m_huaLine2 : m_huaLine) = line;

    if (questionsPage) {
        auto *review = new platform::Button(head);
        review->setObjectName("jiajiangBtn");
        review->setGeometry(Screen::rect(200, 132, 90, 40));
        review->setTitle(QStringLiteral("嘉宾答疑回顾"));
        review->setTitleColor(Extension::hex("#999999"));
        review->setTitleFont(platform::ViewHelpers::systemFont(14));
        connect(review, &platform::Button::clicked, this, [this] { jiajiang(); });
        auto *mark = new platform::ImageView(head);
        mark->setObjectName("jianImg");
        mark->setGeometry(Screen::rect(290, 128, 17, 17));
        mark->setImage(platform::imageNamed("V3jian"));
    }
    return head;
}

void V3PlayerViewController::createHeadTable()
{
    m_foot = makeHead(false);
    m_foot->setObjectName("foot");
    m_foot2 = makeHead(true);
    m_foot2->setObjectName("foot2");
}

// The table is created after the page container under the same parent, so it lies above the pages,
// and its white background hides them once it is shown. It starts hidden; the "嘉宾答疑回顾" button on
// the questions header leads to jiajiang(), and the controls in this header lead to shouJia().
void V3PlayerViewController::createJIABIN()
{
    const int width = qRound(Screen::w(320));
    m_JBTable = new platform::TableView(QRect(), platform::TableView::Style::Plain, view());
    m_JBTable->setObjectName("JBTable");
    m_JBTable->setHidden(true);
    m_JBTable->setBackgroundColor(Qt::white);
    m_JBTable->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_JBTable->setShowsVerticalScrollIndicator(true);
    m_JBTable->setDataSource(this);
    m_JBTable->setDelegate(this);
    m_guestFooter = new MJDIYBackFooter([this] { footer1(); });
    m_JBTable->setRefreshFooter(m_guestFooter);

    m_jbHead = new QWidget;
    m_jbHead->setObjectName("jbHead");
    m_jbHead->resize(width, qRound(Screen::w(150)));
    liveTipButton(m_jbHead);
    m_V1shangLab = liveWoolLabel(m_jbHead, "V1shangLab");
    LiveTab::rule(QRect(0, qRound(Screen::w(90)), width, qRound(Screen::w(60))), m_jbHead,
                  QColor::fromRgbF(0.95f, 0.95f, 0.95f))
        ->setObjectName("band");
    auto *close = new platform::Button(m_jbHead);
    close->setObjectName("shouBtn");
    close->setGeometry(Screen::rect(151, 100, 18, 18));
    close->setBackgroundImage(platform::imageNamed("V3shou"));
    connect(close, &platform::Button::clicked, this, [this] { shouJia(); });
    auto *caption
        = LiveTab::label(QRect(0, qRound(Screen::w(130)), width, qRound(Screen::w(10))), m_jbHead,
                         QStringLiteral("嘉宾答疑回顾"), 14, Extension::hex("#666666"));
    caption->setObjectName("shouLab");
    // The caption does the same as the small arrow above it, which is only 18 units wide and hard
    // to hit.
    new platform::TapGestureRecognizer(caption, [this] { shouJia(); });
    LiveTab::rule(QRect(0, qRound(Screen::w(149)), width, 1), m_jbHead, Extension::hex("#eaeaea"));
    m_JBTable->setTableHeaderView(m_jbHead);
}

// ---- Live details ----

void V3PlayerViewController::getLive()
{
    // The id "0" stands for nobody signed in and is sent as an empty value. User 57 gives
    // "user_id=57&demand_id=", a guest gives "user_id=&demand_id=".
    QString user = CurrentUser::userId();
    if (user == QLatin1String("0"))
        user = QString();
    // No programme is named: the server answers with the current show.
    const QString query = QStringLiteral("user_id=%1&demand_id=%2").arg(user, QString());
    // Set before the request goes out, so that even a reply delivered during the call would be the
    // last to write the flag.
    m_liveLoading = true;
    // The reply may come after the screen is gone, so the block holds a guarded pointer and tests
    // it before touching any member.
    QPointer<V3PlayerViewController> guard(this);
    QDVNetworkManager::share()->V3LiveDetail(
        query,
        [guard](const QVariant &result, bool success) {
            if (!guard)
                return;
            // Cleared before the result is judged; otherwise a failed request would block every
            // later attempt in viewWillAppear().
            guard->m_liveLoading = false;
            // A reply that is not a dictionary is no show; the tab asks again later.
            if (success && result.typeId() == QMetaType::QVariantMap)
                guard->liveArrived(result.toMap());
        },
        this);
}

void V3PlayerViewController::liveArrived(const QVariantMap &details)
{
    // The one user_id of the reply serves twice, as the anchor and as the user a reply is
    // addressed to.
    const QString host = QDV::textValue(details.value(QStringLiteral("user_id")));
    m_return_user_id = host;
    m_return_id = QStringLiteral("0");
    m_anchorid = host;
    m_jianDic = details;
    const QString wool = QDV::textValue(details.value(QStringLiteral("wool_info")));
    // The same text goes to three labels because each of the three headers shows its own copy.
    m_VshangLab->setText(wool);
    m_V1shangLab->setText(wool);
    m_V2shangLab->setText(wool);
    // Even a reply without an id names the show from now on ("" is a value, null is not).
    m_demand_id = QDV::textValue(details.value(QStringLiteral("id")));
    if (m_demand_id.isNull())
        m_demand_id = QStringLiteral("");
    // The requests come last: by now the id is no longer null, which is what the lists wait for.
    createPlay(details);
    getQuestionList();
    getJiabin();
    getjiaList();
}

void V3PlayerViewController::createPlay(const QVariantMap &details)
{
    // Sets only title and cover; playback waits for the play button. The player is held by a
    // guarded pointer, so it is tested here as elsewhere.
    if (!m_player)
        return;
    m_player->setTitle(QDV::textValue(details.value(QStringLiteral("title"))));
    m_player->setImageUrl(QDV::textValue(details.value(QStringLiteral("image"))));
}

void V3PlayerViewController::playVideo(platform::Button *button)
{
    button->setHidden(true);
    if (m_player)
        m_player->play();
}

// ---- Pages and scrolling ----

void V3PlayerViewController::setBarShown(bool shown)
{
    // The flag is stored even when there is no input bar yet, because it doubles as the page
    // state: false means the introduction, true the questions. Other methods read it to learn
    // which page is open.
    m_barShown = shown;
    // Only the input bar follows the page; the hold-to-talk bar stays as the switch left it.
    if (m_bar)
        m_bar->barView->setHidden(!shown);
}

// The page about to slide in first gets the remembered vertical offset, so that both headers stand
// at the same height during the slide. With the introduction open that is the question table,
// otherwise the introduction's table. The page state is not changed here; it follows from the
// scrolling.
void V3PlayerViewController::changeItem(QWidget *tabLabel)
{
    if (!m_barShown)
        m_tabV->setContentOffset(QPointF(0, m_scrollHeight));
    else
        m_tabV2->setContentOffset(QPointF(0, m_scrollHeight));
    // The introduction lies at 0 and the questions one page width further, for example at 320.
    const qreal x = platform::ViewHelpers::tag(tabLabel) == kLiveIntroTab ? 0 : m_footView->width();
    m_footView->setContentOffset(QPointF(x, 0), true);
}

void V3PlayerViewController::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    const QPointF offset = scrollView->contentOffset();
    // The page container reports a vertical offset of 0 while it moves sideways. Taking that over
    // would lose the height remembered from a table, so zero is skipped.
    if (offset.y() != 0)
        m_scrollHeight = offset.y();
    // Vertical scrolling of a table reports x = 0 and must leave the page state alone. With a page
    // 320 wide, a slide to the questions counts as introduction at 160 and switches at 320; on the
    // way back 319 already switches, and the final 0 changes nothing.
    if (offset.x() > 0) {
        const bool intro = offset.x() < m_footView->width();
        // The tab bar and the input bar take turns at the bottom: the questions page hides the
        // first and shows the second.
        setTabBarHidden(!intro);
        setBarShown(!intro);
    }
}

// Any drag may turn into a page swipe, so the keyboard is dismissed and the page that is out of
// sight is brought to the remembered height beforehand, much as changeItem() does for a tap.
void V3PlayerViewController::scrollViewWillBeginDragging(platform::ScrollView *)
{
    if (m_bar)
        platform::Keyboard::resignFirstResponder(m_bar->speakInput);
    if (!m_barShown) {
        m_tabV->setContentOffset(QPointF(0, m_scrollHeight));
    } else {
        // The introduction is held to at most 300 units, since the question list can be scrolled
        // much further than that page has content: a remembered 2000 becomes 300.
        m_tabV2->setContentOffset(QPointF(0, qMin(m_scrollHeight, Screen::w(300))));
    }
}

// ---- Orientation ----

void V3PlayerViewController::viewWillLayoutSubviews()
{
    RootViewController::viewWillLayoutSubviews();
    // Placed before the player is tested, so the bars follow a changed view height even when there
    // is no player.
    placeBars();
    if (!m_player)
        return;
    const int width = view()->width();
    // Keeps the picture at 16:9 in whole pixels. Multiplying first matters, as 9 / 16 alone would
    // be 0 in integers; a width of 375 gives 3375 / 16 = 210.
    m_player->setFrame(QRect(0, 0, width, width * 9 / 16));
    if (platform::Device::current().orientation() != platform::Orientation::Portrait) {
        // Turned: the player leaves its area for the whole view; it stays there afterwards.
        if (m_player->parentWidget() != view()) {
            // Qt hides a widget when its parent changes, hence the show() that follows. The test
            // above keeps later layout passes from repeating the move. The player's area starts at
            // the view's origin, so the frame just set fits under either parent.
            m_player->setParent(view());
            m_player->show();
        }
        // The player must cover its new siblings, but the tip panel is raised after it, or it
        // would vanish behind the picture.
        m_player->raise();
        if (m_xuanView)
            m_xuanView->raise();
    }
}

// While isGag is set the screen does not turn by itself; the mask below still names all
// orientations, so the lock rests on this answer.
bool V3PlayerViewController::shouldAutorotate() const
{
    return !PublicData::share().isGag;
}

int V3PlayerViewController::supportedInterfaceOrientations() const
{
    // Answering also sets the bars for the way the phone is held.
    auto *self = const_cast<V3PlayerViewController *>(this);
    // The cast is needed because the override is const while the calls that set the bars are not.
    const bool portrait
        = platform::Device::current().orientation() == platform::Orientation::Portrait;
    platform::NavigationController *nav = self->navigationController();
    if (portrait && !PublicData::share().isGag) {
        if (nav)
            nav->setNavigationBarHidden(false);
        // Upright, the tab bar returns only on the introduction page; on the questions page its
        // place belongs to the input bar.
        self->setTabBarHidden(m_barShown);
    } else {
        if (nav)
            nav->setNavigationBarHidden(true);
        self->setTabBarHidden(true);
    }
    return platform::OrientationMask::All;
}

platform::Orientation V3PlayerViewController::preferredInterfaceOrientationForPresentation() const
{
    return platform::Orientation::Portrait;
}

void V3PlayerViewController::interfaceOrientation(int orientation)
{
    platform::Device::current().setOrientation(platform::Orientation(orientation));
}

// Works as a switch from the small controls: upright it hides both bars and turns to 3, otherwise
// it shows them and turns back to 1. The orientation is read once at the start, because the last
// call changes it.
void V3PlayerViewController::fullScreenDidSelected()
{
    if (!m_player || !m_player->smallControlView())
        return;
    const bool portrait
        = platform::Device::current().orientation() == platform::Orientation::Portrait;
    setTabBarHidden(portrait);
    if (navigationController())
        navigationController()->setNavigationBarHidden(portrait);
    interfaceOrientation(portrait ? 3 : 1);
}

// Answers only while the player has its full-screen controls, the counterpart of the test in
// fullScreenDidSelected().
void V3PlayerViewController::closeFullScreen()
{
    if (!m_player || !m_player->fullControlView())
        return;
    changeStatusOrientation(1);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false);
}

void V3PlayerViewController::addNotification()
{
    // The unique connection keeps repeated calls from stacking up, so one turn is handled once. It
    // works only with a member function as the slot; a lambda could not be recognised as a
    // duplicate.
    connect(&platform::Device::current(), &platform::Device::orientationChanged, this,
            &V3PlayerViewController::statusBarOrientationChange, Qt::UniqueConnection);
}

void V3PlayerViewController::statusBarOrientationChange(platform::Orientation orientation)
{
    qCInfo(lcLiveTab) << "==============================";
    // Code 1 is handled as upright and brings the navigation bar back; 3 and 4 are the two turned
    // positions and hide it. Any other code, such as 2, passes through without effect.
    const int o = int(orientation);
    if (o == 1) {
        changeStatusOrientation(1);
        if (navigationController())
            navigationController()->setNavigationBarHidden(false);
        interfaceOrientation(1);
    } else if (o == 3 || o == 4) {
        changeStatusOrientation(o);
        interfaceOrientation(o);
        if (navigationController())
            navigationController()->setNavigationBarHidden(true);
    }
}

void V3PlayerViewController::changeStatusOrientation(int) { }

qreal V3PlayerViewController::heightForString(const QString &text, qreal fontSize, qreal width)
{
    return TextViewHeight::heightForString(text, fontSize, width);
}

void V3PlayerViewController::down()
{
    // Both reports only hand an empty step to the GUI thread.
    auto nothing = [](auto &&...) {
        // The block takes any arguments, so one object fits both the progress report with three
        // values and the state report with one.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    };
    HSDownloadManager::sharedInstance().download(m_downloadUrlx, nothing, nothing);
}

void V3PlayerViewController::goBack()
{
    // Without a navigation controller there is nothing to go back to, and the call does nothing.
    if (navigationController())
        navigationController()->popViewController(true);
}
