// Swipe to delete: a row the data source lets be edited slides left under a horizontal drag
// and uncovers the red delete button; it stays open past half the button's width and closes
// on the next touch or swipe elsewhere in the table.
#include "TableView.h"

#include "Animation.h"
#include "Button.h"
#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "View.h"

#include <QMouseEvent>

namespace platform {

// The title's size hint plus 30, but at least 74: a hint of 40 gives 74, one of 60 gives 90. It
// changes with the title.
int TableView::deleteButtonWidth() const
{
    return qMax(74, m_deleteButton->sizeHint().width() + 30);
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    // Rows take their own touches; what reaches the table itself landed where no row is
    // (below the last one, between sections), and ends a swipe all the same.
    if (event->button() == Qt::LeftButton && m_swipeOpen)
        closeSwipe(true);
    ScrollView::mousePressEvent(event);
}

bool TableView::canSwipe(const QPoint &position) const
{
    // With a row open, a sideways drag is taken wherever it starts, even off the rows, so that
    // beginSwipe can deal with the open row.
    if (m_swipeOpen)
        return true;
    if (!m_dataSource)
        return false;
    const IndexPath path
        = indexPathForRowAtPoint(QPointF(position.x(), position.y() + contentOffset().y()));
    return path.isValid()
        && m_dataSource->canEditRowAtIndexPath(const_cast<TableView *>(this), path);
}

void TableView::beginSwipe(const QPoint &position)
{
    // The position is relative to the visible part of the table, rows are looked up in content
    // coordinates: y 100 with the content scrolled by 300 asks for the row at 400.
    const IndexPath path
        = indexPathForRowAtPoint(QPointF(position.x(), position.y() + contentOffset().y()));
    if (m_swipeOpen && path != m_swipePath) {
        closeSwipe(true);
        m_swipePath = {-1, -1};
        return;
    }
    // A slide still running would go on setting the offset against the finger.
    if (m_swipeAnimation)
        m_swipeAnimation->cancel();
    m_swipePath = path;
    if (!path.isValid())
        return;
    QString title;
    if (m_delegate)
        title = m_delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(this, path);
    // Set before the first swipeMoved, which takes its limit from the button's size hint. An empty
    // title, or no delegate, gives the default one.
    m_deleteButton->setTitle(title.isEmpty() ? QStringLiteral("删除") : title);
    m_deleteButton->setTitleFont(ViewHelpers::systemFont(17));
}

void TableView::setSwipeOffset(qreal offset)
{
    m_swipeOffset = offset;
    TableViewCell *cell = cellForRowAtIndexPath(m_swipePath);
    if (!cell) {
        m_deleteButton->hide();
        return;
    }
    cell->move(qRound(offset), cell->y());
    const int w = deleteButtonWidth();
    // The button stands still at the right edge, beneath the cell, and the sliding cell uncovers
    // it: in a table 320 wide with a button of 90 it starts at 230, and an offset of -30 shows its
    // last 30 pixels.
    m_deleteButton->setGeometry(width() - w, cell->y(), w, cell->height());
    m_deleteButton->setVisible(offset < 0);
    m_deleteButton->stackUnder(cell);
}

void TableView::swipeMoved(qreal dx)
{
    if (!m_swipePath.isValid())
        return;
    // The row may go 40 past the button and never right of its resting place. With a button of 90,
    // a move of -30 from -120 stops at -130.
    const qreal limit = -deleteButtonWidth() - 40;
    setSwipeOffset(qBound(limit, m_swipeOffset + dx, 0.0));
}

void TableView::swipeEnded()
{
    if (!m_swipePath.isValid())
        return;
    const int w = deleteButtonWidth();
    // Exactly half is not enough: with a button of 90, -45 slides back and -46 opens.
    const bool open = m_swipeOffset < -w / 2.0;
    const qreal start = m_swipeOffset;
    const qreal target = open ? -w : 0;
    m_swipeOpen = open;
    QPointer<TableView> self(this);
    m_swipeAnimation = Animation::start(
        this, 200,
        [self, start, target](qreal t) {
            if (self)
                self->setSwipeOffset(start + (target - start) * t);
        },
        [self, open] {
            // An open row keeps its path and button, since beginSwipe compares the path with the
            // next row touched and closeSwipe finds the cell by it.
            if (self && !open) {
                self->m_deleteButton->hide();
                self->m_swipePath = {-1, -1};
            }
        });
}

void TableView::closeSwipe(bool animated)
{
    if (m_swipeAnimation)
        m_swipeAnimation->cancel();
    if (!m_swipeOpen && m_swipeOffset == 0) {
        m_deleteButton->hide();
        return;
    }
    m_swipeOpen = false;
    if (!animated || !m_swipePath.isValid()) {
        // This must come before the path is cleared, because setSwipeOffset finds the cell to move
        // back through m_swipePath.
        setSwipeOffset(0);
        m_deleteButton->hide();
        m_swipePath = {-1, -1};
        return;
    }
    const qreal start = m_swipeOffset;
    QPointer<TableView> self(this);
    m_swipeAnimation = Animation::start(
        this, 200,
        [self, start](qreal t) {
            if (self)
                self->setSwipeOffset(start * (1 - t));
        },
        [self] {
            if (!self)
                return;
            self->m_deleteButton->hide();
            self->m_swipePath = {-1, -1};
        });
}

} // namespace platform
