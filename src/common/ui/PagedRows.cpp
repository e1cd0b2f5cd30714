#include "PagedRows.h"

#include "common/PagedList.h"
#include "platform/ui/TableView.h"

void insertAppendedRows(platform::TableView *table, const PagedList &list)
{
    QList<platform::IndexPath> paths;
    for (int row = list.appendedFrom(); row < list.count(); ++row)
        paths.append({0, row});
    if (!paths.isEmpty())
        table->insertRowsAtIndexPaths(paths, platform::TableView::RowAnimation::Fade);
}
