/*
 * Ties a refresh strip to a scroll view and gives subclasses hooks for its scrolling, content size
 * and dragging. attach() connects the signals and records the view's inset; the hooks then
 * reposition the strip or change its state. Beginning and ending a refresh only go through the
 * virtual setState(), so running the action is left to a subclass calling
 * executeRefreshingCallback().
 */
#include "RefreshComponent.h"

#include "ScrollView.h"

#include <QEvent>

namespace platform {

RefreshComponent::RefreshComponent(std::function<void()> refreshingAction)
    : m_action(std::move(refreshingAction))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

RefreshComponent::~RefreshComponent() = default;

ScrollView *RefreshComponent::scrollView() const
{
    return m_scrollView.data();
}

// prepare() is virtual and would not reach the subclass from this constructor, so it waits for the
// first attach() or setState() and runs once.
void RefreshComponent::ensurePrepared()
{
    if (m_prepared)
        return;
    m_prepared = true;
    prepare();
}

void RefreshComponent::prepare() { }

void RefreshComponent::placeSubviews() { }

void RefreshComponent::attach(ScrollView *scrollView)
{
    ensurePrepared();
    if (m_scrollView)
        disconnect(m_scrollView, nullptr, this, nullptr);
    m_scrollView = scrollView;
    if (!scrollView)
        return;
    setParent(scrollView);
    m_originalInset = scrollView->contentInset();
    connect(scrollView, &ScrollView::didScroll, this,
            &RefreshComponent::scrollViewContentOffsetDidChange);
    connect(scrollView, &ScrollView::contentSizeChanged, this,
            &RefreshComponent::scrollViewContentSizeDidChange);
    connect(scrollView, &ScrollView::draggingChanged, this,
            &RefreshComponent::scrollViewPanStateDidChange);
    connect(scrollView, &ScrollView::contentInsetChanged, this, [this] {
        // Only a change made by others while idle becomes the new original. Otherwise the room
        // added for an open strip would be recorded and never given back.
        if (!m_settingInset && m_state == Idle && m_scrollView)
            m_originalInset = m_scrollView->contentInset();
    });
    scrollView->installEventFilter(this);
    // Setting a new parent hides a widget, so it has to be shown again.
    show();
    reposition();
}

void RefreshComponent::setScrollInset(const QMarginsF &inset)
{
    if (!m_scrollView)
        return;
    // Marks the change as the component's own for the inset handler connected in attach(); a
    // subclass should change the inset through here.
    m_settingInset = true;
    m_scrollView->setContentInset(inset.top(), inset.left(), inset.bottom(), inset.right());
    m_settingInset = false;
}

void RefreshComponent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSubviews();
}

bool RefreshComponent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollView && event->type() == QEvent::Resize)
        reposition();
    return QWidget::eventFilter(watched, event);
}

void RefreshComponent::setState(State state)
{
    ensurePrepared();
    m_state = state;
    update();
}

void RefreshComponent::setPullingPercent(qreal percent)
{
    m_pullingPercent = percent;
}

void RefreshComponent::beginRefreshing()
{
    setState(Refreshing);
}

void RefreshComponent::endRefreshing()
{
    setState(Idle);
}

void RefreshComponent::executeRefreshingCallback()
{
    if (m_action) {
        // The action runs from a copy, so the callable stays alive even if it deletes this
        // component.
        auto action = m_action;
        action();
    }
}

void RefreshComponent::scrollViewContentOffsetDidChange()
{
    reposition();
}

void RefreshComponent::scrollViewContentSizeDidChange()
{
    reposition();
}

void RefreshComponent::scrollViewPanStateDidChange(bool) { }

} // namespace platform
