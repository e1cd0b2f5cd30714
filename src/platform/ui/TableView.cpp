/*
 * Shows a long list of rows with cells only for those in sight. computeLayout measures every row
 * into flat arrays indexed across all sections, and layoutVisible uses them to find the rows in
 * view, recycle the cells that left and ask the data source for new ones. Scrolling runs
 * layoutVisible alone, while a reload gives back all cells and measures again. Changes made while
 * the table is hidden or in the middle of a layout set m_needsReload, which a later show, resize
 * or the end of that layout acts on.
 */
#include "TableView.h"

#include "Animation.h"
#include "Button.h"
#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "View.h"

#include <QResizeEvent>
#include <QtMath>
#include <algorithm>

namespace platform {

namespace {
// Name of the property that marks a cell whose signals are already connected.
constexpr char tappedHooked[] = "velmoraTableHooked";
} // namespace

TableView::TableView(QWidget *parent, Style style)
    : ScrollView(parent)
    , m_style(style)
{
    setObjectName("tableView");
    // Rows do not live in the scroll view's own content widget. They sit in m_viewport, which
    // stays the size of the table while the cells are moved inside it.
    contentView()->hide();
    m_viewport = new QWidget(this);
    m_viewport->setObjectName("tableViewport");
    m_viewport->lower();
    // backgroundColorChanged writes to m_viewport, so the viewport is made before a colour is set.
    if (style == Style::Grouped)
        setBackgroundColor(QColor(239, 239, 244));
    m_deleteButton = new Button(m_viewport);
    m_deleteButton->setObjectName("deleteButton");
    m_deleteButton->setBackgroundColor(QColor(255, 59, 48));
    m_deleteButton->setTitleColor(Qt::white);
    m_deleteButton->hide();
    connect(m_deleteButton, &Button::clicked, this, [this] {
        // Copied first, so that closing the swipe cannot alter the path about to be deleted.
        const IndexPath path = m_swipePath;
        closeSwipe(false);
        // The row may have gone since the swipe opened. A section that no longer exists counts as
        // 0 rows, so nothing is committed for it.
        if (m_dataSource && numberOfRowsInSection(path.section) > path.row)
            m_dataSource->commitEditingStyle(this, TableViewDataSource::EditingStyle::Delete, path);
    });
}

TableView::TableView(const QRect &frame, Style style, QWidget *parent)
    : TableView(parent, style)
{
    setGeometry(frame);
    if (parent)
        show();
}

TableView::~TableView() = default;

// The data source is not owned. A hidden table waits for showEvent before it asks for anything.
void TableView::setDataSource(TableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    m_needsReload = true;
    if (isVisible())
        reloadData();
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    // ScrollView gets the same object, so one delegate serves both the scroll calls and the table
    // calls.
    ScrollView::setDelegate(delegate);
    m_needsReload = true;
    if (isVisible())
        reloadData();
}

void TableView::setRowHeight(qreal height)
{
    m_rowHeight = height;
    // Only marks the table; the new height shows after the next reload.
    m_needsReload = true;
}

// The view's height is read when the layout is computed, so size it before this call, and call
// again with the same view after resizing it. A replaced view is hidden, not deleted, and null
// removes the header. Cells in sight keep their rows and are merely moved.
void TableView::setTableHeaderView(QWidget *view)
{
    if (m_tableHeader && m_tableHeader != view)
        m_tableHeader->hide();
    m_tableHeader = view;
    if (view) {
        view->setParent(m_viewport);
        view->show();
    }
    computeLayout();
    layoutVisible();
}

// Works as the header does, except that it sits below the last section and moves no rows.
void TableView::setTableFooterView(QWidget *view)
{
    if (m_tableFooter && m_tableFooter != view)
        m_tableFooter->hide();
    m_tableFooter = view;
    if (view) {
        view->setParent(m_viewport);
        view->show();
    }
    computeLayout();
    layoutVisible();
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    // Cells waiting in the reuse queue are skipped; they get the current separator when
    // layoutVisible next places them.
    for (const auto &[flat, cell] : m_visible) {
        if (cell)
            configureSeparator(cell);
    }
}

void TableView::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    setSeparatorStyle(m_separatorStyle);
}

void TableView::configureSeparator(TableViewCell *cell)
{
    cell->setSeparator(m_separatorStyle == SeparatorStyle::SingleLine, m_separatorColor, 15);
}

int TableView::scrollY() const
{
    return qRound(contentOffset().y());
}

// Walks down the table once, adding up heights in y. A negative height from the delegate means no
// answer and falls back to the table's setting. For a grouped table with no delegate, no header
// view, section heights unset and 44-point rows, a first section of three rows puts them at 18, 62
// and 106, its footer at 150 and the next section at 168. The cost grows with the total number of
// rows, which is why scrolling does not come here.
void TableView::computeLayout()
{
    std::vector<Section> old;
    old.swap(m_sections);
    m_rowTop.clear();
    m_rowHeightOf.clear();
    qreal y = m_tableHeader ? m_tableHeader->height() : 0;
    const int sections
        = m_dataSource ? qMax(0, m_dataSource->numberOfSectionsInTableView(this)) : 0;
    m_sections.resize(sections);
    int flat = 0;
    for (int s = 0; s < sections; ++s) {
        Section &section = m_sections[s];
        if (s < int(old.size())) {
            // Section views handed over before stay with the table; ask again on reload.
            if (old[s].header)
                old[s].header->hide();
            if (old[s].footer)
                old[s].footer->hide();
        }
        section.top = y;
        qreal header = m_delegate ? m_delegate->heightForHeaderInSection(this, s) : -1;
        if (header < 0)
            header = m_sectionHeaderHeight >= 0 ? m_sectionHeaderHeight
                                                : (m_style == Style::Grouped ? 18 : 0);
        section.headerHeight = header;
        y += header;
        section.rowCount = qMax(0, m_dataSource->numberOfRowsInSection(this, s));
        // Index of the section's first row in the flat arrays; an empty section gets the same
        // value as the section after it.
        section.firstRow = flat;
        for (int r = 0; r < section.rowCount; ++r) {
            qreal h = m_delegate ? m_delegate->heightForRowAtIndexPath(this, {s, r}) : -1;
            if (h < 0)
                h = m_rowHeight;
            m_rowTop.push_back(y);
            m_rowHeightOf.push_back(h);
            y += h;
        }
        flat += section.rowCount;
        qreal footer = m_delegate ? m_delegate->heightForFooterInSection(this, s) : -1;
        if (footer < 0)
            footer = m_sectionFooterHeight >= 0 ? m_sectionFooterHeight
                                                : (m_style == Style::Grouped ? 18 : 0);
        section.footerHeight = footer;
        y += footer;
    }
    // Kept apart from the full height, because the table footer is placed here and appendRows
    // continues from here.
    m_sectionsBottom = y;
    if (m_tableFooter)
        y += m_tableFooter->height();
    setContentSize(QSizeF(width(), y));
}

void TableView::reloadData()
{
    // A data source may ask for a reload while layoutVisible is calling it. Rebuilding the arrays
    // and m_visible under that loop would break it, so the request waits until the layout ends.
    if (m_laying) {
        m_needsReload = true;
        return;
    }
    m_needsReload = false;
    closeSwipe(false);
    // All cells go back to the queue before the layout, so the rows in sight can be filled again
    // from the same cells.
    for (auto &[flat, cell] : m_visible) {
        if (cell)
            enqueue(cell);
    }
    m_visible.clear();
    computeLayout();
    // The selection is kept by position, and dropped only when no row has that position any more.
    if (m_selected.isValid() && flatIndex(m_selected) < 0)
        m_selected = {-1, -1};
    // A shorter list must not leave the view past its end.
    const QPointF max = maximumOffset();
    if (!isDragging() && contentOffset().y() > max.y())
        applyOffset(QPointF(contentOffset().x(), max.y()));
    layoutVisible();
}

void TableView::insertRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation)
{
    // Inside an update block the single reload in endUpdates covers this change.
    if (m_updates != 0)
        return;
    if (!appendRows(paths, animation))
        reloadData();
}

// Returns false before anything has been altered, so the caller can fall back to a full reload.
// Only the last section can grow this way: its rows are at the end of the flat arrays, so no other
// index or position shifts.
bool TableView::appendRows(const QList<IndexPath> &paths, RowAnimation animation)
{
    // Growing a long list page by page must not cost more with every page: rows added at the
    // end are measured alone and the cells already in sight stay. Anything else reloads.
    if (m_laying || m_needsReload || !m_dataSource || paths.isEmpty() || m_sections.empty())
        return false;
    const int last = int(m_sections.size()) - 1;
    if (m_dataSource->numberOfSectionsInTableView(this) != int(m_sections.size()))
        return false;
    Section &section = m_sections[last];
    const int oldCount = section.rowCount;
    const int newCount = qMax(0, m_dataSource->numberOfRowsInSection(this, last));
    // The data source must already hold the new rows: going from 20 to 25 needs exactly five
    // paths.
    if (newCount != oldCount + paths.size())
        return false;
    QList<int> rows;
    rows.reserve(paths.size());
    for (const IndexPath &path : paths) {
        if (path.section != last)
            return false;
        rows.append(path.row);
    }
    // Once sorted, the rows must run on from the old count without a gap. With 20 old rows, 21 and
    // 20 pass, while 20 and 20 or 21 and 22 do not.
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) != oldCount + i)
            return false;
    }

    const int firstNew = section.firstRow + oldCount;
    // The bottom of the last row, where the section footer began; the footer moves down below the
    // new rows.
    qreal y = m_sectionsBottom - section.footerHeight;
    for (int r = oldCount; r < newCount; ++r) {
        qreal h = m_delegate ? m_delegate->heightForRowAtIndexPath(this, {last, r}) : -1;
        if (h < 0)
            h = m_rowHeight;
        m_rowTop.push_back(y);
        m_rowHeightOf.push_back(h);
        y += h;
    }
    section.rowCount = newCount;
    m_sectionsBottom = y + section.footerHeight;
    qreal total = m_sectionsBottom;
    if (m_tableFooter)
        total += m_tableFooter->height();
    setContentSize(QSizeF(width(), total));
    layoutVisible();
    if (animation == RowAnimation::Fade) {
        for (const auto &[flat, cell] : m_visible) {
            // Older rows that happen to come into sight in the same pass are not faded.
            if (flat >= firstNew && cell)
                fadeIn(cell);
        }
    }
    return true;
}

void TableView::fadeIn(TableViewCell *cell)
{
    stopFade(cell);
    ViewHelpers::setAlpha(cell, 0);
    // The cell can be deleted while its animation is still running, so both callbacks check the
    // guard.
    QPointer<TableViewCell> guard(cell);
    m_fades.insert(cell,
                   Animation::start(
                       cell, rowFadeMs,
                       [guard](qreal t) {
                           if (guard)
                               ViewHelpers::setAlpha(guard, t);
                       },
                       [this, guard] {
                           if (guard)
                               m_fades.remove(guard);
                       },
                       Animation::Curve::Linear));
}

// Leaves the cell fully opaque. A cell that is not fading is left untouched.
void TableView::stopFade(TableViewCell *cell)
{
    const auto it = m_fades.find(cell);
    if (it == m_fades.end())
        return;
    if (it.value())
        it.value()->cancel();
    m_fades.erase(it);
    ViewHelpers::setAlpha(cell, 1);
}

// The paths are not used: the whole table is read again, so the data source must already reflect
// the deletion.
void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &)
{
    if (m_updates == 0)
        reloadData();
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &)
{
    if (m_updates == 0)
        reloadData();
}

void TableView::reloadSections(const QList<int> &)
{
    if (m_updates == 0)
        reloadData();
}

void TableView::beginUpdates()
{
    // Blocks nest, and only the outermost endUpdates reloads.
    ++m_updates;
}

void TableView::endUpdates()
{
    // A call with no matching beginUpdates does nothing.
    if (m_updates > 0 && --m_updates == 0)
        reloadData();
}

int TableView::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? m_sections[section].rowCount : 0;
}

// Gives -1 for any path outside the measured layout, which callers use as a test that the row
// exists.
int TableView::flatIndex(const IndexPath &path) const
{
    if (path.section < 0 || path.section >= int(m_sections.size()) || path.row < 0
        || path.row >= m_sections[path.section].rowCount)
        return -1;
    return m_sections[path.section].firstRow + path.row;
}

IndexPath TableView::pathForFlat(int flat) const
{
    // Finds the first section that starts after the row, then steps back. With sections of 3, 0
    // and 2 rows the first rows are 0, 3 and 3: row 2 resolves to section 0, row 2, and row 3 to
    // section 2, row 0. Row 5 belongs to no section and gives {-1, -1}.
    auto it = std::upper_bound(m_sections.begin(), m_sections.end(), flat,
                               [](int value, const Section &s) { return value < s.firstRow; });
    // Empty sections share their firstRow with the next one; step back to the one holding it.
    while (it != m_sections.begin()) {
        --it;
        if (flat < it->firstRow + it->rowCount)
            return {int(it - m_sections.begin()), flat - it->firstRow};
    }
    return {-1, -1};
}

// Returns null when no cell with this identifier is waiting, and the data source then has to make
// one. The cell leaves the queue here, and entries whose cell has been destroyed are dropped on
// the way.
TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    auto it = m_queue.find(identifier);
    if (it == m_queue.end())
        return nullptr;
    while (!it->isEmpty()) {
        QPointer<TableViewCell> cell = it->takeLast();
        if (cell) {
            cell->prepareForReuse();
            return cell;
        }
    }
    return nullptr;
}

// Takes a cell out of sight and keeps it for reuse under its identifier. It does not touch
// m_visible, so the caller must drop the entry there.
void TableView::enqueue(TableViewCell *cell)
{
    // A cell that leaves mid-fade comes back fully drawn for its next row.
    stopFade(cell);
    cell->hide();
    cell->setHighlighted(false);
    if (cell->reuseIdentifier().isEmpty()) {
        // A cell without an identifier can never be asked for again.
        cell->deleteLater();
        return;
    }
    m_queue[cell->reuseIdentifier()].append(cell);
}

void TableView::adopt(TableViewCell *cell)
{
    if (cell->parentWidget() != m_viewport)
        cell->setParent(m_viewport);
    auto it = m_queue.find(cell->reuseIdentifier());
    // A cell that is about to be shown must not remain in the queue, or it could be handed out for
    // a second row.
    if (it != m_queue.end())
        it->removeAll(cell);
    // Cells pass through here each time they are reused; without the mark one tap would arrive
    // several times.
    if (!cell->property(tappedHooked).toBool()) {
        cell->setProperty(tappedHooked, true);
        QPointer<TableViewCell> guard(cell);
        connect(cell, &TableViewCell::tapped, this, [this, guard] {
            if (guard)
                cellTapped(guard);
        });
        connect(cell, &TableViewCell::pressed, this, [this, guard] {
            // Takes back the highlight of a press that cannot select: selection is off, or a
            // swiped row is open.
            if (guard && (!m_allowsSelection || m_swipeOpen))
                guard->setHighlighted(false);
        });
    }
}

// Brings the cells into line with the scroll offset. m_laying blocks re-entry, since the data
// source and delegate called from here may scroll or reload the table.
void TableView::layoutVisible()
{
    if (m_laying || !m_dataSource)
        return;
    m_laying = true;
    const int y0 = scrollY();
    const qreal top = y0;
    const qreal bottom = y0 + height();
    const int w = width();
    // offsetChanged measures the next scroll step from this value.
    m_lastScrollY = y0;

    if (m_tableHeader)
        m_tableHeader->setGeometry(0, -y0, w, m_tableHeader->height());
    if (m_tableFooter)
        m_tableFooter->setGeometry(0, qRound(m_sectionsBottom) - y0, w, m_tableFooter->height());

    int first = 0;
    int last = -1;
    if (!m_rowTop.empty()) {
        // First row whose bottom lies below the top edge.
        auto it = std::upper_bound(m_rowTop.begin(), m_rowTop.end(), top);
        first = int(it - m_rowTop.begin()) - 1;
        if (first < 0)
            first = 0;
        // The row found may still end above the edge, when a section header or footer lies there
        // instead.
        while (first < int(m_rowTop.size()) && m_rowTop[first] + m_rowHeightOf[first] <= top)
            ++first;
        last = first - 1;
        while (last + 1 < int(m_rowTop.size()) && m_rowTop[last + 1] < bottom)
            ++last;
    }
    // Rows that left the sight give their cells back first, so the new rows can reuse them.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it->first < first || it->first > last || !it->second) {
            if (it->second)
                enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (int flat = first; flat <= last; ++flat) {
        TableViewCell *cell = nullptr;
        auto found = m_visible.find(flat);
        if (found != m_visible.end() && found->second) {
            cell = found->second;
        } else {
            const IndexPath path = pathForFlat(flat);
            cell = m_dataSource->cellForRowAtIndexPath(this, path);
            if (!cell)
                cell = new TableViewCell;
            // A cell handed out for another row in sight moves here.
            for (auto other = m_visible.begin(); other != m_visible.end(); ++other) {
                if (other->second == cell) {
                    // One cell can serve only one row. The loop must stop here, as erasing has
                    // invalidated the iterator.
                    m_visible.erase(other);
                    break;
                }
            }
            adopt(cell);
            configureSeparator(cell);
            cell->setSelected(path == m_selected);
            m_visible[flat] = cell;
        }
        // Only the swiped row is shifted sideways.
        const int x = (m_swipeOpen || m_swipeOffset != 0) && flat == flatIndex(m_swipePath)
            ? qRound(m_swipeOffset)
            : 0;
        cell->setGeometry(x, qRound(m_rowTop[flat]) - y0, w, qRound(m_rowHeightOf[flat]));
        if (!cell->isVisible())
            cell->show();
    }
    placeSectionViews(top, bottom);
    // Cleared before the reload, which would otherwise just put itself off again.
    m_laying = false;
    if (m_needsReload)
        reloadData();
}

void TableView::placeSectionViews(qreal top, qreal bottom)
{
    if (!m_delegate)
        return;
    const int y0 = scrollY();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        Section &section = m_sections[s];
        const qreal headerTop = section.top;
        if (section.headerHeight > 0 && headerTop < bottom
            && headerTop + section.headerHeight > top) {
            // Views are asked for when their section first comes into sight, and only once per
            // layout, even if the answer was null. computeLayout makes new Section records, so a
            // reload asks again.
            if (!section.headerAsked) {
                section.headerAsked = true;
                section.header = m_delegate->viewForHeaderInSection(this, s);
                if (section.header)
                    section.header->setParent(m_viewport);
            }
            if (section.header) {
                section.header->setGeometry(0, qRound(headerTop) - y0, width(),
                                            qRound(section.headerHeight));
                section.header->show();
                // Keeps the header above cells that were added to the viewport after it.
                section.header->raise();
            }
        } else if (section.header) {
            section.header->hide();
        }
        const int lastRow = section.firstRow + section.rowCount - 1;
        // The footer follows the last row, or the header when the section is empty.
        const qreal footerTop = section.rowCount > 0 ? m_rowTop[lastRow] + m_rowHeightOf[lastRow]
                                                     : section.top + section.headerHeight;
        if (section.footerHeight > 0 && footerTop < bottom
            && footerTop + section.footerHeight > top) {
            if (!section.footerAsked) {
                section.footerAsked = true;
                section.footer = m_delegate->viewForFooterInSection(this, s);
                if (section.footer)
                    section.footer->setParent(m_viewport);
            }
            if (section.footer) {
                section.footer->setGeometry(0, qRound(footerTop) - y0, width(),
                                            qRound(section.footerHeight));
                section.footer->show();
            }
        } else if (section.footer) {
            section.footer->hide();
        }
    }
}

void TableView::backgroundColorChanged()
{
    // An opaque row area lets a scroll step move the pixels it has and draw only the strip that
    // comes into sight; a see-through one has every row in sight drawn again at every step.
    const QColor color = backgroundColor();
    QPalette palette = m_viewport->palette();
    palette.setColor(QPalette::Window, color);
    m_viewport->setPalette(palette);
    // Only full opacity counts; at an alpha of 254 the viewport is already treated as see-through.
    m_viewport->setAutoFillBackground(color.alpha() == 255);
}

void TableView::offsetChanged(const QPointF &)
{
    const int y = scrollY();
    // Scrolling from 100 to 130 gives -30, which moves the existing pixels and cells up by 30.
    // layoutVisible then sets the exact positions and fills the strip that was uncovered. A jump
    // of a full height or more leaves nothing worth moving.
    const int dy = m_lastScrollY - y;
    if (dy != 0 && !m_laying && qAbs(dy) < height())
        m_viewport->scroll(0, dy);
    // Dragging the list dismisses an open delete button; an offset set from code leaves it open.
    if (m_swipeOpen && isDragging())
        closeSwipe(true);
    layoutVisible();
}

void TableView::resizeEvent(QResizeEvent *event)
{
    ScrollView::resizeEvent(event);
    m_viewport->setGeometry(rect());
    m_viewport->lower();
    // The reload measures and lays out with the new size itself, so the steps below would be
    // wasted.
    if (m_needsReload) {
        reloadData();
        return;
    }
    // Row heights are not asked for again when the width changes; only the width of the content is
    // updated.
    if (event->oldSize().width() != width())
        setContentSize(QSizeF(width(), contentSize().height()));
    layoutVisible();
}

void TableView::showEvent(QShowEvent *event)
{
    ScrollView::showEvent(event);
    // Catches up on changes made while the table was hidden.
    if (m_needsReload)
        reloadData();
}

} // namespace platform
