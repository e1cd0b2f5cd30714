/*
 * Shifts visible rows sideways according to how far they have risen above the table's bottom edge.
 * An offset change runs the base class handling first, then updateVisibleCells, which takes the
 * content rectangle of each visible row, subtracts the scroll offset and hands the cell to
 * updateOriginXForCell. No slide state is kept between calls: x is worked out afresh from the
 * position, so scrolling back retraces the slide.
 */
#include "ADCustomTableView.h"

#include "platform/ui/TableViewCell.h"

#include <cmath>

ADCustomTableView::ADCustomTableView(QWidget *parent, Style style)
    : platform::TableView(parent, style)
{
    setObjectName("ADCustomTableView");
}

ADCustomTableView::ADCustomTableView(const QRect &frame, Style style, QWidget *parent)
    : platform::TableView(frame, style, parent)
{
    setObjectName("ADCustomTableView");
}

void ADCustomTableView::offsetChanged(const QPointF &old)
{
    platform::TableView::offsetChanged(old);
    updateVisibleCells();
}

void ADCustomTableView::updateVisibleCells()
{
    const QPointF offset = contentOffset();
    for (const platform::IndexPath &path : indexPathsForVisibleRows()) {
        platform::TableViewCell *cell = cellForRowAtIndexPath(path);
        if (!cell)
            continue;
        const QRectF origin = rectForRowAtIndexPath(path);
        const QRectF inTable = origin.translated(-offset);
        updateOriginXForCell(cell, inTable.translated(pos()), origin);
    }
}

void ADCustomTableView::updateOriginXForCell(QWidget *cell, const QRectF &cellRect,
                                             const QRectF &originCellRect)
{
    const qreal cw = cell->width();
    const qreal ch = cell->height();
    const qreal th = height();
    const qreal s = m_appearanceSpeed;
    // Measured from the table's own bottom edge, wherever the table sits in its parent.
    const qreal y = cellRect.top() - pos().y();
    qreal x = 0;
    if (ch > 0 && s > 0) {
        // x falls from the full width at the bottom edge to 0 once the row has risen by ch / s.
        // With cw 320, ch 44, th 480 and s 1, a row at y 458 gets 320 * (1 - 22 / 44) = 160.
        x = cw * (1 + s * (y - th) / ch);
        if (x > cw)
            x = cw;
        else if (x < 0)
            x = 0;
        // Rows of the first screen were seen in place and stay there.
        else if (originCellRect.left() >= 0 && originCellRect.left() < width()
                 && originCellRect.top() >= 0 && originCellRect.top() < th)
            x = 0;
    }
    cell->setGeometry(qRound(x), cell->y(), cell->width(), cell->height());
}
