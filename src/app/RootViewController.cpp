/*
 * Styles the navigation bar when a screen comes into view and again when it leaves. The bar
 * belongs to the navigation controller and is shared by the screens on its stack, so each screen
 * sets it anew instead of relying on what the previous one left. Both steps need the screen to be
 * inside a navigation controller, whereas an enclosing tab bar is optional.
 */
#include "RootViewController.h"

#include "common/Extension.h"
#include "platform/screenkit/ImageColor.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

using platform::NavigationBar;

RootViewController::RootViewController(QObject *parent)
    : platform::ViewController(parent)
{ }

QColor RootViewController::themeColor()
{
    return Extension::colorWithHexString(QStringLiteral("#f25771"));
}

void RootViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
}

void RootViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    const QColor theme = themeColor();
    NavigationBar *bar = navigationController()->navigationBar();
    // This system always has the newer bar look (tint, title attributes, background picture).
    NavigationBar::appearance().barTintColor = theme;
    bar->setBarTintColor(theme);
    bar->setTitleTextAttributes({theme, platform::ViewHelpers::systemFont(17, true)});
    bar->setBackgroundImage(Color::imageWithColor(theme));
    bar->setTintColor(theme);
    navigationController()->setNavigationBarHidden(false);
    // The flag is passed on in both cases, so a screen that does not hide the tab bar also brings
    // back one that was left hidden.
    setTabBarHidden(m_hidesTabBar);
}

void RootViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    const QColor theme = themeColor();
    NavigationBar *bar = navigationController()->navigationBar();
    NavigationBar::appearance().tintColor = theme;
    NavigationBar::appearance().barTintColor = theme;
    bar->setBarTintColor(theme);
    // Qt substitutes another family when this one is not installed, so the title keeps its 17
    // pixel size but may change its look.
    QFont font(QStringLiteral("FZLanTingHei-L-GBK-M"));
    font.setPixelSize(17);
    bar->setTitleTextAttributes({theme, font});
    bar->setBackgroundImage(Color::imageWithColor(theme));
    bar->setTintColor(theme);
    // A screen that did not ask for the tab bar to be hidden leaves it as it is.
    if (m_hidesTabBar)
        setTabBarHidden(false);
}

bool RootViewController::shouldAutorotateToInterfaceOrientation(
    platform::Orientation orientation) const
{
    return orientation == platform::Orientation::Portrait;
}

bool RootViewController::shouldAutorotate() const
{
    return false;
}

int RootViewController::supportedInterfaceOrientations() const
{
    return platform::OrientationMask::Portrait;
}

void RootViewController::didReceiveMemoryWarning()
{
    platform::ViewController::didReceiveMemoryWarning();
}

// Does nothing for a screen that has no tab bar controller around it.
void RootViewController::setTabBarHidden(bool hidden)
{
    if (platform::TabBarController *tabs = tabBarController())
        tabs->tabBar()->setHidden(hidden);
}
