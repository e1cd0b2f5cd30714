#pragma once

#include "common/PagedList.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class MJDIYBackFooter;

// The questions asked on one programme, shown in a screen's table: page 1 on every
// appearance, later pages by the pull-up footer and inserted at the end, replies of older
// loads dropped. Each row's height is measured once, by the row's own rule, without
// building a row.
class QuestionListPages
{
public:
    using Measure = qreal (*)(const QVariantMap &row);
    explicit QuestionListPages(Measure measure);

    // Puts the pull-up footer, which calls `pullUp`, on `table`; replies reach only a live
    // `owner`.
    void attach(platform::TableView *table, QObject *owner, std::function<void()> pullUp);

    // Page 1 again; a page that failed before no longer stops the list.
    void reload(const QString &demandId);
    // The page the list has come to, once more.
    void loadCurrent(const QString &demandId);
    void more(const QString &demandId);

    const PagedList &list() const { return m_list; }
    MJDIYBackFooter *footer() const { return m_footer; }
    int count() const { return m_list.count(); }
    PagedList::Row row(int index) const { return m_list.row(index); }
    qreal height(int index);

    // The row of question `index`: a `Cell` reused from `table` under `identifier`, filled
    // from the question.
    template<class Cell>
    Cell *cell(platform::TableView *table, int index, const QString &identifier) const
    {
        auto *row = qobject_cast<Cell *>(table->dequeueReusableCell(identifier));
        if (!row) {
            row = new Cell(platform::TableViewCell::Style::Default, identifier);
            row->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        }
        if (const PagedList::Row question = m_list.row(index))
            row->setDic(*question);
        return row;
    }

private:
    void load(const QString &demandId, const PagedList::Ticket &ticket);

    Measure m_measure;
    PagedList m_list;
    std::vector<qreal> m_heights;
    QPointer<platform::TableView> m_table;
    QPointer<QObject> m_owner;
    MJDIYBackFooter *m_footer = nullptr;
};
