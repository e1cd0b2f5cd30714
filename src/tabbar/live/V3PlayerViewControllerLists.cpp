// The live tab's lists: the questions and the guest replies, paged from the server, the
// strip of past episodes, and the three tables that show them.
#include "V3PlayerViewController.h"

#include "LiveTab.h"
#include "V3DetailVideoViewController.h"
#include "V3playerTableViewCell.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/community/V3JBTableViewCell.h"
#include "tabbar/community/V3WDTableViewCell.h"

using platform::Screen;

namespace {

// Pages two lists from the server and feeds three tables from them. A request leaves through
// loadList with a ticket from its pager, and finishList gives the reply and the same ticket back
// to that pager, whose verdict decides how the table changes. The table callbacks then read their
// rows straight from the pagers, so a pager has to be updated before its table is told. Row
// heights are cached by the address of the row object, which ties the cache to the rows now held.
// Past episodes take a separate path: one request fills m_pastArray, and a strip of tiles built
// from it becomes a table footer.
const QString kLivePlayCell = QStringLiteral("playCell");
const QString kLiveCourseCell = QStringLiteral("courseCell");
const QString kLiveJbCell = QStringLiteral("jbCell");
// The tag of the first past-episode tile; the others follow.
constexpr int kLiveFirstTile = 300;

} // namespace

// ---- Questions ----

void V3PlayerViewController::getQuestionList()
{
    // Uses the pager's ticket as it stands; questionSent takes one from reload() instead when the
    // list must start over.
    loadList(List::Questions, m_questions.current());
}

void V3PlayerViewController::footer()
{
    // Without a ticket there is nothing to request, and nextPageOrStop has the footer at hand to
    // settle it. With one, the footer is ended in finishList when the reply comes.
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

// The ticket is copied into the callback, so a late reply is still judged by the load that asked
// for it and not by the pager's state at that moment.
void V3PlayerViewController::loadList(List list, const PagedList::Ticket &ticket)
{
    // The reply can come after the screen is destroyed; the guard is null by then and the reply is
    // ignored.
    QPointer<V3PlayerViewController> guard(this);
    auto done = [guard, list, ticket](const QVariant &result, bool success) {
        if (guard)
            guard->finishList(list, ticket, result, success);
    };
    if (list == List::Questions) {
        // The two texts go in with one arg call, so a percent sign in the first is not taken for a
        // placeholder of the second. User 7, demand 12 and page 2 give
        // "user_id=7&demand_id=12&page=2".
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
    // A reference, because apply has to change the member itself.
    PagedList &pager = questions ? m_questions : m_guestReplies;
    platform::TableView *table = questions ? m_tabV : m_JBTable;
    (questions ? m_questionFooter : m_guestFooter)->endRefreshing();
    // A success whose list is not a list (the empty text, a null) is an empty page.
    const QVariant payload
        = success && result.typeId() != QMetaType::QVariantList ? QVariantList() : result;
    // Read before apply, which may add rows: this is the number of rows the table knew until now.
    const int from = pager.count();
    switch (pager.apply(ticket, success, payload)) {
    case PagedList::Outcome::Replaced:
    case PagedList::Outcome::ShowedStored:
        // The old row objects may be freed and a new one may get the same address, which would
        // then find the old row's height. The cache is emptied before the reload asks for heights
        // again.
        m_heights[int(list)].clear();
        table->reloadData();
        break;
    // Rows already shown keep their place and their cached heights; only the new ones are
    // announced.
    case PagedList::Outcome::Appended: {
        QList<platform::IndexPath> paths;
        // With 10 rows before and 15 after, rows 10 to 14 are inserted. The larger of the two
        // starts keeps a row the table already has from being inserted twice.
        for (int row = qMax(from, pager.appendedFrom()); row < pager.count(); ++row)
            paths.append({0, row});
        // A page that added nothing leaves the table alone.
        if (!paths.isEmpty())
            table->insertRowsAtIndexPaths(paths, platform::TableView::RowAnimation::Fade);
        break;
    }
    case PagedList::Outcome::Stopped:
        // The question table shows its rows anew after a failure; the guest replies do not.
        if (questions)
            table->reloadData();
        break;
    // The reply changed no rows, so the table is still right.
    case PagedList::Outcome::Dropped:
        break;
    }
}

// ---- Past episodes ----

void V3PlayerViewController::getJiabin()
{
    // The page is fixed at 1, so the strip shows the first page of episodes and has no paging of
    // its own.
    const QString query = QStringLiteral("user_id=%1&page=%2&demand_id=%3")
                              .arg(CurrentUser::userId())
                              .arg(1)
                              .arg(m_demand_id);
    QPointer<V3PlayerViewController> guard(this);
    QDVNetworkManager::share()->V3Jiaming(
        query,
        [guard](const QVariant &result, bool success) {
            // After a failure no strip is built and the footer stays as it was.
            if (!guard || !success)
                return;
            qCInfo(lcLiveTab) << "--------------------";
            for (const QVariant &item : result.toList()) {
                // Items that are not maps are left out here, so every index in m_pastArray has a
                // tile and goView can use the tile's number directly.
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
    // Two tiles to a row, rounded up: 5 episodes need 3 rows, none need 0.
    const int rows = (n + 1) / 2;
    auto *strip = new QWidget;
    strip->setObjectName("pastPlayView");
    LiveTab::label(Screen::rect(0, 0, 320, 10), strip, QStringLiteral("往期回顾"), 14,
                   Extension::hex("#333333"))
        ->setObjectName("pastTitle");
    LiveTab::rule(Screen::rect(15, 5, 110, 1), strip, Extension::hex("#eaeaea"));
    LiveTab::rule(Screen::rect(195, 5, 110, 1), strip, Extension::hex("#eaeaea"));

    for (int i = 0; i < n; ++i) {
        const QVariantMap episode = m_pastArray.at(i).toMap();
        auto *tile = new platform::Button(strip);
        tile->setObjectName(QStringLiteral("pastTile%1").arg(i));
        // Even numbers go left, odd ones right, below a 25 point heading. Tile 3 lands at x 160, y
        // 25 + 105 = 130.
        tile->setGeometry(Screen::rect((i % 2) * 160, 25 + (i / 2) * 105, 160, 105));
        // The tag carries the episode's index to goView: tile 2 gets 302.
        platform::ViewHelpers::setTag(tile, kLiveFirstTile + i);
        ImageLoader::setButtonBackgroundImage(tile, QDV::textValue(episode.value("image")));
        connect(tile, &platform::Button::clicked, this, [this, tile] { goView(tile); });

        // The parts of a tile are siblings and later ones lie on top, so the order of creation
        // matters: the shade comes first, straight over the picture.
        auto *cover = LiveTab::passive(new platform::View(tile));
        // The tile's size is already in screen pixels, so it is not scaled a second time.
        cover->setGeometry(0, 0, tile->width(), tile->height());
        cover->setBackgroundColor(Qt::black);
        platform::ViewHelpers::setAlpha(cover, 0.5);
        auto *badge = LiveTab::passive(new platform::View(tile));
        // The badge starts 8 points left of the tile, which clips it: the left round end is cut
        // off and 37 points stay visible, the width of its label.
        badge->setGeometry(Screen::rect(-8, 0, 45, 18));
        badge->setBackgroundColor(Qt::black);
        badge->setCornerRadius(Screen::w(9));
        platform::ViewHelpers::setAlpha(badge, 0.5);
        // Numbered from 0, as the design counts them.
        LiveTab::passive(LiveTab::label(Screen::rect(0, 4, 37, 10), tile,
                                        QStringLiteral("第%1期").arg(i), 10, Qt::white))
            ->setObjectName("issue");
        auto *play = LiveTab::passive(new platform::ImageView(tile));
        play->setGeometry(Screen::rect(66, 37, 28, 28));
        play->setImage(platform::imageNamed("V3playe"));
        auto *head = LiveTab::passive(new platform::ImageView(tile));
        head->setObjectName("head");
        head->setGeometry(Screen::rect(124, 4, 26, 26));
        // Half of the 26 point side, which makes the portrait a circle.
        head->setCornerRadius(Screen::w(13));
        head->setClipsToBounds(true);
        head->setBorder(1, Qt::white);
        ImageLoader::setImage(head, QDV::textValue(episode.value("headportrait")));
        auto *band = LiveTab::passive(new platform::View(tile));
        // 84 + 21 = 105, so the band ends at the tile's lower edge.
        band->setGeometry(Screen::rect(0, 84, 160, 21));
        band->setBackgroundColor(Qt::black);
        platform::ViewHelpers::setAlpha(band, 0.5);
        // A child of the tile and not of the band, so the band's half transparency does not reach
        // the text.
        LiveTab::passive(LiveTab::label(Screen::rect(0, 85, 160, 20), tile,
                                        QDV::textValue(episode.value(QStringLiteral("title"))), 12,
                                        Qt::white))
            ->setObjectName("title");
    }
    // 25 points of heading, the rows and 5 points below: 5 episodes give 105 * 3 + 30 = 345, an
    // empty list 30.
    strip->setGeometry(0, 0, qRound(Screen::w(320)), qRound(Screen::w(105 * rows + 30)));
    // The table keeps an earlier strip hidden; the old one goes with its replacement.
    if (m_pastPlayView)
        m_pastPlayView->deleteLater();
    // deleteLater waits for the event loop, so the old strip still exists while the table changes
    // footers.
    m_pastPlayView = strip;
    m_tabV2->setTableFooterView(strip);
    m_tabV2->reloadData();
}

void V3PlayerViewController::goView(platform::Button *tile)
{
    const int index = platform::ViewHelpers::tag(tile) - kLiveFirstTile;
    // Checked before the detail screen is created, since without a navigation controller nothing
    // would take it over.
    if (index < 0 || index >= m_pastArray.size() || !navigationController())
        return;
    auto *detail = new V3DetailVideoViewController;
    // Set before the push, so the screen knows its episode when it is shown.
    detail->setDemand_id(QDV::textValue(m_pastArray.at(index).toMap().value("id")));
    navigationController()->pushViewController(detail, true);
}

// ---- Guest replies ----

void V3PlayerViewController::jiajiang()
{
    // Shown where it was built: the input bars, the recording overlay and the tip panel stay
    // above it.
    m_JBTable->setHidden(false);
    // The question bar gives way to the tab bar while the guest replies are open; shouJia reverses
    // this.
    setBarShown(false);
    setTabBarHidden(false);
}

void V3PlayerViewController::shouJia()
{
    // Being hidden also matters to questionSent, which reloads the guest replies only while this
    // table is showing.
    m_JBTable->setHidden(true);
    setBarShown(true);
    setTabBarHidden(true);
}

// ---- The three tables ----

int V3PlayerViewController::numberOfSectionsInTableView(platform::TableView *)
{
    // finishList builds its index paths for section 0 and relies on this.
    return 1;
}

int V3PlayerViewController::numberOfRowsInSection(platform::TableView *tableView, int)
{
    if (tableView == m_tabV2)
        return 1;
    if (tableView == m_JBTable)
        return m_guestReplies.count();
    // Read live from the pager, so the count already includes the new rows when finishList inserts
    // them.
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
        // Null when no cell is waiting for reuse, and also when the one found is of another class.
        if (!cell) {
            cell = new V3playerTableViewCell(Cell::Style::Default, kLivePlayCell);
            cell->setSelectionStyle(Cell::SelectionStyle::None);
        }
        // Details that do not fill the card leave the cell as it is.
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
        // A path without a row behind it still gets a cell, just not a filled one.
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
    // The row may be gone by the time its height is asked for; -1 then stands for no height.
    const PagedList::Row row = pager.row(index);
    if (!row)
        return -1;
    QHash<const QVariantMap *, qreal> &cache = m_heights[int(list)];
    const auto it = cache.constFind(row.get());
    // A stored -1 counts as a hit too, so a row that could not be measured is not measured again.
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
    // Measured on each call from the current details, outside the cache, which holds list rows
    // only.
    if (tableView == m_tabV2)
        return V3playerTableViewCell::heightForDic(m_jianDic);
    return rowHeight(tableView == m_JBTable ? List::GuestReplies : List::Questions, path.row);
}
