/*
 * Brings a table view in line with a paged list that has already taken in a page, choosing between
 * a full reload, an insertion at the end and no change.
 */
#include "PagedRows.h"

#include "common/PagedList.h"
#include "platform/ui/TableView.h"

void insertAppendedRows(platform::TableView *table, const PagedList &list)
{
    QList<platform::IndexPath> paths;
    // With 20 rows shown and 5 appended, appendedFrom() is 20 and the paths cover rows 20 to 24 of
    // section 0.
    for (int row = list.appendedFrom(); row < list.count(); ++row)
        paths.append({0, row});
    // A page that added no rows leaves the table untouched.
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
