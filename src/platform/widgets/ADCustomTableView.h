#pragma once

#include "platform/ui/TableView.h"

// A table whose rows slide in from the right as they scroll up into view from its bottom
// edge. The slide follows the scroll position, not time; rows of the first screen never
// slide.
class ADCustomTableView : public platform::TableView
{
    Q_OBJECT
public:
    explicit ADCustomTableView(QWidget *parent = nullptr, Style style = Style::Plain);
    ADCustomTableView(const QRect &frame, Style style, QWidget *parent);

    // How fast a row slides in, in row heights: 2 finishes the slide in half a row height
    // of scrolling. 0, a negative value or NaN turns the slide off.
    float appearanceSpeed() const { return m_appearanceSpeed; }
    void setAppearanceSpeed(float speed) { m_appearanceSpeed = speed; }

    void updateVisibleCells();
    // `cellRect` is the row in the coordinates of the table's parent, `originCellRect` in the
    // table's content.
    void updateOriginXForCell(QWidget *cell, const QRectF &cellRect, const QRectF &originCellRect);

protected:
    void offsetChanged(const QPointF &old) override;

private:
    float m_appearanceSpeed = 1.0f;
};
