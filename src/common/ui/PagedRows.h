#pragma once

class PagedList;

namespace platform {
class TableView;
}

// The rows the last page appended to `list`, inserted at the end of `table` with a fade; the
// rows already shown keep their cells.
void insertAppendedRows(platform::TableView *table, const PagedList &list);
