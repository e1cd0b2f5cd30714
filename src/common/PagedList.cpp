#include "PagedList.h"

PagedList::Ticket PagedList::reload()
{
    m_page = 1;
    ++m_generation;
    m_firstPageIn = false;
    return {m_page, m_generation};
}

std::optional<PagedList::Ticket> PagedList::nextPage()
{
    if (m_canMove)
        return std::nullopt;
    ++m_page;
    return Ticket {m_page, m_generation};
}

PagedList::Ticket PagedList::again()
{
    m_canMove = false;
    return {m_page, m_generation};
}

void PagedList::stepBack()
{
    if (m_page > 1)
        --m_page;
}

bool PagedList::accepts(const Ticket &ticket) const
{
    if (!isCurrent(ticket))
        return false;
    return firstPage != FirstPage::Replaces || ticket.page <= 1 || m_firstPageIn;
}

PagedList::Outcome PagedList::apply(const Ticket &ticket, bool ok, const QVariant &payload)
{
    if (!isCurrent(ticket))
        return Outcome::Dropped;
    if (!accepts(ticket)) {
        // Ahead of page 1 of its reload: the next pull-up asks this page again.
        m_page = qMin(m_page, ticket.page - 1);
        return Outcome::Dropped;
    }

    const bool replaces = ticket.page == 1 && firstPage == FirstPage::Replaces;
    const bool isList = payload.typeId() == QMetaType::QVariantList;
    // A first page that is not a list is no page at all: storing it would wipe the first
    // page kept for when the server cannot be reached.
    if (ok && replaces && !isList)
        ok = false;

    if (ok) {
        // A later page that is not a list (an empty page sent as null or text) appends nothing.
        const QVariantList list = isList ? payload.toList() : QVariantList {};
        m_canMove = false;
        if (replaces) {
            setRows(list);
            m_firstPageIn = true;
            if (saveFirstPage)
                saveFirstPage(list);
            return Outcome::Replaced;
        }
        if (repeatedPage == RepeatedPage::ReplacesItsRows && m_rowPages.contains(ticket.page)) {
            replacePageRows(ticket.page, list);
            return Outcome::Replaced;
        }
        appendRows(list, ticket.page);
        return Outcome::Appended;
    }

    m_canMove = true;
    if (failedPage == FailedPage::SteppedBack)
        stepBack();
    const bool showsStored = fallback == Fallback::WhileEmpty ? m_rows.isEmpty() : replaces;
    if (!showsStored || (hidesStored && hidesStored(payload)))
        return Outcome::Stopped;
    // The stored rows take the place of what is shown, so a failed pull-down never lists
    // the first page twice.
    const std::optional<QVariantList> stored
        = loadFirstPage ? loadFirstPage() : std::optional<QVariantList> {};
    if (!stored)
        return Outcome::Stopped;
    setRows(*stored);
    return Outcome::ShowedStored;
}

void PagedList::lost(const Ticket &ticket)
{
    if (isCurrent(ticket))
        m_page = qMin(m_page, ticket.page - 1);
}

bool PagedList::remove(const Row &row)
{
    const qsizetype index = m_rows.indexOf(row);
    if (index < 0)
        return false;
    m_rows.removeAt(index);
    m_rowPages.removeAt(index);
    if (rowKey)
        m_keys.remove(rowKey(*row));
    return true;
}

PagedList::Row PagedList::row(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return m_rows.at(index);
}

const QStringList &PagedList::resultKeys()
{
    static const QStringList keys {"is_collection", "comment_num", "is_like", "click_like_num"};
    return keys;
}

void PagedList::applyResult(QVariantMap &row, const QVariantMap &result)
{
    for (const QString &key : resultKeys()) {
        const auto it = result.constFind(key);
        if (it == result.constEnd())
            row.remove(key);
        else
            row.insert(key, it.value());
    }
}

void PagedList::setRows(const QVariantList &list)
{
    m_rows.clear();
    m_rowPages.clear();
    m_keys.clear();
    appendRows(list, 1);
}

void PagedList::appendRows(const QVariantList &list, qint64 page)
{
    m_appendedFrom = int(m_rows.size());
    m_rows.reserve(m_rows.size() + list.size());
    m_rowPages.reserve(m_rows.capacity());
    for (const QVariant &item : list)
        addRow(item, page, m_rows.size());
}

void PagedList::replacePageRows(qint64 page, const QVariantList &list)
{
    qsizetype at = m_rowPages.indexOf(page);
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rowPages.at(i) != page)
            continue;
        if (rowKey)
            m_keys.remove(rowKey(*m_rows.at(i)));
        m_rows.removeAt(i);
        m_rowPages.removeAt(i);
    }
    // The page's rows were not always side by side (rows of other pages between them): the
    // new ones go together where the first of them was.
    at = qMin(at, m_rows.size());
    for (const QVariant &item : list) {
        if (addRow(item, page, at))
            ++at;
    }
    m_appendedFrom = int(m_rows.size());
}

bool PagedList::addRow(const QVariant &item, qint64 page, qsizetype at)
{
    // Only dictionaries make rows; anything else in the list has nothing to show.
    if (item.typeId() != QMetaType::QVariantMap)
        return false;
    auto row = std::make_shared<QVariantMap>(item.toMap());
    if (rowKey) {
        const QString key = rowKey(*row);
        if (m_keys.contains(key))
            return false;
        m_keys.insert(key);
    }
    m_rows.insert(at, std::move(row));
    m_rowPages.insert(at, page);
    return true;
}
