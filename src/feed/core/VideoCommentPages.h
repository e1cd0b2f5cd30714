#pragma once

#include "common/PagedList.h"

#include <QVariantList>
#include <optional>

// The paging and merging of a video's comment list, without its views: the page the next
// load asks for (`page`), whether the chain of loads is stopped (`canMove`), the rows in the
// order received (`detailArray`) and the rows of the last reply with code 1202
// (`tempArray`).
//
// The chain asks pages 1, 2, 3 ... until one fails; a failure steps back to the last page
// that answered, which the 5-second re-poll and a sent comment ask again. A comment already
// listed (by its comment_id) is never added again, whichever reply brings it back.
class VideoCommentPages
{
public:
    using Ticket = PagedList::Ticket;

    VideoCommentPages();

    // What a reply did to the list.
    enum class Change {
        Dropped, // a reply of an older list: nothing changed
        Lost, // no answer came: the chain halts and the same page is asked next time
        Added, // rows [from, count) were appended; the chain goes on with footer()
        Failed, // the chain stopped one page back
    };

    // Opening the table: the current page, changing nothing.
    Ticket current() const { return m_list.current(); }
    // The re-poll: the current page again, and the chain may go on after it.
    Ticket again();
    // After a sent comment: the page before the current one (never below 1), as a new chain.
    Ticket afterSend();
    // The next page of the chain, or nothing once a load has failed.
    std::optional<Ticket> footer();
    // Applies a `V5pingX` completion: its success flag and the whole reply, or the
    // transport failure's text.
    Change apply(const Ticket &ticket, bool success, const QVariant &result);
    // Where the rows of the last Added change start.
    int appendedFrom() const { return m_list.appendedFrom(); }

    qint64 page() const { return m_list.page(); }
    bool canMove() const { return m_list.canMove(); }
    int count() const { return m_list.count(); }
    PagedList::Row row(int index) const { return m_list.row(index); }
    // The rows as the table shows them.
    QVariantList detailArray() const;
    const QVariantList &tempArray() const { return m_tempArray; }

    // What identifies a row: its comment_id, or the whole row when it has none.
    static QString rowKey(const QVariantMap &row);

private:
    PagedList m_list;
    QVariantList m_tempArray;
};
