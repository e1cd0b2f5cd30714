#pragma once

#include "common/PagedList.h"
#include "network/QDVCallBack.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class MJDIYBackFooter;
class MJDIYHeader;
class QDVNetworkManager;

namespace platform {
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;
} // namespace platform

// One list of the mine tab's screens as a table: its paging, its pull-down header and
// pull-up footer, and the heights of its rows, worked out once per row object. The screen
// makes the requests; this applies what comes back.
class PagedTable
{
public:
    PagedList pager;

    // Puts the header and footer on `table`, calling the screen's pull-down and pull-up.
    void attach(platform::TableView *table, std::function<void()> pullDown,
                std::function<void()> pullUp);

    // A list screen's plain table on `parent`: see-through, no separators, `screen` its
    // delegate and data source.
    template<class Screen> static platform::TableView *makeTable(QWidget *parent, Screen *screen)
    {
        return makeTable(parent, screen, screen);
    }
    static platform::TableView *makeTable(QWidget *parent, platform::TableViewDelegate *delegate,
                                          platform::TableViewDataSource *dataSource);

    // The query of a page of the signed-in user's list.
    static QString userPageQuery(const PagedList::Ticket &ticket);

    // The server call that gives the pages of the signed-in user's list, and the screen that
    // owns this list and asks for them. A row is told apart by its `idKey` value (by its
    // whole content when it has none): a row is listed once, and a page asked again takes
    // the place of the rows it brought before.
    using PageCall = void (QDVNetworkManager::*)(const QString &, QDVCallBack, QObject *);
    void setSource(platform::ViewController *screen, PageCall call, const QString &idKey);
    // Asks the current page again (an appearance: page 1, or a later page that takes the
    // place of its own rows), page 1 (a pull-down) or the next page (a pull-up, unless
    // paging is stopped).
    void loadCurrent();
    void loadFirst();
    void loadNext();

    // The completion of the load `ticket` started for `screen`, which owns this list: it is
    // applied only while the screen is still in its navigation stack.
    QDVCallBack completion(platform::ViewController *screen, const PagedList::Ticket &ticket);

    platform::TableView *table() const;
    MJDIYHeader *header() const { return m_header; }
    MJDIYBackFooter *footer() const { return m_footer; }

    // The page the footer asks for, or none while a failure stops paging (the footer then
    // stops refreshing at once).
    std::optional<PagedList::Ticket> next();

    // The completion of the load `ticket` started. The controls stop first, as
    // `endRefreshingFor` says. A reply of a load made before the latest pull-down adds
    // nothing; a success that carries no list changes nothing either; a list replaces (page
    // 1, or the rows of a page asked again) or is appended, a failure stops paging up.
    void finish(const PagedList::Ticket &ticket, const QVariant &result, bool success);

    // Takes the rows of `deleted` (told apart as the list tells its rows apart) off the list
    // and the table; the rows kept stay in their order.
    void removeRows(const QList<QVariantMap> &deleted);

    // The height of row `index`, measured once per row object; a row that gives no height
    // takes the table's own.
    qreal heightOfRow(int index,
                      const std::function<std::optional<qreal>(const QVariantMap &)> &measure);
    // How many rows were measured (the cache's size).
    int measuredCount() const { return int(m_heights.size()); }

private:
    void load(const PagedList::Ticket &ticket);

    platform::ViewController *m_screen = nullptr;
    PageCall m_call = nullptr;
    QPointer<platform::TableView> m_table;
    MJDIYHeader *m_header = nullptr;
    MJDIYBackFooter *m_footer = nullptr;
    // By row object: a row keeps its identity while it is listed, and a new page 1 forgets
    // them all.
    QHash<const QVariantMap *, qreal> m_heights;
};
