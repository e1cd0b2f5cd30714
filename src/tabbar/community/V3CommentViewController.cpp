/*
 * Runs two paged comment lists, received and sent, on one screen and answers the row callbacks of
 * both tables, telling them apart by comparing the table with mineTabV(). The constructor gives
 * each list its request, viewDidLoad() builds the bar, the strip and the tables, and
 * viewWillAppear() loads both lists. In edit mode, taps on sent rows collect whole row maps in
 * m_cellArray. Leaving edit mode sends their ids in one request, whose reply removes the rows on
 * success and clears the marks either way.
 */
#include "V3CommentViewController.h"

#include "EditModeButton.h"
#include "V3RecommentTableViewCell.h"
#include "V3RecommentTableViewCell2.h"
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
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/live/V3DetailVideoViewController.h"
#include "usercentre/CentreNavBar.h"

#include <QPointer>

using platform::Screen;

namespace {
// Each identifier stands for one cell class. The qobject_cast after a dequeue gives null for a
// cell of another class, and a new cell would then be built each time.
const QString kReceivedCell = QStringLiteral("recommentCell");
const QString kSentCell = QStringLiteral("resendCell");
} // namespace

V3CommentViewController::V3CommentViewController(QObject *parent)
    : RootViewController(parent)
{
    // Each list gets its request here, before viewDidLoad() attaches a table, so the first
    // getData() and getData1() already have one to call.
    m_mine.setSource(this, &QDVNetworkManager::V3recommonMine, QStringLiteral("id"));
    m_send.setSource(this, &QDVNetworkManager::V3sendcomment, QStringLiteral("id"));
}

V3CommentViewController::~V3CommentViewController() = default;

void V3CommentViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3CommentView");
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    // Comes before setviews() because the strip's onMark callback uses m_btnxx without a null
    // check, so the button has to exist before the strip can report a page.
    setNav();
    setviews();
}

void V3CommentViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    // Runs on each appearance, so coming back from a detail screen loads both lists again, not
    // just the page in view.
    getData();
    getData1();
}

void V3CommentViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的评论"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });

    m_btnxx = EditModeButton::make();
    m_btnxx->setObjectName("btnxx");
    connect(m_btnxx, &platform::Button::clicked, this, [this] { goDelete(m_btnxx); });
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(m_btnxx));
}

void V3CommentViewController::goBack()
{
    navigationController()->popViewController(true);
}

platform::TableView *V3CommentViewController::makeTable(PagedTable &list,
                                                        std::function<void()> pullDown,
                                                        std::function<void()> pullUp)
{
    auto *table = PagedTable::makeTable(m_strip.pages(), this);
    list.attach(table, std::move(pullDown), std::move(pullUp));
    return table;
}

void V3CommentViewController::setviews()
{
    // The strip comes first because makeTable() puts the tables into m_strip.pages(). setPages()
    // comes after both tables, since mineTabV() and sendTabV() return what attach() stored in the
    // lists.
    m_strip.make(
        view(),
        TwoPageStrip::Look::standard(QStringLiteral("我收到的"), QStringLiteral("我发出的")), this);
    // The edit button serves the sent page only.
    m_strip.onMark = [this](bool first) {
        m_btnxx->setHidden(first);
    };

    makeTable(
        m_mine, [this] { goFlash(); }, [this] { footer(); })
        ->setObjectName("mineTabV");
    makeTable(
        m_send, [this] { goFlash1(); }, [this] { footer1(); })
        ->setObjectName("sendTabV");
    m_strip.setPages(mineTabV(), sendTabV());
    layoutPages();
}

void V3CommentViewController::layoutPages()
{
    // The design value is negative, so the strip gets less than the view's full height. With a
    // view 568 high and a scaled, rounded value of -132, layout() receives 436.
    const qreal c = Screen::byDeviceClass(-132, -122, -148);
    m_strip.layout(view()->height() + qRound(Screen::w(c)));
}

void V3CommentViewController::getData()
{
    m_mine.loadCurrent();
}

void V3CommentViewController::goFlash()
{
    m_mine.loadFirst();
}

void V3CommentViewController::footer()
{
    m_mine.loadNext();
}

void V3CommentViewController::getData1()
{
    m_send.loadCurrent();
}

void V3CommentViewController::goFlash1()
{
    m_send.loadFirst();
}

void V3CommentViewController::footer1()
{
    m_send.loadNext();
}

int V3CommentViewController::numberOfRowsInSection(platform::TableView *tableView, int)
{
    // A table that is not the received one counts as the sent one, here and in the other row
    // callbacks.
    return tableView == mineTabV() ? m_mine.pager.count() : m_send.pager.count();
}

platform::TableViewCell *
V3CommentViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                               const platform::IndexPath &path)
{
    const bool received = tableView == mineTabV();
    // The row can be empty when the pager has nothing at this index. A cell is returned even so,
    // because the table expects one, and only the filling is skipped.
    const PagedList::Row row = (received ? m_mine : m_send).pager.row(path.row);
    if (received) {
        auto *cell = qobject_cast<V3RecommentTableViewCell *>(
            tableView->dequeueReusableCell(kReceivedCell));
        if (!cell) {
            cell = new V3RecommentTableViewCell(platform::TableViewCell::Style::Default,
                                                kReceivedCell);
            cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        }
        if (row)
            cell->setDic(*row);
        return cell;
    }
    auto *cell
        = qobject_cast<V3RecommentTableViewCell2 *>(tableView->dequeueReusableCell(kSentCell));
    if (!cell) {
        cell = new V3RecommentTableViewCell2(platform::TableViewCell::Style::Default, kSentCell);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // A reused cell may still show the delete mark of its previous comment. deleteItem() below
    // flips the mark instead of setting it, so it has to start hidden.
    cell->clean();
    if (row) {
        cell->setDic(*row);
        // The cell keeps no lasting mark of its own; m_cellArray decides.
        // didSelectRowAtIndexPath() never adds a map that is already there, so at most one entry
        // matches and the mark is flipped once.
        for (const QVariantMap &marked : std::as_const(m_cellArray)) {
            if (marked == *row)
                cell->deleteItem();
        }
    }
    return cell;
}

qreal V3CommentViewController::heightForRowAtIndexPath(platform::TableView *tableView,
                                                       const platform::IndexPath &path)
{
    // Both pages' rows give the same heights; no row is made to learn one.
    PagedTable &list = tableView == mineTabV() ? m_mine : m_send;
    return list.heightOfRow(path.row, &V3RecommentTableViewCell::heightForDic);
}

void V3CommentViewController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                      const platform::IndexPath &path)
{
    const bool received = tableView == mineTabV();
    const PagedList::Row row = (received ? m_mine : m_send).pager.row(path.row);
    if (!row)
        return;
    // Edit mode changes taps on the sent page only; a received row opens its detail screen even
    // while m_isDelet is true.
    if (received || !m_isDelet) {
        auto *detail = new V3DetailVideoViewController;
        detail->setDemand_id(QDV::textValue(row->value(QStringLiteral("demand_id"))));
        navigationController()->pushViewController(detail, true);
        return;
    }
    // The cast gives null when the table has no cell for this row. The list of marks below changes
    // regardless, and cellForRowAtIndexPath() draws the mark when the row is next filled.
    if (auto *cell
        = qobject_cast<V3RecommentTableViewCell2 *>(tableView->cellForRowAtIndexPath(path)))
        cell->deleteItem();
    if (m_cellArray.contains(*row))
        m_cellArray.removeAll(*row);
    else
        m_cellArray.append(*row);
}

void V3CommentViewController::goMove(int tag)
{
    m_strip.goMove(tag);
}

void V3CommentViewController::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    // The tables report here too; only a sideways offset past 0 chooses a page.
    m_strip.didScroll(scrollView);
}

void V3CommentViewController::goDelete(platform::Button *button)
{
    // toggle() returns the new state. The first press gives true and only starts the marking; the
    // second gives false and sends what was marked.
    m_isDelet = EditModeButton::toggle(button);
    if (!m_isDelet)
        deleteArr();
}

void V3CommentViewController::deleteArr()
{
    // With nothing marked no request goes out, so the server never gets an empty comment_id from
    // here.
    if (m_cellArray.isEmpty()) {
        m_cellArray.clear();
        sendTabV()->reloadData();
        return;
    }
    // All marked comments go in one request as a comma-separated list: marks with the ids 12 and
    // 15 are sent as "12,15".
    QStringList ids;
    for (const QVariantMap &marked : std::as_const(m_cellArray))
        ids << QDV::textValue(marked.value(QStringLiteral("id")));
    // The reply can arrive after this screen is destroyed; the QPointer is null by then, where a
    // captured plain pointer would dangle. The callback also holds its own copy of the marks, so
    // success removes exactly the rows that were sent, even if m_cellArray has changed since.
    QPointer<V3CommentViewController> guard(this);
    QDVNetworkManager::share()->V3postDelComment(
        QDV::dataForm({{QStringLiteral("user_id"), CurrentUser::userId()},
                       {QStringLiteral("comment_id"), ids.join(QLatin1Char(','))}}),
        [guard, sent = m_cellArray](const QVariant &, bool success) {
            // A screen that has left the navigation stack ignores the reply, so no toast is shown
            // on it.
            if (!guard || !guard->isInNavigationStack())
                return;
            if (success) {
                Toast::showTitle(QStringLiteral("1"), QStringLiteral("删除成功"), guard->view(), 2);
                // What the server deleted leaves the list at once.
                guard->m_send.removeRows(sent);
            }
            // The marks go on both outcomes.
            guard->m_cellArray.clear();
            // Has to follow the clearing: the rows are filled again from the now empty
            // m_cellArray, which hides their delete marks after a failure too.
            guard->sendTabV()->reloadData();
        },
        this);
}
