/*
 * Shows a movable content widget through a fixed view, placed by the content offset. Drags, wheel
 * turns, animations and direct calls all change the offset through applyOffset(), which moves the
 * content before it tells listeners. A drag runs through beginDragging(), dragBy() and
 * endDragging(), after which settle() finds the resting offset within the insets; the wheel uses
 * the same path and lets a timer end the drag. Changing the insets or the content size does not
 * itself move the offset.
 */
#include "ScrollView.h"

#include "Animation.h"
#include "RefreshComponent.h"
#include "ScrollAreaIndicator.h"
#include "ScrollViewDelegate.h"
#include "TouchTracker.h"

#include "platform/core/Clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

namespace platform {

namespace {

// The thin bar that shows where the visible part lies while the view moves.
class ScrollIndicator : public QWidget
{
public:
    explicit ScrollIndicator(ScrollView *view)
        : QWidget(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override { ScrollAreaIndicator::paintBar(this); }
};

} // namespace

ScrollView::ScrollView(QWidget *parent)
    : QWidget(parent)
{
    TouchTracker::install();
    setProperty("velmoraForwardsTouches", true);
    m_content = new QWidget(this);
    m_content->setObjectName("contentView");
    m_indicator = new ScrollIndicator(this);
    m_wheelTimer = new Timer(this);
    m_wheelTimer->setSingleShot(true);
    m_wheelTimer->setInterval(wheelIdleMs);
    // A drag may already have ended by another way, so the timer ends only one still running.
    connect(m_wheelTimer, &Timer::timeout, this, [this] {
        if (m_dragging)
            endDragging();
    });
    layoutContentView();
}

ScrollView::~ScrollView() = default;

void ScrollView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
    backgroundColorChanged();
}

void ScrollView::paintEvent(QPaintEvent *)
{
    if (m_background.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    m_showsVertical = shows;
    updateIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    m_showsHorizontal = shows;
    updateIndicators();
}

void ScrollView::setContentSize(const QSizeF &size)
{
    if (m_contentSize == size)
        return;
    m_contentSize = size;
    layoutContentView();
    Q_EMIT contentSizeChanged();
}

void ScrollView::setContentInset(qreal top, qreal left, qreal bottom, qreal right)
{
    // QMarginsF takes left, top, right, bottom, unlike this method's parameters.
    const QMarginsF inset(left, top, right, bottom);
    if (inset == m_inset)
        return;
    m_inset = inset;
    Q_EMIT contentInsetChanged();
}

// Insets give negative offsets: a top inset of 54 makes the content rest at y = -54, leaving 54
// points free above it.
QPointF ScrollView::minimumOffset() const
{
    return QPointF(-m_inset.left(), -m_inset.top());
}

QPointF ScrollView::maximumOffset() const
{
    // Content 1000 high with a bottom inset of 20 in a view 600 high gives 420. Content that fits
    // would give less than the minimum, so it is raised to it; clamped() relies on low never
    // exceeding high.
    const QPointF min = minimumOffset();
    return QPointF(qMax(min.x(), m_contentSize.width() + m_inset.right() - width()),
                   qMax(min.y(), m_contentSize.height() + m_inset.bottom() - height()));
}

bool ScrollView::scrollsHorizontally() const
{
    return m_alwaysBounceHorizontal || m_contentSize.width() > width();
}

bool ScrollView::scrollsVertically() const
{
    if (m_alwaysBounceVertical || m_contentSize.height() > height())
        return true;
    // A view that scrolls neither way still bounces vertically, as lists do.
    return !scrollsHorizontally() && m_bounces;
}

QPointF ScrollView::clamped(const QPointF &offset) const
{
    const QPointF min = minimumOffset();
    const QPointF max = maximumOffset();
    return QPointF(qBound(min.x(), offset.x(), max.x()), qBound(min.y(), offset.y(), max.y()));
}

// Halves the distance beyond an edge: with the edge at 0, a raw -100 becomes -50. Without bouncing
// the value stops at the edge. An axis that does not scroll keeps its present offset whatever the
// finger does.
QPointF ScrollView::rubberBanded(const QPointF &raw) const
{
    const QPointF min = minimumOffset();
    const QPointF max = maximumOffset();
    auto band = [this](qreal value, qreal low, qreal high) {
        if (value < low)
            return m_bounces ? low + (value - low) * 0.5 : low;
        if (value > high)
            return m_bounces ? high + (value - high) * 0.5 : high;
        return value;
    };
    return QPointF(scrollsHorizontally() ? band(raw.x(), min.x(), max.x()) : m_offset.x(),
                   scrollsVertically() ? band(raw.y(), min.y(), max.y()) : m_offset.y());
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    // A running animation would overwrite the new offset on its next step. The offset is not
    // clamped here, so callers may place the content past its edges.
    if (m_animation)
        m_animation->cancel();
    if (animated) {
        animateTo(offset, springMs);
        return;
    }
    applyOffset(offset);
}

void ScrollView::applyOffset(const QPointF &offset)
{
    // An unchanged offset sends no signal and no delegate call.
    if (offset == m_offset)
        return;
    const QPointF old = m_offset;
    // Stored before offsetChanged(), since layoutContentView() reads the new value from the
    // member.
    m_offset = offset;
    offsetChanged(old);
    updateIndicators();
    Q_EMIT didScroll();
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

void ScrollView::offsetChanged(const QPointF &)
{
    layoutContentView();
}

void ScrollView::layoutContentView()
{
    // At least as large as the view, so short content still fills it. Rounding up keeps a
    // fractional last point from being cut off.
    const QSizeF size = m_contentSize.expandedTo(QSizeF(width(), height()));
    m_content->setGeometry(qRound(-m_offset.x()), qRound(-m_offset.y()), qCeil(size.width()),
                           qCeil(size.height()));
}

void ScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContentView();
    updateIndicators();
}

void ScrollView::updateIndicators()
{
    // Siblings created or raised later would otherwise cover the bar.
    m_indicator->raise();
    const bool moving = m_dragging || isScrollAnimating();
    if (!moving || !m_showsVertical || m_contentSize.height() <= height() || height() <= 0) {
        m_indicator->hide();
        return;
    }
    // A view 600 high over 2400 of content without insets gets a bar of 150, leaving a span of
    // 450. At offset 900 of 1800, t is 0.5 and the bar sits at 225. Over-scroll takes t outside 0
    // to 1, so it is bounded and the bar stops at the end.
    const qreal total = m_contentSize.height() + m_inset.top() + m_inset.bottom();
    const qreal length = qMax<qreal>(20, height() * height() / total);
    const qreal span = height() - length;
    const qreal max = maximumOffset().y() - minimumOffset().y();
    const qreal t = max > 0 ? (m_offset.y() - minimumOffset().y()) / max : 0;
    m_indicator->setGeometry(width() - 5, qRound(qBound<qreal>(0, t, 1) * span), 3, qRound(length));
    m_indicator->show();
}

bool ScrollView::isScrollAnimating() const
{
    return m_animation && m_animation->isRunning();
}

void ScrollView::animateTo(const QPointF &target, int durationMs)
{
    if (m_animation)
        m_animation->cancel();
    const QPointF start = m_offset;
    // The callbacks hold a guarded pointer, so they do nothing once the view is gone.
    QPointer<ScrollView> self(this);
    m_animation = Animation::start(
        this, durationMs,
        [self, start, target](qreal t) {
            if (self)
                self->applyOffset(start + (target - start) * t);
        },
        [self] {
            if (!self)
                return;
            // Springing back after a drag also comes through here, so the delegate gets this call
            // for it as well as for animated offset changes.
            self->updateIndicators();
            if (self->m_delegate)
                self->m_delegate->scrollViewDidEndScrollingAnimation(self);
        },
        Animation::Curve::EaseOut);
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    QPointF target = m_offset;
    // The far edges are handled first and the near edges last, so the top left wins when the
    // rectangle is larger than the view. At offset 0 in a view 600 high, a rectangle from 500 to
    // 1300 first gives 700, then 500.
    if (rect.right() > m_offset.x() + width())
        target.setX(rect.right() - width());
    if (rect.left() < target.x())
        target.setX(rect.left());
    if (rect.bottom() > m_offset.y() + height())
        target.setY(rect.bottom() - height());
    if (rect.top() < target.y())
        target.setY(rect.top());
    setContentOffset(clamped(target), animated);
}

void ScrollView::beginDragging()
{
    if (m_dragging)
        return;
    // Catches the content where it is, so that a drag can interrupt a spring or an animated
    // scroll.
    if (m_animation)
        m_animation->cancel();
    m_dragging = true;
    // dragBy() measures from this offset, and settle() uses it to tell which page the drag left.
    m_dragStartOffset = m_offset;
    m_dragTotal = QPointF();
    Q_EMIT draggingChanged(true);
    if (m_delegate)
        m_delegate->scrollViewWillBeginDragging(this);
}

void ScrollView::dragBy(const QPointF &fingerDelta)
{
    if (!m_dragging)
        beginDragging();
    // The offset is worked out anew from the start and the whole finger travel. Adding banded
    // steps instead would halve distances already halved, and moving the finger back would not
    // return the content to its place.
    m_dragTotal += fingerDelta;
    const QPointF min = minimumOffset();
    const QPointF max = maximumOffset();
    // Undo the banding of the start so a drag that began over the edge keeps its place.
    auto unband = [](qreal value, qreal low, qreal high) {
        if (value < low)
            return low + (value - low) * 2;
        if (value > high)
            return high + (value - high) * 2;
        return value;
    };
    // A start at -50 with the edge at 0 counts as a raw -100; with no travel yet, banding turns it
    // back into -50. The travel is subtracted because pulling the content down lowers the offset.
    const QPointF startRaw(unband(m_dragStartOffset.x(), min.x(), max.x()),
                           unband(m_dragStartOffset.y(), min.y(), max.y()));
    applyOffset(rubberBanded(startRaw - m_dragTotal));
    // Needed even though applyOffset() does this too, because that returns early when the offset
    // stays at an edge.
    updateIndicators();
}

void ScrollView::endDragging()
{
    if (!m_dragging)
        return;
    // Otherwise a wheel timeout still pending could end a new drag begun shortly after this one.
    m_wheelTimer->stop();
    // Cleared before the signal so that listeners see isDragging() as false. settle() comes after
    // them because they may change the insets, as a refresh header opening its room does, and the
    // resting offset must follow the new ones.
    m_dragging = false;
    Q_EMIT draggingChanged(false);
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(this, false);
    settle();
    updateIndicators();
}

void ScrollView::settle()
{
    QPointF target = clamped(m_offset);
    // The size tests guard the divisions by page size below.
    if (m_paging && width() > 0 && height() > 0) {
        const QPointF moved = m_offset - m_dragStartOffset;
        // A drag turns one page at most, counted from the page it began on. With pages of 375 and
        // a start at 375, moving 80 passes the limit of 75 and gives 750; moving 50 rounds 425
        // back to 375.
        auto page = [](qreal offset, qreal start, qreal delta, qreal size) {
            // A drag past a fifth of a page turns it; otherwise the page snaps back.
            const qreal startPage = qRound(start / size);
            if (delta > size / 5)
                return (startPage + 1) * size;
            if (delta < -size / 5)
                return (startPage - 1) * size;
            return qRound(offset / size) * size;
        };
        if (scrollsHorizontally())
            target.setX(page(m_offset.x(), m_dragStartOffset.x(), moved.x(), width()));
        // Compares sizes directly because scrollsVertically() is also true for content that fits
        // and merely bounces.
        if (m_contentSize.height() > height())
            target.setY(page(m_offset.y(), m_dragStartOffset.y(), moved.y(), height()));
        // Turning past the first or last page gives a target outside the content, which this
        // brings back.
        target = clamped(target);
    }
    // Only a view already at rest reports the end of decelerating here; otherwise animateTo()
    // reports the end of its animation.
    if (target != m_offset) {
        animateTo(target, springMs);
        return;
    }
    if (m_delegate)
        m_delegate->scrollViewDidEndDecelerating(this);
}

void ScrollView::wheelEvent(QWheelEvent *event)
{
    if (!m_scrollEnabled) {
        // An ignored wheel event goes on to the parent, so an outer view can scroll instead.
        event->ignore();
        return;
    }
    QPointF delta = event->pixelDelta();
    // Without pixel deltas the wheel angle is used: one usual notch of 120 moves 60 points.
    if (delta.isNull())
        delta = QPointF(event->angleDelta()) / 120.0 * 60.0;
    // Lets an ordinary vertical wheel turn a view that scrolls only sideways.
    if (!scrollsVertically() && scrollsHorizontally() && delta.x() == 0)
        delta = QPointF(delta.y(), 0);
    if (!m_dragging)
        beginDragging();
    dragBy(delta);
    // Each event starts the wait again, so a run of notches stays one drag and settles once.
    m_wheelTimer->start();
    event->accept();
}

void ScrollView::mousePressEvent(QMouseEvent *event)
{
    // The touch tracker tells the screen of the press (at once, or once it proves a tap);
    // the scroll view keeps it.
    event->accept();
}

bool ScrollView::canSwipe(const QPoint &) const
{
    return false;
}

void ScrollView::beginSwipe(const QPoint &) { }

void ScrollView::swipeMoved(qreal) { }

void ScrollView::swipeEnded() { }

void ScrollView::setRefreshHeader(RefreshComponent *header)
{
    // Setting the same header again must stop here, or the deletion below would destroy the one
    // being passed in.
    if (m_header == header)
        return;
    // The old header is deleted at once, so this must not be called from its own methods or its
    // refreshing action. Passing null just removes it.
    if (m_header)
        delete m_header.data();
    m_header = header;
    if (header)
        header->attach(this);
}

void ScrollView::setRefreshFooter(RefreshComponent *footer)
{
    if (m_footer == footer)
        return;
    // The same ownership as for the header: replacing a footer destroys the old one at once.
    if (m_footer)
        delete m_footer.data();
    m_footer = footer;
    if (footer)
        footer->attach(this);
}

} // namespace platform

namespace platform {

RefreshComponent *ScrollView::refreshHeader() const
{
    // Null when none is set, and also after the header was destroyed elsewhere, because the member
    // is a guarded pointer.
    return m_header.data();
}

RefreshComponent *ScrollView::refreshFooter() const
{
    return m_footer.data();
}

} // namespace platform
