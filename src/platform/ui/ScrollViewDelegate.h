#pragma once

namespace platform {

class ScrollView;

// Told as a scroll view moves; every call is optional. Not owned by the scroll view.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView *) { }
    virtual void scrollViewWillBeginDragging(ScrollView *) { }
    virtual void scrollViewDidEndDragging(ScrollView *, bool /*willDecelerate*/) { }
    virtual void scrollViewDidEndDecelerating(ScrollView *) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *) { }
};

} // namespace platform
