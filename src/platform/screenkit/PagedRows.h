#pragma once

#include "common/PagedList.h"

#include <optional>

class QVariant;

namespace platform {
class RefreshComponent;
class TableView;
} // namespace platform

// The rows the last page appended to `list`, inserted at the end of `table` with a fade; the
// rows already shown keep their cells.
void insertAppendedRows(platform::TableView *table, const PagedList &list);

// Shows on `table` what applying a page did to `list`: a new or stored first page reloads
// it, appended rows are inserted at the end, and anything else leaves it as it is.
void showPage(platform::TableView *table, const PagedList &list, PagedList::Outcome outcome);

// The page a pull-up asks for, or none while paging is stopped: the footer then stops at
// once.
std::optional<PagedList::Ticket> nextPageOrStop(PagedList &list,
                                                platform::RefreshComponent *footer);

// Stops the spinners for the reply of the load `ticket`, and says whether the list takes it.
// A load older than the latest page 1, or a later page that answers before that page 1, only
// stops the footer: the header belongs to the page-1 load still on its way.
bool endRefreshingFor(const PagedList &list, const PagedList::Ticket &ticket,
                      platform::RefreshComponent *header, platform::RefreshComponent *footer);

// The reply of the load `ticket` of a table with a pull-down header and a pull-up footer.
// The spinners stop as `endRefreshingFor` says; a reply that is not a list counts as a
// failure, and the page is applied and shown.
void finishPage(PagedList &list, const PagedList::Ticket &ticket, const QVariant &result,
                bool success, platform::TableView *table, platform::RefreshComponent *header,
                platform::RefreshComponent *footer);
