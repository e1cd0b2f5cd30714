#include "V3PlayerViewController.h"

#include "V3DetailVideoViewController.h"
#include "V3playerTableViewCell.h"
#include "app/state/PublicData.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "common/ui/ImageLoader.h"
#include "common/ui/MJDIYBackFooter.h"
#include "common/ui/PagedRows.h"
#include "common/ui/QuestionCommentBar.h"
#include "common/ui/TextViewHeight.h"
#include "core/HSDownloadManager.h"
#include "feed/player/JRPlayerView.h"
#include "network/QDVNetworkManager.h"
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
#include "tabbar/community/V3JBTableViewCell.h"
#include "tabbar/community/V3WDTableViewCell.h"

#include <QCoreApplication>
#include <QLoggingCategory>

using platform::Screen;

Q_LOGGING_CATEGORY(lcLiveTab, "velmora.live")

namespace {

const QString kLivePlayCell = QStringLiteral("playCell");
const QString kLiveCourseCell = QStringLiteral("courseCell");
const QString kLiveJbCell = QStringLiteral("jbCell");
constexpr int kLiveIntroTab = 100;
constexpr int kLiveQuestionsTab = 200;
constexpr int kLiveFirstTile = 300;

platform::Label *liveLabel(const QRect &frame, QWidget *parent, const QString &text, qreal fontSize,
                           const QColor &colour)
{
    auto *l = new platform::Label(frame, parent);
    l->setText(text);
    l->setFontSize(fontSize);
    l->setTextColor(colour);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

platform::Label *liveRule(const QRect &frame, QWidget *parent, const QColor &colour)
{
    auto *l = new platform::Label(frame, parent);
    l->setBackgroundColor(colour);
    return l;
}

// A wool label of a header: filled with the show's `wool_info`.
platform::Label *liveWoolLabel(QWidget *parent, const char *name)
{
    auto *l = liveLabel(Screen::rect(85, 65, 150, 20), parent, QString(), 10,
                        Extension::hex("#999999"));
    l->setObjectName(QLatin1String(name));
    l->setBackgroundColor(Extension::hex("#eeeeee"));
    l->setCornerRadius(4);
    return l;
}

platform::Button *liveTipButton(QWidget *parent)
{
    auto *b = new platform::Button(parent);
    b->setObjectName("shangBtn");
    b->setGeometry(Screen::rect(140, 15, 40, 40));
    b->setBackgroundImage(platform::imageNamed("V3shang"));
    b->setBackgroundImage(platform::imageNamed("V3shangDown"), platform::Button::Highlighted);
    return b;
}

// A view under a tile's parts that takes no touches, so the tile gets them.
template<class T> T *livePassive(T *view)
{
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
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

void V3PlayerViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    if (m_bar)
        m_bar->startObservingKeyboard();
    // A show that could not be loaded is asked for again each time the tab comes back.
    if (m_demand_id.isNull() && !m_liveLoading)
        getLive();
}

void V3PlayerViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    if (m_bar)
        m_bar->stopObservingKeyboard();
    stopRecordingUnsent();
}

void V3PlayerViewController::setNav()
{
    auto *title = liveLabel(Screen::rect(0, 0, 80, 40), nullptr, QStringLiteral("直播"), 20,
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
    connect(m_playBtn, &platform::Button::clicked, this, [this] { playVideo(m_playBtn); });
    interfaceOrientation(int(platform::Orientation::Portrait));

    m_footView = new platform::ScrollView(view());
    m_footView->setObjectName("footView");
    m_footView->setBackgroundColor(Qt::transparent);
    m_footView->setPagingEnabled(true);
    m_footView->setShowsHorizontalScrollIndicator(false);
    m_footView->setShowsVerticalScrollIndicator(false);
    m_footView->setDelegate(this);

    createHeadTable();

    m_tabV2 = makeTable(m_footView->contentView());
    m_tabV2->setObjectName("tabV2");
    m_tabV2->setTableHeaderView(m_foot);

    m_tabV = makeTable(m_footView->contentView());
    m_tabV->setObjectName("tabV");
    m_tabV->setTableHeaderView(m_foot2);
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
    // Every frame of the screen is set here, again on each resize and turn.
    if (!m_footView)
        return;
    const int width = qRound(Screen::w(320));
    m_playerArea->setGeometry(0, 0, width, qRound(Screen::w(142)));
    m_playBtn->setGeometry(Screen::rect(127, 71 - 33, 66, 66));

    const qreal top = Screen::w(142);
    // Both panes are measured from the screen's height, as the view had it when built: they
    // run under the bars that later take their share of the view.
    const qreal pages = Screen::height() - top - Screen::w(Screen::byDeviceClass(92, 90, 106));
    m_footView->setGeometry(QRectF(0, top, width, pages).toRect());
    m_footView->setContentSize(QSizeF(2 * width, 0));
    m_tabV2->setGeometry(0, 0, width, m_footView->height());
    m_tabV->setGeometry(width, 0, width, m_footView->height());

    const qreal guests = Screen::height() - top - Screen::w(Screen::byDeviceClass(97, 88, 110));
    m_JBTable->setGeometry(QRectF(0, top, width, guests).toRect());
    // The bars stand at the view's bottom, the input bar lifted by the keyboard.
    if (m_bar)
        m_bar->placeBar();
}

QWidget *V3PlayerViewController::makeHead(bool questionsPage)
{
    const int width = qRound(Screen::w(320));
    auto *head = new QWidget;
    head->resize(width, qRound(Screen::w(questionsPage ? 145 : 120)));
    liveTipButton(head);
    platform::Label *wool = liveWoolLabel(head, questionsPage ? "V2shangLab" : "VshangLab");
    (questionsPage ? m_V2shangLab : m_VshangLab) = wool;

    auto *intro = liveLabel(Screen::rect(0, 100, 160, 15), head, QStringLiteral("简介"), 14,
                            Extension::hex(questionsPage ? "#333333" : "#f25771"));
    intro->setObjectName("introTab");
    platform::ViewHelpers::setTag(intro, kLiveIntroTab);
    auto *asked = liveLabel(Screen::rect(160, 100, 160, 15), head, QStringLiteral("问答"), 14,
                            Extension::hex(questionsPage ? "#f25771" : "#333333"));
    asked->setObjectName("questionsTab");
    platform::ViewHelpers::setTag(asked, kLiveQuestionsTab);
    // Only the other page's tab answers a tap.
    QWidget *other = questionsPage ? intro : asked;
    new platform::TapGestureRecognizer(other, [this, other] { changeItem(other); });

    liveRule(QRect(0, qRound(Screen::w(118)), width, 1), head, Extension::hex("#eaeaea"))
        ->setObjectName("divider");
    platform::Label *line
        = liveRule(Screen::rect(questionsPage ? 205 : 45, 116, 71, 2), head, Qt::red);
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
    liveRule(QRect(0, qRound(Screen::w(90)), width, qRound(Screen::w(60))), m_jbHead,
             QColor::fromRgbF(0.95f, 0.95f, 0.95f))
        ->setObjectName("band");
    auto *close = new platform::Button(m_jbHead);
    close->setObjectName("shouBtn");
    close->setGeometry(Screen::rect(151, 100, 18, 18));
    close->setBackgroundImage(platform::imageNamed("V3shou"));
    connect(close, &platform::Button::clicked, this, [this] { shouJia(); });
    auto *caption
        = liveLabel(QRect(0, qRound(Screen::w(130)), width, qRound(Screen::w(10))), m_jbHead,
                    QStringLiteral("嘉宾答疑回顾"), 14, Extension::hex("#666666"));
    caption->setObjectName("shouLab");
    new platform::TapGestureRecognizer(caption, [this] { shouJia(); });
    liveRule(QRect(0, qRound(Screen::w(149)), width, 1), m_jbHead, Extension::hex("#eaeaea"));
    m_JBTable->setTableHeaderView(m_jbHead);
}

// ---- Live details ----

void V3PlayerViewController::getLive()
{
    QString user = CurrentUser::userId();
    if (user == QLatin1String("0"))
        user = QString();
    // No programme is named: the server answers with the current show.
    const QString query = QStringLiteral("user_id=%1&demand_id=%2").arg(user, QString());
    m_liveLoading = true;
    QPointer<V3PlayerViewController> guard(this);
    QDVNetworkManager::share()->V3LiveDetail(
        query,
        [guard](const QVariant &result, bool success) {
            if (!guard)
                return;
            guard->m_liveLoading = false;
            // A reply that is not a dictionary is no show; the tab asks again later.
            if (success && result.typeId() == QMetaType::QVariantMap)
                guard->liveArrived(result.toMap());
        },
        this);
}

void V3PlayerViewController::liveArrived(const QVariantMap &details)
{
    const QString host = QDV::textValue(details.value(QStringLiteral("user_id")));
    m_return_user_id = host;
    m_return_id = QStringLiteral("0");
    m_anchorid = host;
    m_jianDic = details;
    const QString wool = QDV::textValue(details.value(QStringLiteral("wool_info")));
    m_VshangLab->setText(wool);
    m_V1shangLab->setText(wool);
    m_V2shangLab->setText(wool);
    // Even a reply without an id names the show from now on ("" is a value, null is not).
    m_demand_id = QDV::textValue(details.value(QStringLiteral("id")));
    if (m_demand_id.isNull())
        m_demand_id = QStringLiteral("");
    createPlay(details);
    getQuestionList();
    getJiabin();
    getjiaList();
}

void V3PlayerViewController::createPlay(const QVariantMap &details)
{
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
    m_barShown = shown;
    // Only the input bar follows the page; the hold-to-talk bar stays as the switch left it.
    if (m_bar)
        m_bar->barView->setHidden(!shown);
}

void V3PlayerViewController::changeItem(QWidget *tabLabel)
{
    if (!m_barShown)
        m_tabV->setContentOffset(QPointF(0, m_scrollHeight));
    else
        m_tabV2->setContentOffset(QPointF(0, m_scrollHeight));
    const qreal x = platform::ViewHelpers::tag(tabLabel) == kLiveIntroTab ? 0 : m_footView->width();
    m_footView->setContentOffset(QPointF(x, 0), true);
}

void V3PlayerViewController::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    const QPointF offset = scrollView->contentOffset();
    if (offset.y() != 0)
        m_scrollHeight = offset.y();
    if (offset.x() > 0) {
        const bool intro = offset.x() < m_footView->width();
        setTabBarHidden(!intro);
        setBarShown(!intro);
    }
}

void V3PlayerViewController::scrollViewWillBeginDragging(platform::ScrollView *)
{
    if (m_bar)
        platform::Keyboard::resignFirstResponder(m_bar->speakInput);
    if (!m_barShown) {
        m_tabV->setContentOffset(QPointF(0, m_scrollHeight));
    } else {
        m_tabV2->setContentOffset(QPointF(0, qMin(m_scrollHeight, Screen::w(300))));
    }
}

// ---- Questions ----

void V3PlayerViewController::getQuestionList()
{
    loadList(List::Questions, m_questions.current());
}

void V3PlayerViewController::footer()
{
    if (const std::optional<PagedList::Ticket> next = nextPageOrStop(m_questions, m_questionFooter))
        loadList(List::Questions, *next);
}

void V3PlayerViewController::getjiaList()
{
    loadList(List::GuestReplies, m_guestReplies.current());
}

void V3PlayerViewController::footer1()
{
    if (const std::optional<PagedList::Ticket> next = nextPageOrStop(m_guestReplies, m_guestFooter))
        loadList(List::GuestReplies, *next);
}

void V3PlayerViewController::loadList(List list, const PagedList::Ticket &ticket)
{
    QPointer<V3PlayerViewController> guard(this);
    auto done = [guard, list, ticket](const QVariant &result, bool success) {
        if (guard)
            guard->finishList(list, ticket, result, success);
    };
    if (list == List::Questions) {
        const QString query = QStringLiteral("user_id=%1&demand_id=%2&page=%3")
                                  .arg(CurrentUser::userId(), m_demand_id)
                                  .arg(ticket.page);
        QDVNetworkManager::share()->V3getQuestionList(query, done, this);
    } else {
        const QString query
            = QStringLiteral("page=%1&demand_id=%2").arg(ticket.page).arg(m_demand_id);
        QDVNetworkManager::share()->V3JBList(query, done, this);
    }
}

void V3PlayerViewController::finishList(List list, const PagedList::Ticket &ticket,
                                        const QVariant &result, bool success)
{
    const bool questions = list == List::Questions;
    PagedList &pager = questions ? m_questions : m_guestReplies;
    platform::TableView *table = questions ? m_tabV : m_JBTable;
    (questions ? m_questionFooter : m_guestFooter)->endRefreshing();
    // A success whose list is not a list (the empty text, a null) is an empty page.
    const QVariant payload
        = success && result.typeId() != QMetaType::QVariantList ? QVariantList() : result;
    const int from = pager.count();
    switch (pager.apply(ticket, success, payload)) {
    case PagedList::Outcome::Replaced:
    case PagedList::Outcome::ShowedStored:
        m_heights[int(list)].clear();
        table->reloadData();
        break;
    case PagedList::Outcome::Appended: {
        QList<platform::IndexPath> paths;
        for (int row = qMax(from, pager.appendedFrom()); row < pager.count(); ++row)
            paths.append({0, row});
        if (!paths.isEmpty())
            table->insertRowsAtIndexPaths(paths, platform::TableView::RowAnimation::Fade);
        break;
    }
    case PagedList::Outcome::Stopped:
        // The question table shows its rows anew after a failure; the guest replies do not.
        if (questions)
            table->reloadData();
        break;
    case PagedList::Outcome::Dropped:
        break;
    }
}

// ---- Past episodes ----

void V3PlayerViewController::getJiabin()
{
    const QString query = QStringLiteral("user_id=%1&page=%2&demand_id=%3")
                              .arg(CurrentUser::userId())
                              .arg(1)
                              .arg(m_demand_id);
    QPointer<V3PlayerViewController> guard(this);
    QDVNetworkManager::share()->V3Jiaming(
        query,
        [guard](const QVariant &result, bool success) {
            if (!guard || !success)
                return;
            qCInfo(lcLiveTab) << "--------------------";
            for (const QVariant &item : result.toList()) {
                if (item.typeId() == QMetaType::QVariantMap)
                    guard->m_pastArray.append(item);
            }
            guard->createFootView();
        },
        this);
}

void V3PlayerViewController::createFootView()
{
    const int n = int(m_pastArray.size());
    const int rows = (n + 1) / 2;
    auto *strip = new QWidget;
    strip->setObjectName("pastPlayView");
    liveLabel(Screen::rect(0, 0, 320, 10), strip, QStringLiteral("往期回顾"), 14,
              Extension::hex("#333333"))
        ->setObjectName("pastTitle");
    liveRule(Screen::rect(15, 5, 110, 1), strip, Extension::hex("#eaeaea"));
    liveRule(Screen::rect(195, 5, 110, 1), strip, Extension::hex("#eaeaea"));

    for (int i = 0; i < n; ++i) {
        const QVariantMap episode = m_pastArray.at(i).toMap();
        auto *tile = new platform::Button(strip);
        tile->setObjectName(QStringLiteral("pastTile%1").arg(i));
        tile->setGeometry(Screen::rect((i % 2) * 160, 25 + (i / 2) * 105, 160, 105));
        platform::ViewHelpers::setTag(tile, kLiveFirstTile + i);
        ImageLoader::setButtonBackgroundImage(tile, QDV::textValue(episode.value("image")));
        connect(tile, &platform::Button::clicked, this, [this, tile] { goView(tile); });

        auto *cover = livePassive(new platform::View(tile));
        cover->setGeometry(0, 0, tile->width(), tile->height());
        cover->setBackgroundColor(Qt::black);
        platform::ViewHelpers::setAlpha(cover, 0.5);
        auto *badge = livePassive(new platform::View(tile));
        badge->setGeometry(Screen::rect(-8, 0, 45, 18));
        badge->setBackgroundColor(Qt::black);
        badge->setCornerRadius(Screen::w(9));
        platform::ViewHelpers::setAlpha(badge, 0.5);
        // Numbered from 0, as the design counts them.
        livePassive(liveLabel(Screen::rect(0, 4, 37, 10), tile, QStringLiteral("第%1期").arg(i), 10,
                              Qt::white))
            ->setObjectName("issue");
        auto *play = livePassive(new platform::ImageView(tile));
        play->setGeometry(Screen::rect(66, 37, 28, 28));
        play->setImage(platform::imageNamed("V3playe"));
        auto *head = livePassive(new platform::ImageView(tile));
        head->setObjectName("head");
        head->setGeometry(Screen::rect(124, 4, 26, 26));
        head->setCornerRadius(Screen::w(13));
        head->setClipsToBounds(true);
        head->setBorder(1, Qt::white);
        ImageLoader::setImage(head, QDV::textValue(episode.value("headportrait")));
        auto *band = livePassive(new platform::View(tile));
        band->setGeometry(Screen::rect(0, 84, 160, 21));
        band->setBackgroundColor(Qt::black);
        platform::ViewHelpers::setAlpha(band, 0.5);
        livePassive(liveLabel(Screen::rect(0, 85, 160, 20), tile,
                              QDV::textValue(episode.value(QStringLiteral("title"))), 12,
                              Qt::white))
            ->setObjectName("title");
    }
    strip->setGeometry(0, 0, qRound(Screen::w(320)), qRound(Screen::w(105 * rows + 30)));
    // The table keeps an earlier strip hidden; the old one goes with its replacement.
    if (m_pastPlayView)
        m_pastPlayView->deleteLater();
    m_pastPlayView = strip;
    m_tabV2->setTableFooterView(strip);
    m_tabV2->reloadData();
}

void V3PlayerViewController::goView(platform::Button *tile)
{
    const int index = platform::ViewHelpers::tag(tile) - kLiveFirstTile;
    if (index < 0 || index >= m_pastArray.size() || !navigationController())
        return;
    auto *detail = new V3DetailVideoViewController;
    detail->setDemand_id(QDV::textValue(m_pastArray.at(index).toMap().value("id")));
    navigationController()->pushViewController(detail, true);
}

// ---- Guest replies ----

void V3PlayerViewController::jiajiang()
{
    // Shown where it was built: the input bars, the recording overlay and the tip panel stay
    // above it.
    m_JBTable->setHidden(false);
    setBarShown(false);
    setTabBarHidden(false);
}

void V3PlayerViewController::shouJia()
{
    m_JBTable->setHidden(true);
    setBarShown(true);
    setTabBarHidden(true);
}

// ---- The three tables ----

int V3PlayerViewController::numberOfSectionsInTableView(platform::TableView *)
{
    return 1;
}

int V3PlayerViewController::numberOfRowsInSection(platform::TableView *tableView, int)
{
    if (tableView == m_tabV2)
        return 1;
    if (tableView == m_JBTable)
        return m_guestReplies.count();
    return m_questions.count();
}

platform::TableViewCell *
V3PlayerViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &path)
{
    using Cell = platform::TableViewCell;
    if (tableView == m_tabV2) {
        auto *cell
            = qobject_cast<V3playerTableViewCell *>(tableView->dequeueReusableCell(kLivePlayCell));
        if (!cell) {
            cell = new V3playerTableViewCell(Cell::Style::Default, kLivePlayCell);
            cell->setSelectionStyle(Cell::SelectionStyle::None);
        }
        if (V3playerTableViewCell::fills(m_jianDic))
            cell->setDic(m_jianDic);
        return cell;
    }
    if (tableView == m_JBTable) {
        auto *cell = qobject_cast<V3JBTableViewCell *>(tableView->dequeueReusableCell(kLiveJbCell));
        if (!cell) {
            cell = new V3JBTableViewCell(Cell::Style::Default, kLiveJbCell);
            cell->setSelectionStyle(Cell::SelectionStyle::None);
        }
        if (const PagedList::Row row = m_guestReplies.row(path.row))
            cell->setDic(*row);
        return cell;
    }
    auto *cell = qobject_cast<V3WDTableViewCell *>(tableView->dequeueReusableCell(kLiveCourseCell));
    if (!cell) {
        cell = new V3WDTableViewCell(Cell::Style::Default, kLiveCourseCell);
        cell->setSelectionStyle(Cell::SelectionStyle::None);
    }
    if (const PagedList::Row row = m_questions.row(path.row))
        cell->setDic(*row);
    return cell;
}

qreal V3PlayerViewController::rowHeight(List list, int index)
{
    // Each row object is measured once by its class's static routine; no cell is made.
    const PagedList &pager = list == List::Questions ? m_questions : m_guestReplies;
    const PagedList::Row row = pager.row(index);
    if (!row)
        return -1;
    QHash<const QVariantMap *, qreal> &cache = m_heights[int(list)];
    const auto it = cache.constFind(row.get());
    if (it != cache.constEnd())
        return it.value();
    const std::optional<qreal> height = list == List::Questions
        ? V3WDTableViewCell::heightForDic(*row)
        : V3JBTableViewCell::heightForDic(*row);
    cache.insert(row.get(), height.value_or(-1));
    return height.value_or(-1);
}

qreal V3PlayerViewController::heightForRowAtIndexPath(platform::TableView *tableView,
                                                      const platform::IndexPath &path)
{
    if (tableView == m_tabV2)
        return V3playerTableViewCell::heightForDic(m_jianDic);
    return rowHeight(tableView == m_JBTable ? List::GuestReplies : List::Questions, path.row);
}

// ---- Orientation ----

void V3PlayerViewController::viewWillLayoutSubviews()
{
    RootViewController::viewWillLayoutSubviews();
    layoutViews();
    if (!m_player)
        return;
    const int width = view()->width();
    m_player->setFrame(QRect(0, 0, width, width * 9 / 16));
    if (platform::Device::current().orientation() != platform::Orientation::Portrait) {
        // Turned: the player leaves its area for the whole view; it stays there afterwards.
        if (m_player->parentWidget() != view()) {
            m_player->setParent(view());
            m_player->show();
        }
        m_player->raise();
        if (m_xuanView)
            m_xuanView->raise();
    }
}

bool V3PlayerViewController::shouldAutorotate() const
{
    return !PublicData::share().isGag;
}

int V3PlayerViewController::supportedInterfaceOrientations() const
{
    // Answering also sets the bars for the way the phone is held.
    auto *self = const_cast<V3PlayerViewController *>(this);
    const bool portrait
        = platform::Device::current().orientation() == platform::Orientation::Portrait;
    platform::NavigationController *nav = self->navigationController();
    if (portrait && !PublicData::share().isGag) {
        if (nav)
            nav->setNavigationBarHidden(false);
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
    connect(&platform::Device::current(), &platform::Device::orientationChanged, this,
            &V3PlayerViewController::statusBarOrientationChange, Qt::UniqueConnection);
}

void V3PlayerViewController::statusBarOrientationChange(platform::Orientation orientation)
{
    qCInfo(lcLiveTab) << "==============================";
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
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    };
    HSDownloadManager::sharedInstance().download(m_downloadUrlx, nothing, nothing);
}

void V3PlayerViewController::goBack()
{
    if (navigationController())
        navigationController()->popViewController(true);
}
