/*
 * Draws a centred row of page dots and turns taps into page steps. Both setters go through one
 * clamp, so the current page stays between 0 and the last page, or at 0 with no pages. Painting
 * and layout share dotRect(), and each setter asks for a repaint.
 */
#include "PageControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("pageControl");
}

PageControl::PageControl(const QRect &frame, QWidget *parent)
    : PageControl(parent)
{
    setGeometry(frame);
    if (parent)
        show();
}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = qMax(0, pages);
    // Clamps the current page again: on page 4, a cut to 3 pages moves it to 2.
    setCurrentPage(m_current);
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_current = m_pages > 0 ? qBound(0, page, m_pages - 1) : 0;
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    m_currentTint = color;
    update();
}

QRectF PageControl::dotRect(int page) const
{
    if (page < 0 || page >= m_pages)
        return {};
    // The last dot adds its size but no gap: 3 pages span two pitches plus one dot.
    const qreal row = (m_pages - 1) * dotPitch + dotSize;
    const qreal left = (width() - row) / 2.0;
    return QRectF(left + page * dotPitch, (height() - dotSize) / 2.0, dotSize, dotSize);
}

void PageControl::paintEvent(QPaintEvent *event)
{
    if (m_pages <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Only the dots that touch the damaged area are drawn, so a control of a thousand pages
    // paints what shows.
    const QRectF damaged = event->rect();
    const qreal left = dotRect(0).left();
    // One extra dot on each side makes up for the truncating division, and the bounds keep the
    // range on real pages.
    const int from = qMax(0, int((damaged.left() - left) / dotPitch) - 1);
    const int to = qMin(m_pages - 1, int((damaged.right() - left) / dotPitch) + 1);
    for (int i = from; i <= to; ++i) {
        painter.setBrush(i == m_current ? m_currentTint : m_tint);
        painter.drawEllipse(dotRect(i));
    }
}

void PageControl::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint()) || m_pages <= 0)
        return;
    const int step = event->position().x() < width() / 2.0 ? -1 : 1;
    const int before = m_current;
    setCurrentPage(m_current + step);
    // At either end the clamp undoes the step, so no signal goes out; setCurrentPage() called from
    // code never emits it.
    if (m_current != before)
        Q_EMIT valueChanged();
}

} // namespace platform
