#pragma once

#include "common/PagedList.h"

namespace platform {
class TableView;
}

// The rows the last page appended to `list`, inserted at the end of `table` with a fade; the
// rows already shown keep their cells.
void insertAppendedRows(platform::TableView *table, const PagedList &list);

// Shows on `table` what applying a page did to `list`: a new or stored first page reloads
// it, appended rows are inserted at the end, and anything else leaves it as it is.
void showPage(platform::TableView *table, const PagedList &list, PagedList::Outcome outcome);
