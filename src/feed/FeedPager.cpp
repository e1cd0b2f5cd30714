#include "FeedPager.h"

FeedPager::Ticket FeedPager::reload()
{
    m_page = 1;
    ++m_generation;
    return {m_page, m_generation};
}

std::optional<FeedPager::Ticket> FeedPager::nextPage()
{
    if (m_canMove)
        return std::nullopt;
    ++m_page;
    return Ticket {m_page, m_generation};
}

FeedPager::Outcome FeedPager::apply(const Ticket &ticket, bool ok, const QVariant &payload)
{
    if (!isCurrent(ticket))
        return Outcome::Dropped;

    const bool isList = payload.typeId() == QMetaType::QVariantList;
    // A first page that is not a list is no page at all: storing it would wipe the first
    // page kept for when the server cannot be reached.
    if (ok && ticket.page == 1 && !isList)
        ok = false;

    if (ok) {
        // A later page that is not a list (an empty page sent as null or text) appends nothing.
        const QVariantList list = isList ? payload.toList() : QVariantList {};
        m_canMove = false;
        if (ticket.page == 1) {
            setRows(list);
            if (saveFirstPage)
                saveFirstPage(list);
            return Outcome::Replaced;
        }
        appendRows(list);
        return Outcome::Appended;
    }

    m_canMove = true;
    if (ticket.page != 1)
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

FeedPager::Row FeedPager::row(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return m_rows.at(index);
}

const QStringList &FeedPager::resultKeys()
{
    static const QStringList keys {"is_collection", "comment_num", "is_like", "click_like_num"};
    return keys;
}

void FeedPager::applyResult(QVariantMap &row, const QVariantMap &result)
{
    for (const QString &key : resultKeys()) {
        const auto it = result.constFind(key);
        if (it == result.constEnd())
            row.remove(key);
        else
            row.insert(key, it.value());
    }
}

void FeedPager::setRows(const QVariantList &list)
{
    m_rows.clear();
    appendRows(list);
}

void FeedPager::appendRows(const QVariantList &list)
{
    m_rows.reserve(m_rows.size() + list.size());
    for (const QVariant &item : list) {
        // Only video dictionaries make rows; anything else in the list has nothing to show.
        if (item.typeId() == QMetaType::QVariantMap)
            m_rows.append(std::make_shared<QVariantMap>(item.toMap()));
    }
}
