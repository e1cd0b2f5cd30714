/*
 * Shows the signed-in user's collected videos page by page, with deletion and playback. m_list
 * holds the rows and the paging state, and the table is told about each change after the list has
 * taken it. getData() sends a request with a ticket, pageArrived() hands the reply and the same
 * ticket to m_list, and the outcome decides how the table is updated. Rows are shared maps;
 * requests and the player hold them weakly, so a late answer cannot revive a row that has gone.
 */
#include "V5CollectViewController.h"

#include "CentreNavBar.h"
#include "V5CollectTableViewCell.h"
#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "feed/V4playerViewController.h"
#include "network/QDVNetworkManager.h"
#include "network/ReplyRule.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QPointer>

using platform::Screen;

namespace {

const QString collectCell = QStringLiteral("collectCell");

// Read at each request, not stored, so a request carries the id that holds when it is sent.
QString userId()
{
    return platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
}

} // namespace

V5CollectViewController::V5CollectViewController(QObject *parent)
    : RootViewController(parent)
{ }

// The list is reset before getData(), which takes its page from m_list.current(). The views come
// before the request because the reply works on the table.
void V5CollectViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V5CollectView");
    // Page 1, with paging allowed.
    m_list.reload();
    setNav();
    setviews();
    getData();
}

void V5CollectViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的收藏"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V5CollectViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    const int width = Screen::portraitSize().width();

    m_tableV = new platform::TableView(root);
    m_tableV->setObjectName("tableV");
    m_tableV->setGeometry(0, 0, width, root->height() - qRound(Screen::w(64)));
    m_tableV->setBackgroundColor(Qt::transparent);
    m_tableV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tableV->setDataSource(this);
    m_tableV->setDelegate(this);
    m_footer = new MJDIYBackFooter([this] { footer(); });
    m_tableV->setRefreshFooter(m_footer);

    const QSize size(width, qRound(Screen::w(60)));
    m_kongLab = new platform::Label(root);
    m_kongLab->setObjectName("kongLab");
    // Centred at half the width and 210 units down; with a height of 60 the label covers 180 to
    // 240.
    m_kongLab->setGeometry(QRect(
        QPoint(width / 2 - size.width() / 2, qRound(Screen::w(210)) - size.height() / 2), size));
    m_kongLab->setTextColor(Extension::colorWithHexString(QStringLiteral("#666666")));
    m_kongLab->setFontSize(16);
    m_kongLab->setAlignment(Qt::AlignCenter);
    m_kongLab->setNumberOfLines(0);
    m_kongLab->setText(QStringLiteral("还没有收藏任何视频\n\n快去看看吧"));
    // Hidden until an answer is in, so the page does not claim to be empty while the first request
    // is still running.
    m_kongLab->hide();
}

void V5CollectViewController::goBack()
{
    navigationController()->popViewController(true);
}

// Serves both the first page and the later ones; the ticket taken here says which. It travels with
// the reply so that m_list can tell which request is being answered.
void V5CollectViewController::getData()
{
    const PagedList::Ticket ticket = m_list.current();
    const QString query = QStringLiteral("user_id=%1&page=%2").arg(userId()).arg(ticket.page);
    QPointer<V5CollectViewController> guard(this);
    QDVNetworkManager::share()->V5collectXX(
        query,
        [guard, ticket](const QVariant &result, bool success) {
            if (guard)
                guard->pageArrived(ticket, result, success);
        },
        this);
}

// Handles three kinds of answer: a success, a timeout and any other failure. The footer stops
// first, as it must do so whatever the answer is.
void V5CollectViewController::pageArrived(const PagedList::Ticket &ticket, const QVariant &result,
                                          bool success)
{
    if (m_footer)
        m_footer->endRefreshing();
    if (success) {
        // A success that carries no list of rows changes nothing.
        if (result.typeId() == QMetaType::QVariantList) {
            const PagedList::Outcome outcome = m_list.apply(ticket, true, result);
            if (outcome == PagedList::Outcome::Replaced) {
                m_tableV->reloadData();
            } else if (outcome == PagedList::Outcome::Appended) {
                // Just the new rows are inserted, which leaves the rows already on screen alone.
                // With 10 rows and 5 more arriving, appendedFrom() is 10 and count() is 15, so
                // rows 10 to 14 go in.
                QList<platform::IndexPath> paths;
                for (int row = m_list.appendedFrom(); row < m_list.count(); ++row)
                    paths.append(platform::IndexPath::forRow(row));
                if (!paths.isEmpty())
                    m_tableV->insertRowsAtIndexPaths(paths);
            }
        }
    } else if (result.typeId() == QMetaType::QString
               && result.toString() == ReplyRule::timeoutText()) {
        // A timeout is known by its text alone, so it must stay equal to ReplyRule::timeoutText().
        // It returns early and leaves the empty-list label as it was, since nothing was learnt
        // about the list.
        m_list.lost(ticket);
        return;
    } else {
        m_list.apply(ticket, false, result);
    }
    if (m_kongLab)
        m_kongLab->setVisible(m_list.rows().isEmpty());
}

// Without a next page no request is sent, so no reply would stop the footer; it is stopped here.
// Otherwise getData() reads the page from m_list.current(), not from the ticket returned here.
void V5CollectViewController::footer()
{
    const std::optional<PagedList::Ticket> next = m_list.nextPage();
    if (!next) {
        if (m_footer)
            m_footer->endRefreshing();
        return;
    }
    getData();
}

int V5CollectViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return m_list.count();
}

qreal V5CollectViewController::heightForRowAtIndexPath(platform::TableView *,
                                                       const platform::IndexPath &)
{
    // Rounded to whole pixels, so the rows meet without fractions.
    return qRound(Screen::w(V5CollectTableViewCell::designHeight));
}

platform::TableViewCell *
V5CollectViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                               const platform::IndexPath &path)
{
    // The cast gives null both for an empty reuse queue and for a cell of another class; a new
    // cell is made in either case.
    auto *cell
        = qobject_cast<V5CollectTableViewCell *>(tableView->dequeueReusableCell(collectCell));
    if (!cell) {
        cell = new V5CollectTableViewCell(platform::TableViewCell::Style::Default, collectCell);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    if (const Row row = m_list.row(path.row))
        cell->setDic(*row);
    return cell;
}

void V5CollectViewController::commitEditingStyle(platform::TableView *, EditingStyle style,
                                                 const platform::IndexPath &path)
{
    const Row row = m_list.row(path.row);
    if (style != EditingStyle::Delete || !row)
        return;
    deleteRow(row);
}

// The row leaves the list and the table after the server has confirmed, so a failed deletion
// leaves it in place. The server's collection_id is filled from the row's demand_id.
void V5CollectViewController::deleteRow(const Row &row)
{
    const QVariantMap parameters {
        {QStringLiteral("user_id"), userId()},
        {QStringLiteral("collection_id"), row->value(QStringLiteral("demand_id"))}};
    const QVariantMap dic = QDV::dataForm(parameters);
    QPointer<V5CollectViewController> guard(this);
    // Held weakly: if the list drops this row during the request, the pointer expires and there is
    // nothing left to remove.
    std::weak_ptr<QVariantMap> weak = row;
    QDVNetworkManager::share()->V5delCollect(
        dic,
        [guard, weak](const QVariant &, bool success) {
            const Row target = weak.lock();
            if (!guard || !success || !target)
                return;
            // The row is looked up again: other deletions may have moved it meanwhile.
            const qsizetype index = guard->m_list.rows().indexOf(target);
            // The index has to be taken before this call, as the row cannot be found afterwards.
            // With rows A, B, C and both B and C being deleted, C moves from 2 to 1 once B is
            // gone. If the list no longer has the row, the table must not lose one either.
            if (!guard->m_list.remove(target))
                return;
            guard->m_tableV->deleteRowsAtIndexPaths({platform::IndexPath::forRow(int(index))});
        },
        this);
}

void V5CollectViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                      const platform::IndexPath &path)
{
    const Row row = m_list.row(path.row);
    if (!row)
        return;
    platform::Services::analytics().event(QStringLiteral("MineCollectVideo"));
    auto *player = new V4playerViewController;
    player->setPlayDic(*row);
    std::weak_ptr<QVariantMap> weak = row;
    // What the player reports is written into the row's own map, so the list has the new state
    // when the user returns. The weak pointer lets the row be deleted while the player is open;
    // the report is then dropped.
    player->setBlock([weak](const QVariantMap &state) {
        const Row target = weak.lock();
        if (target)
            PagedList::applyResult(*target, state);
    });
    navigationController()->pushViewController(player, true);
}
