#pragma once

#include "ViewController.h"

#include <QList>
#include <QPointer>

namespace platform {

class TabBar;
class TabBarControllerDelegate;
class TabBarItem;

// The phone's tab-bar controller: a row of tabs at the bottom, each holding a screen
// (usually a NavigationController), one shown at a time. Switching tabs keeps each tab's
// screen and stack as the user left it. Hiding the tab bar gives the screen the full height.
class TabBarController : public ViewController
{
    Q_OBJECT
public:
    explicit TabBarController(QObject *parent = nullptr);
    ~TabBarController() override;

    void setViewControllers(const QList<ViewController *> &controllers);
    QList<ViewController *> viewControllers() const;

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;

    TabBar *tabBar();
    // The item a tab's screen shows in the bar (made on first use).
    static TabBarItem *tabBarItem(ViewController *controller);

    void setDelegate(TabBarControllerDelegate *delegate) { m_delegate = delegate; }
    TabBarControllerDelegate *delegate() const { return m_delegate; }

    // Rotation follows the selected tab.
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void userSelected(int index);
    void layoutContent();

    QList<QPointer<ViewController>> m_controllers;
    int m_selected = 0;
    TabBar *m_tabBar = nullptr;
    QWidget *m_container = nullptr;
    TabBarControllerDelegate *m_delegate = nullptr;
};

} // namespace platform
