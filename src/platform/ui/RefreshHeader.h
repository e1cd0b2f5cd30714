#pragma once

#include "RefreshComponent.h"

namespace platform {

// The pull-down refresh strip above a list's content. Pulled past its own height it turns
// to pulling; let go there, it turns to refreshing, keeps its height open at the top and
// runs the action; endRefreshing() closes it again.
class RefreshHeader : public RefreshComponent
{
    Q_OBJECT
public:
    explicit RefreshHeader(std::function<void()> refreshingAction = {});

    void setState(State state) override;

protected:
    void prepare() override;
    void reposition() override;
    void scrollViewContentOffsetDidChange() override;
    void scrollViewPanStateDidChange(bool dragging) override;
};

} // namespace platform
