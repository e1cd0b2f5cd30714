/*
 * Carries the result of a page load from the PagedList to the table and the two spinners.
 * nextPageOrStop hands out the ticket for a further page, and finishPage takes the reply with its
 * ticket: it stops the spinners, applies the result to the list and lets showPage turn the outcome
 * into a reload, an insertion or nothing. The header and the footer may be null.
 */
#include "PagedRows.h"

#include "common/PagedList.h"
#include "platform/ui/RefreshComponent.h"
#include "platform/ui/TableView.h"

#include <QVariant>

void insertAppendedRows(platform::TableView *table, const PagedList &list)
{
    QList<platform::IndexPath> paths;
    // With appendedFrom() 20 and count() 23 the paths are {0, 20}, {0, 21} and {0, 22}; a page
    // that added no rows makes no insertion.
    for (int row = list.appendedFrom(); row < list.count(); ++row)
        paths.append({0, row});
    if (!paths.isEmpty())
        table->insertRowsAtIndexPaths(paths, platform::TableView::RowAnimation::Fade);
}

void showPage(platform::TableView *table, const PagedList &list, PagedList::Outcome outcome)
{
    switch (outcome) {
    case PagedList::Outcome::Replaced:
    case PagedList::Outcome::ShowedStored:
        table->reloadData();
        break;
    case PagedList::Outcome::Appended:
        insertAppendedRows(table, list);
        break;
    case PagedList::Outcome::Dropped:
    case PagedList::Outcome::Stopped:
        break;
    }
}

std::optional<PagedList::Ticket> nextPageOrStop(PagedList &list, platform::RefreshComponent *footer)
{
    const std::optional<PagedList::Ticket> next = list.nextPage();
    if (!next && footer)
        footer->endRefreshing();
    return next;
}

bool endRefreshingFor(const PagedList &list, const PagedList::Ticket &ticket,
                      platform::RefreshComponent *header, platform::RefreshComponent *footer)
{
    const bool taken = list.accepts(ticket);
    if (taken && header)
        header->endRefreshing();
    if (footer)
        footer->endRefreshing();
    return taken;
}

void finishPage(PagedList &list, const PagedList::Ticket &ticket, const QVariant &result,
                bool success, platform::TableView *table, platform::RefreshComponent *header,
                platform::RefreshComponent *footer)
{
    endRefreshingFor(list, ticket, header, footer);
    const bool ok = success && result.typeId() == QMetaType::QVariantList;
    // apply() runs as an argument, before the body of showPage, so the new rows are read from the
    // list it has already changed.
    showPage(table, list, list.apply(ticket, ok, result));
}
