#pragma once

namespace platform {

class AlertView;

// Told which button closed an alert; not owned by the alert.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView *alertView, int buttonIndex) = 0;
};

} // namespace platform
