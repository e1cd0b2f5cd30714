/*
 * Drives a pull-down strip from the scroll view's offset and drag changes. Offset changes move the
 * strip and, during a drag, switch it between Idle and Pulling; letting go while Pulling calls
 * beginRefreshing(). setState() then opens or closes room at the top through the view's top inset,
 * working from m_originalInset so that repeated refreshes do not add up.
 */
#include "RefreshHeader.h"

#include "ScrollView.h"

#include "platform/core/Clock.h"

#include <QtMath>

namespace platform {

RefreshHeader::RefreshHeader(std::function<void()> refreshingAction)
    : RefreshComponent(std::move(refreshingAction))
{
    setObjectName("refreshHeader");
}

void RefreshHeader::prepare()
{
    resize(width(), 54);
}

void RefreshHeader::reposition()
{
    if (!m_scrollView)
        return;
    const QPointF offset = m_scrollView->contentOffset();
    setGeometry(qRound(-offset.x()), qRound(-offset.y() - height()), m_scrollView->width(),
                height());
    raise();
}

void RefreshHeader::scrollViewContentOffsetDidChange()
{
    // Comes before the early return so that the strip keeps riding with the content while it
    // refreshes.
    reposition();
    if (!m_scrollView || state() == Refreshing)
        return;
    const qreal offsetY = m_scrollView->contentOffset().y();
    const qreal happenOffsetY = -m_originalInset.top();
    // An offset exactly at the edge passes, which sets the percent to 0. The height test guards
    // the division below.
    if (offsetY > happenOffsetY || height() <= 0)
        return;
    // With no original inset and a height of 54, an offset of -27 gives 0.5, and Pulling starts
    // only below -54.
    const qreal pullingOffsetY = happenOffsetY - height();
    const qreal percent = (happenOffsetY - offsetY) / height();
    if (m_scrollView->isDragging()) {
        setPullingPercent(percent);
        if (state() == Idle && offsetY < pullingOffsetY)
            setState(Pulling);
        else if (state() == Pulling && offsetY >= pullingOffsetY)
            setState(Idle);
    } else if (percent < 1) {
        setPullingPercent(percent);
    }
}

void RefreshHeader::scrollViewPanStateDidChange(bool dragging)
{
    if (!dragging && state() == Pulling)
        beginRefreshing();
}

void RefreshHeader::setState(State state)
{
    const State old = this->state();
    RefreshComponent::setState(state);
    if (!m_scrollView)
        return;
    if (state == Refreshing && old != Refreshing) {
        QMarginsF inset = m_scrollView->contentInset();
        inset.setTop(m_originalInset.top() + height());
        setScrollInset(inset);
        // A drag that let go springs to the new top by itself; otherwise slide it there.
        if (!m_scrollView->isDragging())
            m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), -inset.top()),
                                           true);
        QPointer<RefreshHeader> self(this);
        // The state is tested again because refreshing may end before the slide-in time is over.
        Timer::singleShot(slideInMs, this, [self] {
            if (self && self->state() == Refreshing)
                self->executeRefreshingCallback();
        });
    } else if (state == Idle && old == Refreshing) {
        QMarginsF inset = m_scrollView->contentInset();
        inset.setTop(m_originalInset.top());
        setScrollInset(inset);
        setPullingPercent(0);
        // An offset already below the closed room is left alone, so a user reading further down is
        // not moved.
        if (!m_scrollView->isDragging() && m_scrollView->contentOffset().y() < -inset.top())
            m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), -inset.top()),
                                           true);
    }
}

} // namespace platform
