/*
 * Turns scrolling past the end of a list into refresh states and holds the strip open while
 * refreshing. Offset changes move the strip and switch between Idle and Pulling during a drag; the
 * end of the drag starts refreshing from Pulling. setState() then does the visible work, changing
 * the bottom inset and the offset, and undoes it on leaving Refreshing. The geometry rests on
 * m_originalInset, the inset without the strip's own addition.
 */
#include "RefreshBackFooter.h"

#include "ScrollView.h"

#include "platform/core/Clock.h"

namespace platform {

RefreshBackFooter::RefreshBackFooter(std::function<void()> refreshingAction)
    : RefreshComponent(std::move(refreshingAction))
{
    setObjectName("refreshFooter");
}

void RefreshBackFooter::prepare()
{
    resize(width(), 44);
}

qreal RefreshBackFooter::heightForContentBreakView() const
{
    // Both callers must have checked m_scrollView first. A view 480 high with a top inset of 64
    // has room for 416, so content of 600 gives 184 and content of 300 gives -116.
    const qreal room = m_scrollView->height() - m_originalInset.bottom() - m_originalInset.top();
    return m_scrollView->contentSize().height() - room;
}

qreal RefreshBackFooter::happenOffsetY() const
{
    const qreal deltaH = heightForContentBreakView();
    // This is the offset at which the strip's edge is just reached: 184 - 64 = 120 in that
    // example, or the resting offset of -64 for short content.
    return deltaH > 0 ? deltaH - m_originalInset.top() : -m_originalInset.top();
}

void RefreshBackFooter::reposition()
{
    if (!m_scrollView)
        return;
    const QPointF offset = m_scrollView->contentOffset();
    const qreal contentY
        = qMax(m_scrollView->contentSize().height(),
               m_scrollView->height() - m_originalInset.top() - m_originalInset.bottom());
    // The strip is a child of the scroll view itself, so the offset is subtracted to make it
    // travel with the content.
    setGeometry(qRound(-offset.x()), qRound(contentY - offset.y()), m_scrollView->width(),
                height());
    raise();
}

void RefreshBackFooter::scrollViewContentOffsetDidChange()
{
    reposition();
    // A height of 0 would also make the division below fail.
    if (!m_scrollView || state() == Refreshing || height() <= 0)
        return;
    const qreal offsetY = m_scrollView->contentOffset().y();
    const qreal happen = happenOffsetY();
    if (offsetY <= happen)
        return;
    const qreal percent = (offsetY - happen) / height();
    if (state() == NoMoreData) {
        setPullingPercent(percent);
        return;
    }
    if (m_scrollView->isDragging()) {
        setPullingPercent(percent);
        // With an edge at 120 and a height of 44, offset 142 is half pulled, and only beyond 164
        // does letting go refresh.
        const qreal pullingOffsetY = happen + height();
        if (state() == Idle && offsetY > pullingOffsetY)
            setState(Pulling);
        else if (state() == Pulling && offsetY <= pullingOffsetY)
            setState(Idle);
    } else if (percent < 1) {
        setPullingPercent(percent);
    }
}

void RefreshBackFooter::scrollViewPanStateDidChange(bool dragging)
{
    if (!dragging && state() == Pulling)
        beginRefreshing();
}

void RefreshBackFooter::setState(State state)
{
    // Read before the base class overwrites it, since the branches below depend on the transition.
    const State old = this->state();
    RefreshComponent::setState(state);
    if (!m_scrollView)
        return;
    if (state == Refreshing && old != Refreshing) {
        qreal bottom = height() + m_originalInset.bottom();
        // Short content needs the missing height added too. With no insets, a 480 view and content
        // of 300, the bottom becomes 44 + 180 = 224, just enough to scroll by the strip's 44.
        const qreal deltaH = heightForContentBreakView();
        if (deltaH < 0)
            bottom -= deltaH;
        QMarginsF inset = m_scrollView->contentInset();
        inset.setBottom(bottom);
        setScrollInset(inset);
        if (!m_scrollView->isDragging())
            m_scrollView->setContentOffset(
                QPointF(m_scrollView->contentOffset().x(), happenOffsetY() + height()), true);
        QPointer<RefreshBackFooter> self(this);
        // The action waits for the strip to slide in and is skipped if the state has left
        // Refreshing by then.
        Timer::singleShot(slideInMs, this, [self] {
            if (self && self->state() == Refreshing)
                self->executeRefreshingCallback();
        });
    } else if ((state == Idle || state == NoMoreData) && old == Refreshing) {
        QMarginsF inset = m_scrollView->contentInset();
        inset.setBottom(m_originalInset.bottom());
        setScrollInset(inset);
        setPullingPercent(0);
        // The smaller inset can leave the offset beyond the new end, so the list slides back
        // unless a finger still holds it.
        const QPointF max = m_scrollView->maximumOffset();
        if (!m_scrollView->isDragging() && m_scrollView->contentOffset().y() > max.y())
            m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), max.y()),
                                           true);
    }
}

} // namespace platform
