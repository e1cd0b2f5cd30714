/*
 * Shows the paged video feed and keeps the table, the refresh header and footer and the pager in
 * step. Each load starts from a ticket issued by the pager, and the server's answer is applied
 * only if that ticket is still current, so a slow answer cannot overwrite a newer reload. The
 * table reads its count and rows straight from the pager, which therefore has to change before the
 * table is reloaded. A tapped row is shared with the video page, whose likes, collections and
 * comment counts flow back into it.
 */
#include "V4IndexViewController.h"

#include "app/state/DefaultsKeys.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/FirstPageStore.h"
#include "common/V5TuisongModel.h"
#include "feed/V4IndexTableViewCell.h"
#include "feed/V4playerViewController.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/screenkit/PagedRows.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "usercentre/V5CenterViewController.h"
#include "usercentre/V5MessViewController.h"

using platform::Screen;

namespace {
const QString kCellIdentifier = QStringLiteral("indexCell");
const QColor kGrey = QColor::fromRgbF(0.95f, 0.95f, 0.95f);
} // namespace

V4IndexViewController::V4IndexViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    // The pager reaches the store only through these two functions. They are in place before
    // getData() asks for the first ticket.
    m_pager.saveFirstPage = [this](const QVariantList &list) {
        saveDB(list);
    };
    m_pager.loadFirstPage = [] {
        return FirstPageStore::indexModel(QStringLiteral("video")).load();
    };
}

V4IndexViewController::~V4IndexViewController() = default;

void V4IndexViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V4IndexView");
    // The bar and the views come before the data, because the answer to getData() uses the header,
    // the footer and the table.
    setNav();
    setviews();
    getData();
}

void V4IndexViewController::setNav()
{
    auto *title = new platform::Label(Screen::rect(0, 0, 80, 40), nullptr);
    title->setObjectName("titleLabel");
    title->setText("Velmora");
    title->setAlignment(Qt::AlignCenter);
    title->setTextColor(Qt::white);
    title->setFontSize(20);
    navigationItem()->setTitleView(title);
    navigationItem()->setHidesBackButton(true);

    auto *person = new platform::Button(Screen::rect(0, 0, 23, 20), nullptr);
    person->setObjectName("personBtn");
    person->setBackgroundImage(platform::imageNamed("V4person"));
    connect(person, &platform::Button::clicked, this, [this] { goPerson(); });
    navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(person));

    // The badge sticks out above the button's top edge; a widget cannot draw outside its
    // parent, so the bar item is a holder with room above the button for it.
    const QRect button = Screen::rect(0, 0, 23, 20);
    const QRect badge = Screen::rect(12, -8, 14, 14);
    // The badge's top is negative, so this is the room it needs above the button: with a scale of
    // 1, a top of -8 gives a rise of 8.
    const int rise = -badge.top();
    auto *holder = new QWidget;
    holder->setObjectName("mesHolder");
    // QRect::right() is the last column inside the rectangle, hence the + 1. With a scale of 1 the
    // badge ends at 12 + 14 = 26, wider than the button's 23, so the holder becomes 26 wide and 20
    // + 8 = 28 high.
    holder->resize(qMax(button.width(), badge.right() + 1), button.height() + rise);
    auto *mes = new platform::Button(QRect(0, rise, button.width(), button.height()), holder);
    mes->setObjectName("mesBtn");
    mes->setBackgroundImage(platform::imageNamed("V4guangbo"));
    connect(mes, &platform::Button::clicked, this, [this] { goMes(); });

    // Moved down by the same rise as the button, the badge starts at the holder's top edge and
    // keeps its place relative to the button.
    m_countLab = new platform::Label(badge.translated(0, rise), holder);
    m_countLab->setObjectName("countLab");
    m_countLab->setCornerRadius(Screen::w(7));
    m_countLab->setTextColor(Qt::white);
    m_countLab->setAlignment(Qt::AlignCenter);
    m_countLab->setFontSize(10);
    m_countLab->setBackgroundColor(QColor::fromRgbF(0.57f, 0.12f, 0.18f));
    // Stays hidden until refreshBadge() finds something unread.
    m_countLab->hide();
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(holder));
}

void V4IndexViewController::setviews()
{
    view()->setAutoFillBackground(true);
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, kGrey);
    view()->setPalette(palette);

    m_tabV = new platform::TableView(QRect(), platform::TableView::Style::Plain, view());
    m_tabV->setObjectName("tabV");
    m_tabV->setBackgroundColor(kGrey);
    m_tabV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tabV->setShowsVerticalScrollIndicator(true);
    m_tabV->setDataSource(this);
    m_tabV->setDelegate(this);
    // The view has the screen's height while it is built; the room left below the list
    // depends on the phone's screen.
    const qreal k = Screen::byDeviceClass(54, 50, 64);
    // Both scaled lengths are rounded before use, since widget geometry is in whole numbers.
    m_tabV->setGeometry(0, 0, qRound(Screen::w(320)), view()->height() - qRound(Screen::w(k)));

    m_header = new MJDIYHeader([this] { goFlash(); });
    m_tabV->setRefreshHeader(m_header);
    m_footer = new MJDIYBackFooter([this] { footer(); });
    m_tabV->setRefreshFooter(m_footer);
}

void V4IndexViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    platform::Services::analytics().beginLogPageView("PageIndex");
    navigationController()->setNavigationBarHidden(false, animated);
    // Counted at every appearance, so the number is fresh when the user returns from the inbox.
    refreshBadge();
}

void V4IndexViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    platform::Services::analytics().endLogPageView("PageIndex");
}

void V4IndexViewController::refreshBadge()
{
    // The label is null before setNav() has run, and setCountLab() can set it to null as well.
    if (!m_countLab)
        return;
    // The search is capped at kBadgeLimit, so with 250 unread messages the badge shows 100.
    const int unread = int(
        V5TuisongModel::searchWithWhere("isready=0", "localTime desc", 0, kBadgeLimit).size());
    m_countLab->setText(QString::number(unread));
    m_countLab->setHidden(unread <= 0);
}

void V4IndexViewController::getData()
{
    load(m_pager.reload());
}

void V4IndexViewController::goFlash()
{
    load(m_pager.reload());
}

void V4IndexViewController::footer()
{
    // Without a next ticket no request goes out.
    if (const std::optional<PagedList::Ticket> next = nextPageOrStop(m_pager, m_footer))
        load(*next);
}

void V4IndexViewController::load(const PagedList::Ticket &ticket)
{
    // The user id is read for each request, so a load after a change of account asks for the new
    // user.
    const QString user = CurrentUser::userId();
    const QString query = QStringLiteral("user_id=%1&page=%2").arg(user).arg(ticket.page);
    // The ticket is captured by value and travels with the request, which lets the answer be
    // matched to the load that asked for it.
    QDVNetworkManager::share()->V5Index(
        query,
        [this, ticket](const QVariant &result, bool success) {
            if (!m_pager.isCurrent(ticket)) {
                // A load older than the latest pull-down: its footer may still spin, the
                // header belongs to the newer load.
                m_footer->endRefreshing();
                return;
            }
            // Either control may have started this load, so both are ended; this happens on
            // failure too, or the spinner would keep turning.
            m_header->endRefreshing();
            m_footer->endRefreshing();
            // This has to come before reloadData(), which makes the table ask the pager for its
            // count and rows.
            const PagedList::Outcome outcome = m_pager.apply(ticket, success, result);
            if (outcome != PagedList::Outcome::Stopped)
                m_tabV->reloadData();
        },
        this);
}

void V4IndexViewController::saveDB(const QVariantList &list)
{
    FirstPageStore::indexModel().save(list);
}

void V4IndexViewController::goPerson()
{
    navigationController()->pushViewController(new V5CenterViewController, true);
}

void V4IndexViewController::goMes()
{
    platform::Services::analytics().event("Message");
    navigationController()->pushViewController(new V5MessViewController, true);
}

void V4IndexViewController::goBack()
{
    navigationController()->popViewController(true);
}

int V4IndexViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return m_pager.count();
}

platform::TableViewCell *
V4IndexViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                             const platform::IndexPath &path)
{
    // The cast passes a null through, so an empty reuse queue and a cell of another type both lead
    // to a new cell.
    auto *cell
        = qobject_cast<V4IndexTableViewCell *>(tableView->dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = new V4IndexTableViewCell(platform::TableViewCell::Style::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // The pager may have no row for this index, so the result is tested before it is dereferenced.
    if (const PagedList::Row row = m_pager.row(path.row))
        cell->setDic(*row);
    return cell;
}

qreal V4IndexViewController::heightForRowAtIndexPath(platform::TableView *,
                                                     const platform::IndexPath &)
{
    // The cell's parts add up to this: 60 for the head line, 225 for the cover and 10 for the
    // strip. A change in V4IndexTableViewCell::setViews() has to be matched here.
    return Screen::w(295);
}

void V4IndexViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                    const platform::IndexPath &path)
{
    const PagedList::Row row = m_pager.row(path.row);
    if (!row)
        return;
    platform::Services::analytics().event("VideoClick");
    auto *player = new V4playerViewController;
    // The dictionary is handed over before the push, because the page fills its labels from it as
    // soon as its view loads.
    player->setPlayDic(*row);
    // The page reports into the row it was opened with, even if the list has moved on.
    player->setBlock([row](const QVariantMap &result) { PagedList::applyResult(*row, result); });
    navigationController()->pushViewController(player, true);
}
