#pragma once

#include "platform/ui/ScrollView.h"

#include <QList>
#include <functional>

class SlideCollectionViewCell;

// The preview strip's horizontal collection: one row of equal cells laid out left to
// right, filled by its data source and reporting the cell the user picks.
class SlideCollectionView : public platform::ScrollView
{
    Q_OBJECT
public:
    using CountSource = std::function<int()>;
    using CellSource = std::function<void(SlideCollectionViewCell *cell, int row)>;
    using SelectHandler = std::function<void(int row)>;

    explicit SlideCollectionView(QWidget *parent = nullptr);

    void setDataSource(CountSource count, CellSource fill);
    void setSelectHandler(SelectHandler handler) { m_select = std::move(handler); }

    // The flow layout: item size and the spacings between lines and items (points).
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF &size);
    qreal minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(qreal spacing);
    qreal minimumInteritemSpacing() const { return m_itemSpacing; }
    void setMinimumInteritemSpacing(qreal spacing);

    // Asks the data source again for the number of cells and fills every cell.
    void reloadData();
    int numberOfItems() const { return int(m_cells.size()); }
    SlideCollectionViewCell *cellForItem(int row) const;
    // Where a cell lies in content coordinates.
    QRectF frameForItem(int row) const;

private:
    void layoutCells();

    CountSource m_count;
    CellSource m_fill;
    SelectHandler m_select;
    QSizeF m_itemSize = QSizeF(50, 50);
    qreal m_lineSpacing = 10;
    qreal m_itemSpacing = 10;
    QList<SlideCollectionViewCell *> m_cells;
};
