/*
 * Feeds one paged list of questions into a table. reload(), loadCurrent() and more() each take a
 * ticket from m_list and pass it to load(); the reply goes through m_list.apply(), whose outcome
 * tells showPage() what changed. attach() has to come first, because replies use the table and
 * footer it stores. Row heights are cached by index beside the list.
 */
#include "QuestionListPages.h"

#include "common/CurrentUser.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/PagedRows.h"
#include "platform/ui/TableView.h"
#include "tabbar/content/core/QuestionPost.h"

QuestionListPages::QuestionListPages(Measure measure)
    : m_measure(measure)
{ }

void QuestionListPages::attach(platform::TableView *table, QObject *owner,
                               std::function<void()> pullUp)
{
    m_table = table;
    m_owner = owner;
    m_footer = new MJDIYBackFooter(std::move(pullUp));
    table->setRefreshFooter(m_footer);
}

void QuestionListPages::reload(const QString &demandId)
{
    load(demandId, m_list.reload());
}

void QuestionListPages::loadCurrent(const QString &demandId)
{
    load(demandId, m_list.current());
}

void QuestionListPages::more(const QString &demandId)
{
    // Without a next ticket nothing is requested.
    if (const std::optional<PagedList::Ticket> next = nextPageOrStop(m_list, m_footer))
        load(demandId, *next);
}

void QuestionListPages::load(const QString &demandId, const PagedList::Ticket &ticket)
{
    QDVNetworkManager::share()->V3getQuestionList(
        QuestionPost::listQuery(CurrentUser::userId(), demandId, ticket.page),
        [this, ticket](const QVariant &result, bool success) {
            // m_table turns null when the table is destroyed, while m_footer is a raw pointer, so
            // this test has to precede its use.
            if (!m_table)
                return;
            m_footer->endRefreshing();
            // A successful reply that is not a list counts as a failure, and its result is passed
            // to apply() unconverted.
            const bool ok = success && result.typeId() == QMetaType::QVariantList;
            const QVariant rows = ok ? QVariant(QuestionPost::questions(result.toList())) : result;
            const PagedList::Outcome outcome = m_list.apply(ticket, ok, rows);
            if (outcome == PagedList::Outcome::Replaced)
                m_heights.clear();
            // No first page is stored for questions, so none is ever shown from the store.
            showPage(m_table, m_list, outcome);
        },
        m_owner);
}

qreal QuestionListPages::height(int index)
{
    const PagedList::Row row = m_list.row(index);
    if (!row)
        return 0;
    // Rows are measured once; the list only replaces or appends.
    if (m_heights.size() < size_t(m_list.count()))
        m_heights.resize(size_t(m_list.count()), -1);
    // -1 marks a row not yet measured. Growing from 20 to 40 rows keeps the first 20 heights.
    qreal &height = m_heights[size_t(index)];
    if (height < 0)
        height = m_measure(*row);
    return height;
}
