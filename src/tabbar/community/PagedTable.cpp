/*
 * Connects a paged list to a table with refresh controls. attach() and setSource() come first; the
 * load routines then take a ticket from the pager, send the request and pass the reply through
 * completion() to finish(), which stops the controls, applies the page and updates the table. Row
 * heights are cached by the address of the row object, so the code that replaces or removes rows
 * must also drop their heights.
 */
#include "PagedTable.h"

#include "common/CurrentUser.h"
#include "common/QDVText.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/screenkit/PagedRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QJsonDocument>
#include <QSet>

void PagedTable::attach(platform::TableView *table, std::function<void()> pullDown,
                        std::function<void()> pullUp)
{
    m_table = table;
    m_header = new MJDIYHeader(std::move(pullDown));
    table->setRefreshHeader(m_header);
    m_footer = new MJDIYBackFooter(std::move(pullUp));
    table->setRefreshFooter(m_footer);
}

platform::TableView *PagedTable::makeTable(QWidget *parent, platform::TableViewDelegate *delegate,
                                           platform::TableViewDataSource *dataSource)
{
    auto *table = new platform::TableView(QRect(), platform::TableView::Style::Plain, parent);
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    table->setDelegate(delegate);
    table->setDataSource(dataSource);
    return table;
}

QString PagedTable::userPageQuery(const PagedList::Ticket &ticket)
{
    return QStringLiteral("user_id=%1&page=%2").arg(CurrentUser::userId()).arg(ticket.page);
}

QDVCallBack PagedTable::completion(platform::ViewController *screen,
                                   const PagedList::Ticket &ticket)
{
    // The list is the screen's own member: while the screen lives, so does this.
    return [guard = QPointer<platform::ViewController>(screen), this,
            ticket](const QVariant &result, bool success) {
        // The guard turns null when the screen is destroyed and is tested first, so a late reply
        // never reaches this list after its owner has gone.
        if (guard && guard->isInNavigationStack())
            finish(ticket, result, success);
    };
}

void PagedTable::setSource(platform::ViewController *screen, PageCall call, const QString &idKey)
{
    m_screen = screen;
    m_call = call;
    pager.repeatedPage = PagedList::RepeatedPage::ReplacesItsRows;
    pager.rowKey = [idKey](const QVariantMap &row) {
        const QString id = QDV::textValue(row.value(idKey));
        if (!id.isEmpty())
            return QStringLiteral("id:") + id;
        // The prefixes keep the two kinds of key apart, so an id can never equal another row's
        // content. QVariantMap holds its keys sorted, so rows with equal content give the same
        // text.
        return QStringLiteral("row:")
            + QString::fromUtf8(
                   QJsonDocument::fromVariant(QVariant(row)).toJson(QJsonDocument::Compact));
    };
}

void PagedTable::loadCurrent()
{
    load(pager.current());
}

void PagedTable::loadFirst()
{
    load(pager.reload());
}

void PagedTable::loadNext()
{
    if (const std::optional<PagedList::Ticket> ticket = next())
        load(*ticket);
}

void PagedTable::load(const PagedList::Ticket &ticket)
{
    // Without setSource() there is no call to make, and loading does nothing.
    if (!m_call)
        return;
    (QDVNetworkManager::share()->*m_call)(userPageQuery(ticket), completion(m_screen, ticket),
                                          m_screen);
}

platform::TableView *PagedTable::table() const
{
    return m_table;
}

std::optional<PagedList::Ticket> PagedTable::next()
{
    return nextPageOrStop(pager, m_footer);
}

void PagedTable::finish(const PagedList::Ticket &ticket, const QVariant &result, bool success)
{
    if (!m_table)
        return;
    const bool taken = endRefreshingFor(pager, ticket, m_header, m_footer);
    // An empty text, a null, a dictionary or a number is no page: nothing changes, and a
    // block on paging up stays as it was.
    if (taken && success && result.typeId() != QMetaType::QVariantList)
        return;
    const PagedList::Outcome outcome = pager.apply(ticket, success, result);
    // A new row object may get the address of one that was freed, and would then inherit its
    // height if the old entries stayed.
    if (outcome == PagedList::Outcome::Replaced || outcome == PagedList::Outcome::ShowedStored)
        m_heights.clear();
    showPage(m_table, pager, outcome);
}

void PagedTable::removeRows(const QList<QVariantMap> &deleted)
{
    if (!pager.rowKey)
        return;
    QSet<QString> keys;
    for (const QVariantMap &row : deleted)
        keys.insert(pager.rowKey(row));
    // The loop runs over its own list, so pager.remove() cannot shift the elements under it, and
    // row.get() still gives the key for the height to drop.
    const QList<PagedList::Row> rows = pager.rows();
    bool removed = false;
    for (const PagedList::Row &row : rows) {
        if (keys.contains(pager.rowKey(*row)) && pager.remove(row)) {
            m_heights.remove(row.get());
            removed = true;
        }
    }
    // One reload after the loop covers all removed rows; when nothing matched, the table is left
    // alone.
    if (removed && m_table)
        m_table->reloadData();
}

qreal PagedTable::heightOfRow(
    int index, const std::function<std::optional<qreal>(const QVariantMap &)> &measure)
{
    const PagedList::Row row = pager.row(index);
    if (!row)
        return -1;
    const auto it = m_heights.constFind(row.get());
    if (it != m_heights.constEnd())
        return it.value();
    // A row without a height is stored as -1 too, so it is not measured again on the next request.
    // An index without a row also gives -1, but is not stored.
    const qreal height = measure(*row).value_or(-1);
    m_heights.insert(row.get(), height);
    return height;
}
