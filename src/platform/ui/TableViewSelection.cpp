// The table's answers about its rows (which cell shows a row, which row lies under a point,
// where a row is), scrolling to a row, and selection by tap or by call.
#include "TableView.h"

#include "TableViewCell.h"
#include "TableViewDelegate.h"

#include <algorithm>

namespace platform {

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &path) const
{
    // An entry holds null once its cell has been destroyed, so null can mean that as well as a row
    // out of sight.
    auto it = m_visible.find(flatIndex(path));
    return it != m_visible.end() ? it->second.data() : nullptr;
}

IndexPath TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (const auto &[flat, visible] : m_visible) {
        if (visible == cell)
            return pathForFlat(flat);
    }
    return {-1, -1};
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF &point) const
{
    if (m_rowTop.empty())
        return {-1, -1};
    // Finds the first row that starts below the point, then steps back one. With tops 0, 44 and
    // 88, y = 50 finds index 2 and gives row 1; y = 44 also gives row 1, as a boundary belongs to
    // the row it starts. This relies on m_rowTop being in ascending order.
    auto it = std::upper_bound(m_rowTop.begin(), m_rowTop.end(), point.y());
    const int flat = int(it - m_rowTop.begin()) - 1;
    // The row found may end above the point, which then lies in a gap between rows or below the
    // last one.
    if (flat < 0 || point.y() >= m_rowTop[flat] + m_rowHeightOf[flat])
        return {-1, -1};
    return pathForFlat(flat);
}

QList<TableViewCell *> TableView::visibleCells() const
{
    QList<TableViewCell *> cells;
    for (const auto &[flat, cell] : m_visible) {
        if (cell)
            cells.append(cell);
    }
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> paths;
    // Entries whose cell is gone are listed too, so this can be longer than visibleCells().
    for (const auto &[flat, cell] : m_visible)
        paths.append(pathForFlat(flat));
    return paths;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath &path) const
{
    const int flat = flatIndex(path);
    if (flat < 0)
        return {};
    return QRectF(0, m_rowTop[flat], width(), m_rowHeightOf[flat]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    return QRectF(0, m_sections[section].top, width(), m_sections[section].headerHeight);
}

int TableView::liveCellCount() const
{
    return int(m_viewport->findChildren<TableViewCell *>(Qt::FindDirectChildrenOnly).size());
}

void TableView::scrollToRowAtIndexPath(const IndexPath &path, ScrollPosition position,
                                       bool animated)
{
    // Row rectangles come from the stored layout, so a pending reload has to happen before they
    // are read.
    if (m_needsReload)
        reloadData();
    const QRectF row = rectForRowAtIndexPath(path);
    if (row.isNull())
        return;
    qreal y = contentOffset().y();
    switch (position) {
    case ScrollPosition::Top:
        y = row.top();
        break;
    case ScrollPosition::Middle:
        y = row.center().y() - height() / 2.0;
        break;
    case ScrollPosition::Bottom:
        y = row.bottom() - height();
        break;
    // Moves as little as possible, and not at all for a row fully in sight. With y = 100 and a
    // height of 400, a row from 480 to 524 gives y = 124.
    case ScrollPosition::None:
        if (row.top() < y)
            y = row.top();
        else if (row.bottom() > y + height())
            y = row.bottom() - height();
        break;
    }
    const QPointF min = minimumOffset();
    const QPointF max = maximumOffset();
    setContentOffset(QPointF(contentOffset().x(), qBound(min.y(), y, max.y())), animated);
}

void TableView::selectRowAtIndexPath(const IndexPath &path, bool animated, ScrollPosition position)
{
    if (m_selected.isValid()) {
        if (TableViewCell *cell = cellForRowAtIndexPath(m_selected))
            cell->setSelected(false, animated);
    }
    // A path without a row clears the selection. The delegate is not told of selections made by
    // call.
    m_selected = flatIndex(path) >= 0 ? path : IndexPath {-1, -1};
    if (TableViewCell *cell = cellForRowAtIndexPath(m_selected))
        cell->setSelected(true, animated);
    // None means no scrolling here, whereas scrollToRowAtIndexPath() takes it as the shortest move
    // that shows the row.
    if (m_selected.isValid() && position != ScrollPosition::None)
        scrollToRowAtIndexPath(m_selected, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &path, bool animated)
{
    if (TableViewCell *cell = cellForRowAtIndexPath(path))
        cell->setSelected(false, animated);
    if (path == m_selected)
        m_selected = {-1, -1};
}

void TableView::cellTapped(TableViewCell *cell)
{
    // While a row is swiped open, a tap just closes it, even if selection is off.
    if (m_swipeOpen) {
        closeSwipe(true);
        return;
    }
    if (!m_allowsSelection)
        return;
    const IndexPath path = indexPathForCell(cell);
    if (!path.isValid())
        return;
    if (m_selected.isValid() && m_selected != path) {
        // The copy is needed because deselectRowAtIndexPath() resets m_selected, and the delegate
        // must still be given the old path.
        const IndexPath old = m_selected;
        deselectRowAtIndexPath(old, false);
        if (m_delegate)
            m_delegate->didDeselectRowAtIndexPath(this, old);
    }
    m_selected = path;
    cell->setSelected(true);
    // Called last, when the selection is already up to date. Tapping the selected row again skips
    // the deselection but still reports here.
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(this, path);
}

} // namespace platform
