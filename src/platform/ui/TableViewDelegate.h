#pragma once

#include "IndexPath.h"
#include "ScrollViewDelegate.h"

#include <QString>

class QWidget;

namespace platform {

class TableView;

// Heights, section headers and footers, and selection of a TableView; every call is
// optional. Not owned by the table. A negative height means "the table's own value".
class TableViewDelegate : public ScrollViewDelegate
{
public:
    virtual qreal heightForRowAtIndexPath(TableView *, const IndexPath &) { return -1; }
    virtual qreal heightForHeaderInSection(TableView *, int) { return -1; }
    virtual qreal heightForFooterInSection(TableView *, int) { return -1; }
    // The table takes the widget into its view; it keeps it until the table goes away.
    virtual QWidget *viewForHeaderInSection(TableView *, int) { return nullptr; }
    virtual QWidget *viewForFooterInSection(TableView *, int) { return nullptr; }
    virtual void didSelectRowAtIndexPath(TableView *, const IndexPath &) { }
    virtual void didDeselectRowAtIndexPath(TableView *, const IndexPath &) { }
    // The swiped row's delete button; empty means the platform's own "删除".
    virtual QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView *,
                                                                      const IndexPath &)
    {
        return {};
    }
};

} // namespace platform
