#pragma once

#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarControllerDelegate.h"

#include <QList>

namespace platform {
class NavigationController;
}

// The root of the tab-bar screens: home, live and mine, each tab with its own navigation
// stack, on a black bar whose titles are white and the selected one "#f25771".
class TabbarViewController
    : public platform::TabBarController
    , public platform::TabBarControllerDelegate
{
    Q_OBJECT
public:
    explicit TabbarViewController(QObject *parent = nullptr);

    // The tab selected when the bar is built; set it before the view loads. A position
    // outside the three tabs selects the first.
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }

    // The three navigation controllers, in tab order.
    QList<platform::NavigationController *> controllers() const { return m_controllers; }

    void setviews();

    bool shouldSelectViewController(platform::TabBarController *,
                                    platform::ViewController *) override;
    void didSelectViewController(platform::TabBarController *, platform::ViewController *) override;

    static constexpr int tabCount = 3;

protected:
    void viewDidLoad() override;

private:
    qint64 m_index = 0;
    QList<platform::NavigationController *> m_controllers;
    bool m_built = false;
};
