#pragma once

// Told of the touches on a QDVCAlertView. Not owned by the alert; when the delegate is also
// a QObject, the alert stops calling it once it is destroyed.
class CAlertViewDelegate
{
public:
    virtual ~CAlertViewDelegate() = default;
    // A touch went down outside the alert and its background view while it was on top.
    virtual void calertBgOnClick() = 0;
    // A touch began on the alert itself.
    virtual void shouKeyBorad() = 0;
};
