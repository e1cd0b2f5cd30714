/*
 * Keeps one cell widget per item and places the cells side by side in the scroll view's content.
 * Setting the data source only stores its two callbacks; reloadData() then asks for the count,
 * adjusts the cells, lays them out and has them filled. Changes to size or spacing lay out the
 * existing cells again without refilling them.
 */
#include "SlideCollectionView.h"

#include "SlideCollectionViewCell.h"

SlideCollectionView::SlideCollectionView(QWidget *parent)
    : platform::ScrollView(parent)
{
    setAlwaysBounceHorizontal(true);
    setShowsVerticalScrollIndicator(false);
}

void SlideCollectionView::setDataSource(CountSource count, CellSource fill)
{
    m_count = std::move(count);
    m_fill = std::move(fill);
}

void SlideCollectionView::setItemSize(const QSizeF &size)
{
    m_itemSize = size;
    layoutCells();
}

void SlideCollectionView::setMinimumLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    layoutCells();
}

void SlideCollectionView::setMinimumInteritemSpacing(qreal spacing)
{
    m_itemSpacing = spacing;
    layoutCells();
}

void SlideCollectionView::reloadData()
{
    // Without a count callback, or with a negative count, the strip becomes empty.
    const int count = m_count ? qMax(0, m_count()) : 0;
    while (m_cells.size() > count)
        delete m_cells.takeLast();
    while (m_cells.size() < count) {
        auto *cell = new SlideCollectionViewCell(contentView());
        // The row can be captured for good because cells are added and removed only at the end.
        const int row = int(m_cells.size());
        connect(cell, &SlideCollectionViewCell::selected, this, [this, row] {
            // A release that belongs to a scroll drag doesn't pick the cell.
            if (m_select && !isDragging())
                m_select(row);
        });
        cell->show();
        m_cells.append(cell);
    }
    // Cells get their geometry before they are filled, so the callback can rely on their size.
    layoutCells();
    if (m_fill)
        for (int row = 0; row < m_cells.size(); ++row)
            m_fill(m_cells[row], row);
}

SlideCollectionViewCell *SlideCollectionView::cellForItem(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells[row] : nullptr;
}

QRectF SlideCollectionView::frameForItem(int row) const
{
    // Scrolling sideways, the items of a column follow each other left to right, spaced by
    // the line spacing; a strip as high as one item holds one row.
    return QRectF(row * (m_itemSize.width() + m_lineSpacing), 0, m_itemSize.width(),
                  m_itemSize.height());
}

void SlideCollectionView::layoutCells()
{
    for (int row = 0; row < m_cells.size(); ++row)
        m_cells[row]->setGeometry(frameForItem(row).toRect());
    // Gaps lie only between cells: three of width 50 with spacing 10 give 3 * 50 + 2 * 10 = 170.
    const qreal width = m_cells.isEmpty()
        ? 0
        : m_cells.size() * m_itemSize.width() + (m_cells.size() - 1) * m_lineSpacing;
    setContentSize(QSizeF(width, m_itemSize.height()));
}
