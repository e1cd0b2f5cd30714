#pragma once

#include <QMarginsF>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

class ScrollView;

// The base of the pull-to-refresh header and footer: a strip that rides along the edge of a
// scroll view's content and runs a state machine from the view's over-scroll. Subclasses
// give the look through prepare() (once), placeSubviews() (every layout) and setState().
// The refreshing action runs after the state change to refreshing has returned (once the
// strip has slid into place), so a screen may end refreshing from inside it.
class RefreshComponent : public QWidget
{
    Q_OBJECT
public:
    enum State { Idle = 1, Pulling = 2, Refreshing = 3, WillRefresh = 4, NoMoreData = 5 };

    explicit RefreshComponent(std::function<void()> refreshingAction = {});
    ~RefreshComponent() override;

    // Time the strip takes to slide in before the action runs, and to slide out.
    static constexpr int slideInMs = 250;
    static constexpr int slideOutMs = 400;

    State state() const { return m_state; }
    virtual void setState(State state);
    bool isRefreshing() const { return m_state == Refreshing || m_state == WillRefresh; }

    void beginRefreshing();
    void endRefreshing();

    qreal pullingPercent() const { return m_pullingPercent; }
    virtual void setPullingPercent(qreal percent);

    void setRefreshingAction(std::function<void()> action) { m_action = std::move(action); }
    ScrollView *scrollView() const;
    // The scroll view's insets before this strip changed them.
    QMarginsF originalInset() const { return m_originalInset; }

    // Called by ScrollView::setRefreshHeader/Footer.
    void attach(ScrollView *scrollView);

protected:
    // Once, before first use: set the height, make the subviews.
    virtual void prepare();
    // At every layout.
    virtual void placeSubviews();
    virtual void scrollViewContentOffsetDidChange();
    virtual void scrollViewContentSizeDidChange();
    virtual void scrollViewPanStateDidChange(bool dragging);
    // Where the strip sits, in the scroll view's coordinates.
    virtual void reposition() = 0;

    void ensurePrepared();
    void executeRefreshingCallback();
    // Changes the scroll view's insets without taking them for the original ones.
    void setScrollInset(const QMarginsF &inset);
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<ScrollView> m_scrollView;
    QMarginsF m_originalInset;

private:
    State m_state = Idle;
    qreal m_pullingPercent = 0;
    std::function<void()> m_action;
    bool m_prepared = false;
    bool m_settingInset = false;
};

} // namespace platform
