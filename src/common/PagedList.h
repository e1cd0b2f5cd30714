#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// The paging state of a list that a screen loads from the server page by page: which page
// the next load asks for, whether pulling up may load at all (`canMove` set means it may
// not), and the rows loaded so far. A row is shared, so a screen opened on a row (the video
// page) reports into the very row that was tapped, wherever the list has moved since.
//
// Every load gets a ticket naming the page it asked for and the reload it belongs to. A
// reply is judged by its own ticket, never by the page number current when it arrives, and
// the replies of loads started before the latest reload (page 1 asked anew) are dropped.
// Where page 1 replaces the list, a later page that answers before page 1 of its reload is
// dropped too, and the page counter goes back so that the next pull-up asks it again:
// appended then, it would land on the rows page 1 is about to replace.
//
// Lists differ in a few rules, which are fields set once by the screen that owns the list:
// where the first page is kept and what shows when page 1 fails, whether a failed load steps
// the page back, and which rows count as one row.
class PagedList
{
public:
    using Row = std::shared_ptr<QVariantMap>;

    struct Ticket
    {
        qint64 page = 1;
        quint64 generation = 0;
    };

    enum class Outcome {
        Dropped, // a reply of an older reload, or a later page ahead of page 1: nothing changed
        Replaced, // page 1 arrived (the list is that page), or a page asked again took the
                  // place of its own rows: the list is to be shown anew
        Appended, // rows arrived and were appended (possibly none)
        ShowedStored, // page 1 failed: the stored first page is shown instead
        Stopped, // a load failed and there was nothing stored to show
    };

    // Where a failed load leaves the page: on the failed page, so that only a reload goes on;
    // or one page back (never below 1), so that the next load asks the last page that
    // answered again.
    enum class FailedPage { Kept, SteppedBack };
    // What a page-1 reply does: it is the list from now on (and is stored), or its rows are
    // appended like any other page's.
    enum class FirstPage { Replaces, Appends };

    // When a failed load shows the stored first page: when page 1 failed, in place of the
    // rows (the home feed); or whichever page failed, but only while the list is still empty,
    // so stored rows never mix with rows shown (the home tab's picks).
    enum class Fallback { FirstPageFailed, WhileEmpty };

    // What a later page that is already listed does when it is asked again (a screen that
    // asks its current page on every appearance): its rows are appended once more (kept
    // once each where `rowKey` is set), or the new rows take the place of the ones that
    // page brought, so a page asked again is never listed twice.
    enum class RepeatedPage { Appended, ReplacesItsRows };

    FailedPage failedPage = FailedPage::Kept;
    FirstPage firstPage = FirstPage::Replaces;
    Fallback fallback = Fallback::FirstPageFailed;
    RepeatedPage repeatedPage = RepeatedPage::Appended;
    // A failure this answers yes to shows nothing stored (a code saying there is nothing).
    std::function<bool(const QVariant &payload)> hidesStored;
    // Where the first page is kept between runs; both may be left empty. The stored page is
    // what a failed page 1 shows in place of the rows.
    std::function<void(const QVariantList &)> saveFirstPage;
    std::function<std::optional<QVariantList>()> loadFirstPage;
    // When set, rows with a key already listed are not added again, whichever reply brings
    // them back.
    std::function<QString(const QVariantMap &)> rowKey;

    // Pull-down and the first load: page 1, and every older load becomes stale.
    Ticket reload();
    // Pull-up: the next page, or nothing while paging is stopped by a failure.
    std::optional<Ticket> nextPage();
    // The current page, changing nothing.
    Ticket current() const { return {m_page, m_generation}; }
    // The current page asked again (a re-poll); paging may go on after it.
    Ticket again();
    // One page back, never below page 1, so that `again` asks the page before.
    void stepBack();
    // Applies the completion of the load `ticket` started. A failure's payload is not read;
    // a success's payload is its list of rows. Anything else counts as no rows, except for a
    // first page that replaces the list: that is no page at all, and counts as a failure.
    Outcome apply(const Ticket &ticket, bool ok, const QVariant &payload);
    // The load `ticket` started got no answer at all: that page is not known to be missing,
    // so the next pull-up asks for it again instead of stopping the list for good.
    void lost(const Ticket &ticket);
    // Takes a row out of the list by identity; false when it is no longer listed.
    bool remove(const Row &row);

    bool isCurrent(const Ticket &ticket) const { return ticket.generation == m_generation; }
    // Whether the reply of `ticket` is one `apply` would take: a load of the latest reload,
    // and, for a later page where page 1 replaces the list, one that comes after page 1.
    bool accepts(const Ticket &ticket) const;
    qint64 page() const { return m_page; }
    bool canMove() const { return m_canMove; }
    const QList<Row> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    Row row(int index) const;
    // Where the rows of the last Appended outcome start; count() when none were added.
    int appendedFrom() const { return m_appendedFrom; }

    // What the video page reports when it leaves, copied into the row it was opened with:
    // each of the four keys takes the reported value, and a key not reported is removed.
    static void applyResult(QVariantMap &row, const QVariantMap &result);
    static const QStringList &resultKeys();

private:
    void setRows(const QVariantList &list);
    void appendRows(const QVariantList &list, qint64 page);
    void replacePageRows(qint64 page, const QVariantList &list);
    bool addRow(const QVariant &item, qint64 page, qsizetype at);

    QList<Row> m_rows;
    // The page each row came with, index for index with the rows.
    QList<qint64> m_rowPages;
    QSet<QString> m_keys;
    qint64 m_page = 1;
    bool m_canMove = false;
    quint64 m_generation = 0;
    // Page 1 of the current reload has replaced the list: later pages may follow it.
    bool m_firstPageIn = false;
    int m_appendedFrom = 0;
};
