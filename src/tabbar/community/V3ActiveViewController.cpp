/*
 * Shows a paged table of activities, with m_list holding the request, the table and the pages read
 * so far. The constructor gives m_list its source, viewDidLoad makes the table and attaches it,
 * and viewWillAppear then asks for data, in that order. The two callbacks given to attach lead
 * back to m_list, for the first page or the next. Row counts, cells and taps are all answered from
 * m_list.pager, so they agree on what a row index means.
 */
#include "V3ActiveViewController.h"

#include "common/QDVText.h"
#include "network/QDVNetworkManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/content/V3ActivityTableViewCell.h"
#include "tabbar/content/V3MainActivityViewController.h"
#include "usercentre/CentreNavBar.h"

using platform::Screen;

namespace {
const QString kActivityCell = QStringLiteral("activityCell");
} // namespace

V3ActiveViewController::V3ActiveViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    m_list.setSource(this, &QDVNetworkManager::V3ActiveX, QStringLiteral("id"));
}

V3ActiveViewController::~V3ActiveViewController() = default;

void V3ActiveViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3ActiveView");
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    setNav();
    setviews();
}

void V3ActiveViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    getData();
}

void V3ActiveViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的活动"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V3ActiveViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V3ActiveViewController::setviews()
{
    auto *table = PagedTable::makeTable(view(), this);
    table->setObjectName("tabV");
    table->setShowsVerticalScrollIndicator(true);
    m_list.attach(
        table, [this] { goFlash(); }, [this] { footer(); });
    layoutTable();
}

void V3ActiveViewController::layoutTable()
{
    // Until attach has given m_list its table, tabV() is null and there is nothing to place.
    if (!tabV())
        return;
    // All three corrections are negative, so the table ends above the view's lower edge: by 13
    // units, 10 or 15, depending on the device class.
    const qreal c = Screen::byDeviceClass(-13, -10, -15);
    tabV()->setGeometry(0, 0, qRound(Screen::w(320)), view()->height() + qRound(Screen::w(c)));
}

void V3ActiveViewController::getData()
{
    // Every appearance asks the current page again; it takes the place of its own rows.
    m_list.loadCurrent();
}

void V3ActiveViewController::goFlash()
{
    m_list.loadFirst();
}

void V3ActiveViewController::footer()
{
    m_list.loadNext();
}

int V3ActiveViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return m_list.pager.count();
}

platform::TableViewCell *
V3ActiveViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &path)
{
    auto *cell
        = qobject_cast<V3ActivityTableViewCell *>(tableView->dequeueReusableCell(kActivityCell));
    // A cell is made only when the table has none to reuse; it must carry the identifier asked for
    // above, or it could not be found again.
    if (!cell) {
        cell = new V3ActivityTableViewCell(platform::TableViewCell::Style::Default, kActivityCell);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // The pager may have no row for this index; a cell is still returned, just without new
    // contents.
    if (const PagedList::Row row = m_list.pager.row(path.row))
        cell->setDic(*row);
    return cell;
}

qreal V3ActiveViewController::heightForRowAtIndexPath(platform::TableView *,
                                                      const platform::IndexPath &)
{
    return Screen::w(192);
}

void V3ActiveViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                     const platform::IndexPath &path)
{
    // A tap on an index without a row opens nothing.
    const PagedList::Row row = m_list.pager.row(path.row);
    if (!row)
        return;
    auto *activity = new V3MainActivityViewController;
    // The id is set before the push, so the page has it by the time it is shown.
    activity->setActivity_id(QDV::textValue(row->value(QStringLiteral("id"))));
    navigationController()->pushViewController(activity, true);
}
