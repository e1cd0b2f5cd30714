#pragma once

#include "platform/ui/ViewController.h"

// The base of nearly every screen: light status bar, a navigation bar in the theme colour
// "#f25771" (shown, with the enclosing tab bar, each time the screen comes into view), and
// portrait only. A screen that hides the navigation bar does so after calling the base
// viewWillAppear; one that hides the tab bar says so once (setHidesTabBar). Because the bar's
// title colour equals its background, screens set their own title views.
class RootViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit RootViewController(QObject *parent = nullptr);

    bool shouldAutorotateToInterfaceOrientation(platform::Orientation orientation) const override;
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    void didReceiveMemoryWarning() override;

    // The theme colour of the bars.
    static QColor themeColor();

    // A screen that hides the tab bar while it is shown sets this once, when it is made: the
    // base viewWillAppear then hides the bar where it would show it, and the base
    // viewWillDisappear shows it again as its last step.
    void setHidesTabBar(bool hides) { m_hidesTabBar = hides; }
    bool hidesTabBar() const { return m_hidesTabBar; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Hides or shows the enclosing tab bar, when the screen is in one.
    void setTabBarHidden(bool hidden);

private:
    bool m_hidesTabBar = false;
};
