/*
 * Shows a paged list of collected videos and lets the user delete several at once. Each
 * appearance, pull or footer call goes through m_list, which the table reads back row by row. A
 * tap opens the video in normal mode; in edit mode it adds the whole record to m_deleteArray or
 * takes it out. Leaving edit mode sends the marked ids in one request, and its success removes
 * those rows locally. Cells hold no lasting selection: m_deleteArray is what their marks are
 * redrawn from.
 */
#include "V3CollectionViewController.h"

#include "EditModeButton.h"
#include "V3CollectTableViewCell.h"
#include "common/CurrentUser.h"
#include "common/QDVText.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/live/V3DetailVideoViewController.h"
#include "usercentre/CentreNavBar.h"

#include <QPointer>

using platform::Screen;

namespace {
const QString kCollectCell = QStringLiteral("collectCell");
} // namespace

V3CollectionViewController::V3CollectionViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    // The source is set in the constructor so that it is in place before viewWillAppear() asks for
    // a page.
    m_list.setSource(this, &QDVNetworkManager::V3getCollect, QStringLiteral("style_id"));
}

V3CollectionViewController::~V3CollectionViewController() = default;

void V3CollectionViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3CollectionView");
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    setNav();
    setviews();
}

void V3CollectionViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    getList();
}

void V3CollectionViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的收藏"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });

    m_edit = EditModeButton::make();
    m_edit->setObjectName("editBtn");
    connect(m_edit, &platform::Button::clicked, this, [this] { goDelete(m_edit); });
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(m_edit));
}

void V3CollectionViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V3CollectionViewController::setviews()
{
    auto *table = PagedTable::makeTable(view(), this);
    table->setObjectName("tabV");
    table->setShowsVerticalScrollIndicator(true);
    m_list.attach(
        table, [this] { goFlash(); }, [this] { footer(); });
    layoutTable();
}

void V3CollectionViewController::layoutTable()
{
    if (!tabV())
        return;
    const qreal d = Screen::byDeviceClass(13, 10, 15);
    // The table stops short of the view's bottom by 13, 10 or 15 design units, picked by device
    // class and scaled by Screen::w().
    tabV()->setGeometry(0, 0, Screen::portraitSize().width(),
                        view()->height() - qRound(Screen::w(d)));
}

void V3CollectionViewController::getList()
{
    // Every appearance asks the current page again; it takes the place of its own rows.
    m_list.loadCurrent();
}

void V3CollectionViewController::goFlash()
{
    m_list.loadFirst();
}

void V3CollectionViewController::footer()
{
    m_list.loadNext();
}

int V3CollectionViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return m_list.pager.count();
}

platform::TableViewCell *
V3CollectionViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                                  const platform::IndexPath &path)
{
    auto *cell
        = qobject_cast<V3CollectTableViewCell *>(tableView->dequeueReusableCell(kCollectCell));
    if (!cell) {
        cell = new V3CollectTableViewCell(platform::TableViewCell::Style::Default, kCollectCell);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // A dequeued cell may still show the mark of its former row. deleteItem() inverts rather than
    // sets, so it gives the right result below only from this unmarked state.
    cell->clean();
    if (const PagedList::Row row = m_list.pager.row(path.row)) {
        cell->setDic(*row);
        // Marked rows show their mark again after scrolling or a reload.
        for (const QVariantMap &marked : std::as_const(m_deleteArray)) {
            // Whole records are compared, not just ids. didSelectRowAtIndexPath() keeps a record
            // in the array at most once; a second copy would flip the mark off again.
            if (marked == *row)
                cell->deleteItem();
        }
    }
    return cell;
}

qreal V3CollectionViewController::heightForRowAtIndexPath(platform::TableView *,
                                                          const platform::IndexPath &)
{
    // Matches the 192-unit height of the cell's cover; change both together or the cover no longer
    // fits the row.
    return Screen::w(192);
}

void V3CollectionViewController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                         const platform::IndexPath &path)
{
    const PagedList::Row row = m_list.pager.row(path.row);
    if (!row)
        return;
    if (!m_isDelet) {
        auto *detail = new V3DetailVideoViewController;
        detail->setDemand_id(QDV::textValue(row->value(QStringLiteral("style_id"))));
        navigationController()->pushViewController(detail, true);
        return;
    }
    // The cell is only the visible half of the mark. If the table returns none for this path, the
    // array below is still updated and cellForRowAtIndexPath() draws the mark when the row is next
    // built.
    if (auto *cell = qobject_cast<V3CollectTableViewCell *>(tableView->cellForRowAtIndexPath(path)))
        cell->deleteItem();
    if (m_deleteArray.contains(*row))
        m_deleteArray.removeAll(*row);
    else
        m_deleteArray.append(*row);
}

void V3CollectionViewController::goDelete(platform::Button *button)
{
    m_isDelet = EditModeButton::toggle(button);
    // toggle() returns the new state, so entering edit mode sends nothing and leaving it submits
    // the marks.
    if (!m_isDelet)
        deleteArr();
}

void V3CollectionViewController::deleteArr()
{
    // Leaving edit mode with nothing marked makes no request and just redraws the table.
    if (m_deleteArray.isEmpty()) {
        m_deleteArray.clear();
        tabV()->reloadData();
        return;
    }
    QStringList ids;
    for (const QVariantMap &marked : std::as_const(m_deleteArray))
        ids << QDV::textValue(marked.value(QStringLiteral("style_id")));
    QPointer<V3CollectionViewController> guard(this);
    // The ids travel as one comma-separated field: marked records with style_id 12 and 15 give a
    // collection_id of "12,15".
    QDVNetworkManager::share()->V3postCollect(
        QDV::dataForm({{QStringLiteral("user_id"), CurrentUser::userId()},
                       {QStringLiteral("collection_id"), ids.join(QLatin1Char(','))}}),
        [guard, sent = m_deleteArray](const QVariant &, bool success) {
            // A failure keeps the marks, to be sent again when edit mode is next left.
            if (!guard || !guard->isInNavigationStack() || !success)
                return;
            Toast::showTitle(QStringLiteral("1"), QStringLiteral("删除成功"), guard->view(), 2);
            guard->m_deleteArray.clear();
            // What the server deleted leaves the list at once: rows never outlive the
            // message that says they are gone.
            guard->m_list.removeRows(sent);
            // Reloading after both the marks and the rows are gone rebuilds the cells from the
            // shortened list, with no cover left on a reused one.
            guard->tabV()->reloadData();
        },
        this);
}
