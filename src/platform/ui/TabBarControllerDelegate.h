#pragma once

namespace platform {

class TabBarController;
class ViewController;

// Told before and after the user picks a tab; not owned by the controller.
class TabBarControllerDelegate
{
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController *, ViewController *) { return true; }
    virtual void didSelectViewController(TabBarController *, ViewController *) { }
};

} // namespace platform
