/*
 * Shows a paged list whose state lives in m_pager. Each appearance, header refresh and footer
 * refresh takes a ticket from the pager and passes it to load, which sends the request and gives
 * the reply, with that same ticket, to finishPage. The table then reads its row count and records
 * from the pager. setviews must have run before the first getData, because the reply is handled
 * with the table and both refresh controls.
 */
#include "V3VideoViewController.h"

#include "V3VideoDTableViewCell.h"
#include "app/state/DefaultsKeys.h"
#include "common/CurrentUser.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/screenkit/PagedRows.h"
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
#include "usercentre/CentreNavBar.h"

using platform::Screen;

namespace {
const QString kVideoCellIdentifier = QStringLiteral("VideoCell");
} // namespace

V3VideoViewController::V3VideoViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
}

V3VideoViewController::~V3VideoViewController() = default;

void V3VideoViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3VideoView");
    setNav();
    setviews();
}

void V3VideoViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    getData();
}

void V3VideoViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的预约"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V3VideoViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V3VideoViewController::setviews()
{
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    m_mesTab = new platform::TableView(QRect(), platform::TableView::Style::Plain, view());
    m_mesTab->setObjectName("mesTab");
    m_mesTab->setBackgroundColor(Qt::transparent);
    m_mesTab->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_mesTab->setShowsVerticalScrollIndicator(true);
    m_mesTab->setDelegate(this);
    m_mesTab->setDataSource(this);
    layoutTable();
    m_header = new MJDIYHeader([this] { goFlash(); });
    m_mesTab->setRefreshHeader(m_header);
    m_footer = new MJDIYBackFooter([this] { footer(); });
    m_mesTab->setRefreshFooter(m_footer);
}

void V3VideoViewController::layoutTable()
{
    if (!m_mesTab)
        return;
    // g is negative, so adding it makes the table shorter than the view, by 10, 13 or 15 design
    // units according to the device class.
    const qreal g = Screen::byDeviceClass(-13, -10, -15);
    m_mesTab->setGeometry(0, 0, Screen::portraitSize().width(),
                          view()->height() + qRound(Screen::w(g)));
}

void V3VideoViewController::getData()
{
    // An appearance starts again at page 1, so a list loaded before is never doubled.
    load(m_pager.reload());
}

void V3VideoViewController::goFlash()
{
    load(m_pager.reload());
}

void V3VideoViewController::footer()
{
    // An empty result sends no request. The ticket, when there is one, carries the page number
    // that load puts in the query.
    if (const std::optional<PagedList::Ticket> next = nextPageOrStop(m_pager, m_footer))
        load(*next);
}

// The ticket is captured by value, so the reply is matched with the page it was asked for even
// when the pager has moved on by then. For user 7 and page 2 the query is user_id=7&page=2.
void V3VideoViewController::load(const PagedList::Ticket &ticket)
{
    const QString user = CurrentUser::userId();
    QDVNetworkManager::share()->V3yuyue(
        QStringLiteral("user_id=%1&page=%2").arg(user).arg(ticket.page),
        [this, ticket](const QVariant &result, bool success) {
            finishPage(m_pager, ticket, result, success, m_mesTab, m_header, m_footer);
        },
        this);
}

int V3VideoViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return m_pager.count();
}

platform::TableViewCell *
V3VideoViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                             const platform::IndexPath &path)
{
    auto *cell = qobject_cast<V3VideoDTableViewCell *>(
        tableView->dequeueReusableCell(kVideoCellIdentifier));
    // The cast gives null both when there is no cell to reuse and when it is of another type, so
    // either way a new one is made.
    if (!cell) {
        cell = new V3VideoDTableViewCell(platform::TableViewCell::Style::Default,
                                         kVideoCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // The check keeps setDic from reading a record that the pager does not have for this row.
    if (const PagedList::Row row = m_pager.row(path.row))
        cell->setDic(*row);
    return cell;
}

qreal V3VideoViewController::heightForRowAtIndexPath(platform::TableView *,
                                                     const platform::IndexPath &)
{
    return Screen::w(192);
}
