#pragma once

#include "RefreshComponent.h"

namespace platform {

// The pull-up refresh strip right after a list's content: it comes into view when the list
// is pulled up past its end; let go far enough, it turns to refreshing, stays open below
// the content and runs the action; endRefreshing() closes it again.
class RefreshBackFooter : public RefreshComponent
{
    Q_OBJECT
public:
    explicit RefreshBackFooter(std::function<void()> refreshingAction = {});

    void setState(State state) override;
    void endRefreshingWithNoMoreData() { setState(NoMoreData); }
    void resetNoMoreData() { setState(Idle); }

protected:
    void prepare() override;
    void reposition() override;
    void scrollViewContentOffsetDidChange() override;
    void scrollViewPanStateDidChange(bool dragging) override;

private:
    // How far the content is taller than the room for it (negative when it is shorter).
    qreal heightForContentBreakView() const;
    qreal happenOffsetY() const;
};

} // namespace platform
