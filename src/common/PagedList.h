#pragma once

#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// The paging state of the home feed: which page the next load asks for, whether pulling up
// may load at all, and the rows on screen. A row is shared with the video page that opens
// it, so the state the page hands back lands in the very row that was tapped.
//
// Every load gets a ticket naming the page it asked for and the reload it belongs to. A
// reply is judged by its own ticket, never by the page number current when it arrives, and
// the replies of loads started before the latest reload are dropped.
class FeedPager
{
public:
    using Row = std::shared_ptr<QVariantMap>;

    struct Ticket
    {
        int page = 1;
        quint64 generation = 0;
    };

    enum class Outcome {
        Dropped, // a reply of an older reload: nothing changed
        Replaced, // page 1 arrived: the list is that page
        Appended, // a later page arrived and was appended
        ShowedStored, // page 1 failed: the stored first page is shown instead
        Stopped, // a load failed and there was nothing stored to show
    };

    // Where the first page is kept between runs; both may be left empty.
    std::function<void(const QVariantList &)> saveFirstPage;
    std::function<std::optional<QVariantList>()> loadFirstPage;

    // Pull-down and the first load: page 1, and every older load becomes stale.
    Ticket reload();
    // Pull-up: the next page, or nothing while paging is stopped by a failure.
    std::optional<Ticket> nextPage();
    // Applies the completion of the load `ticket` started.
    Outcome apply(const Ticket &ticket, bool ok, const QVariant &payload);

    bool isCurrent(const Ticket &ticket) const { return ticket.generation == m_generation; }
    int page() const { return m_page; }
    bool canMove() const { return m_canMove; }
    const QList<Row> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    Row row(int index) const;

    // What the video page reports when it leaves, copied into the row it was opened with:
    // each of the four keys takes the reported value, and a key not reported is removed.
    static void applyResult(QVariantMap &row, const QVariantMap &result);
    static const QStringList &resultKeys();

private:
    void setRows(const QVariantList &list);
    void appendRows(const QVariantList &list);

    QList<Row> m_rows;
    int m_page = 1;
    bool m_canMove = false;
    quint64 m_generation = 0;
};
