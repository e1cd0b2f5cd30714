#pragma once

#include "IndexPath.h"

#include <QString>

namespace platform {

class TableView;
class TableViewCell;

// Where a TableView gets its rows; not owned by the table.
class TableViewDataSource
{
public:
    enum class EditingStyle { None, Delete, Insert };

    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView *) { return 1; }
    virtual int numberOfRowsInSection(TableView *tableView, int section) = 0;
    // The cell for a row: take one from TableView::dequeueReusableCell(identifier), or make
    // a new one; the table takes ownership.
    virtual TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &path) = 0;
    // True lets the user swipe the row sideways to show its delete button.
    virtual bool canEditRowAtIndexPath(TableView *, const IndexPath &) { return false; }
    // The delete button of a swiped row was tapped.
    virtual void commitEditingStyle(TableView *, EditingStyle, const IndexPath &) { }
};

} // namespace platform
