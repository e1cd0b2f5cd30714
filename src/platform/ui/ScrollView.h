#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

namespace platform {

class Animation;
class RefreshComponent;
class ScrollViewDelegate;
class Timer;

// The phone's scroll view. Content lives in contentView() at content coordinates and moves
// by the content offset. Unlike a Qt scroll area, the content can be pulled past its edges
// with a mouse drag or the wheel (rubber-banding at half speed) and springs back when let
// go; a refresh header or footer reads those over-scrolls. A drag that starts on a button
// or a cell inside the view takes the press away from it, as a finger would. A press inside
// first reaches the screen's touchesBegan.
class ScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    // Where subviews go (content coordinates).
    QWidget *contentView() const { return m_content; }

    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF &offset, bool animated = false);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    // Extra room around the content, in the phone's order: top, left, bottom, right.
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(qreal top, qreal left, qreal bottom, qreal right);

    // The offsets the view rests between when nothing holds it.
    QPointF minimumOffset() const;
    QPointF maximumOffset() const;

    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool bounces() const { return m_bounces; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    // Stops on multiples of the view's size when let go.
    void setPagingEnabled(bool enabled) { m_paging = enabled; }
    bool isPagingEnabled() const { return m_paging; }
    void setShowsVerticalScrollIndicator(bool shows);
    void setShowsHorizontalScrollIndicator(bool shows);

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }

    // Scrolls the least needed to show a rectangle of the content.
    void scrollRectToVisible(const QRectF &rect, bool animated);

    bool isDragging() const { return m_dragging; }
    bool isScrollAnimating() const;

    void setDelegate(ScrollViewDelegate *delegate) { m_delegate = delegate; }
    ScrollViewDelegate *scrollDelegate() const { return m_delegate; }

    // The pull-to-refresh components (the view owns them).
    void setRefreshHeader(RefreshComponent *header);
    RefreshComponent *refreshHeader() const;
    void setRefreshFooter(RefreshComponent *footer);
    RefreshComponent *refreshFooter() const;

    // Scrolls the way the user does: a drag that moves the content by (dx, dy) points
    // (positive dy pulls the content down), then lets go. Used by the wheel and by tests.
    void beginDragging();
    void dragBy(const QPointF &fingerDelta);
    void endDragging();

    // Length of the spring back and of animated offset changes.
    static constexpr int springMs = 300;
    // Wheel scrolling counts as one drag that ends this long after the last notch.
    static constexpr int wheelIdleMs = 150;

Q_SIGNALS:
    void didScroll();
    void draggingChanged(bool dragging);
    void contentSizeChanged();
    void contentInsetChanged();

protected:
    // After the background colour changed.
    virtual void backgroundColorChanged() { }
    // Called after the offset changed; the base moves the content view.
    virtual void offsetChanged(const QPointF &old);
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    // A sideways drag on a view that does not scroll sideways (swipe-to-delete): when
    // canSwipe() says yes for the press position, the drag goes to the three calls after it.
    virtual bool canSwipe(const QPoint &position) const;
    virtual void beginSwipe(const QPoint &position);
    virtual void swipeMoved(qreal dx);
    virtual void swipeEnded();

    void applyOffset(const QPointF &offset);
    void layoutContentView();

private:
    friend class TouchTracker;
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    QPointF clamped(const QPointF &offset) const;
    QPointF rubberBanded(const QPointF &offset) const;
    void settle();
    void animateTo(const QPointF &offset, int durationMs);
    void updateIndicators();

    QWidget *m_content = nullptr;
    QWidget *m_indicator = nullptr;
    QPointF m_offset;
    QSizeF m_contentSize;
    QMarginsF m_inset;
    QColor m_background = Qt::transparent;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_paging = false;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    bool m_dragging = false;
    QPointF m_dragStartOffset;
    QPointF m_dragTotal;
    Timer *m_wheelTimer = nullptr;
    QPointer<Animation> m_animation;
    ScrollViewDelegate *m_delegate = nullptr;
    QPointer<RefreshComponent> m_header;
    QPointer<RefreshComponent> m_footer;
};

} // namespace platform
