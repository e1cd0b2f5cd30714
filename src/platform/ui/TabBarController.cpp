/*
 * Keeps a list of child controllers and shows the view of the selected one above a tab bar. A tap
 * goes from TabBar to userSelected, which asks the delegate and then calls setSelectedIndex; calls
 * from code go straight there and bypass the delegate. layoutContent does the placing of views,
 * and runs again when the container is resized or the tab bar is shown or hidden. Appearance calls
 * are passed on to the selected child in begin and end pairs, with the layout done in between when
 * the tab changes.
 */
#include "TabBarController.h"

#include "NavigationController.h"
#include "TabBar.h"
#include "TabBarControllerDelegate.h"
#include "TabBarItem.h"
#include "View.h"

#include "platform/core/PendingWork.h"

#include <QEvent>

namespace platform {

TabBarController::TabBarController(QObject *parent)
    : ViewController(parent)
{ }

TabBarController::~TabBarController() = default;

TabBarItem *TabBarController::tabBarItem(ViewController *controller)
{
    if (!controller)
        return nullptr;
    // Only direct children are searched, so the item of a screen nested inside this controller is
    // not taken for its own. A new item is parented to the controller and dies with it.
    auto *item = controller->findChild<TabBarItem *>(QString(), Qt::FindDirectChildrenOnly);
    if (!item)
        item = new TabBarItem(controller);
    return item;
}

void TabBarController::loadView()
{
    m_container = new View;
    m_container->setObjectName("tabBarControllerView");
    m_container->installEventFilter(this);
    m_tabBar = new TabBar(m_container);
    m_tabBar->installEventFilter(this);
    connect(m_tabBar, &TabBar::itemTapped, this, &TabBarController::userSelected);
    setView(m_container);
    // Controllers set before the view was loaded are in the list but not in the bar. Passing the
    // same list through again builds their items and places the selected view.
    setViewControllers(viewControllers());
}

TabBar *TabBarController::tabBar()
{
    // Loads the view on first use, which is what creates the bar.
    view();
    return m_tabBar;
}

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> list;
    for (const auto &controller : m_controllers) {
        if (controller)
            list.append(controller);
    }
    return list;
}

ViewController *TabBarController::selectedViewController() const
{
    const QList<ViewController *> list = viewControllers();
    return m_selected >= 0 && m_selected < list.size() ? list.at(m_selected) : nullptr;
}

void TabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    const QList<ViewController *> old = viewControllers();
    // Both old values are read from m_controllers, so they must be taken before it is cleared.
    ViewController *oldSelected = selectedViewController();
    m_controllers.clear();
    for (ViewController *controller : controllers) {
        if (!controller)
            continue;
        controller->setParent(this);
        controller->setParentController(this);
        m_controllers.append(controller);
    }
    for (ViewController *controller : old) {
        if (!controllers.contains(controller)) {
            // A dropped screen that is showing gets its disappearance calls while it is still
            // attached; only then is it detached, hidden and queued for deletion. The caller must
            // not keep using a controller it leaves out of the new list.
            if (controller == oldSelected && isAppearing()) {
                controller->beginAppearanceTransition(false, false);
                controller->endAppearanceTransition();
            }
            controller->setParentController(nullptr);
            controller->setParent(nullptr);
            if (controller->isViewLoaded())
                controller->view()->hide();
            PendingWork::instance().deleteWhenIdle(controller);
        }
    }
    // With tab 3 selected and a new list of two, the selection falls back to tab 0.
    if (m_selected >= m_controllers.size())
        m_selected = 0;
    if (!m_tabBar)
        return;
    QList<TabBarItem *> items;
    for (ViewController *controller : viewControllers())
        items.append(tabBarItem(controller));
    m_tabBar->setItems(items);
    m_tabBar->setSelectedIndex(m_selected);
    ViewController *selected = selectedViewController();
    if (selected && selected != oldSelected && isAppearing()) {
        selected->beginAppearanceTransition(true, false);
        layoutContent();
        selected->endAppearanceTransition();
    } else {
        layoutContent();
    }
}

void TabBarController::setSelectedIndex(int index)
{
    // Picking the current tab or an index out of range changes nothing and sends no appearance
    // calls; the bar is just told the current index again.
    if (index < 0 || index >= m_controllers.size() || index == m_selected) {
        if (m_tabBar)
            m_tabBar->setSelectedIndex(m_selected);
        return;
    }
    ViewController *old = selectedViewController();
    m_selected = index;
    ViewController *now = selectedViewController();
    const bool visible = isAppearing() && m_container;
    // The order is will-disappear for the old screen, will-appear for the new, the swap of views
    // in layoutContent, then the two did calls. When this controller is not showing, the calls are
    // left to its own viewWillAppear.
    if (visible) {
        if (old)
            old->beginAppearanceTransition(false, false);
        now->beginAppearanceTransition(true, false);
    }
    if (m_tabBar)
        m_tabBar->setSelectedIndex(m_selected);
    layoutContent();
    if (visible) {
        if (old)
            old->endAppearanceTransition();
        now->endAppearanceTransition();
    }
}

void TabBarController::userSelected(int index)
{
    const QList<ViewController *> list = viewControllers();
    if (index < 0 || index >= list.size())
        return;
    // A refusal needs no undo, since the bar has not moved its highlight yet.
    if (m_delegate && !m_delegate->shouldSelectViewController(this, list.at(index)))
        return;
    setSelectedIndex(index);
    if (m_delegate)
        m_delegate->didSelectViewController(this, list.at(index));
}

void TabBarController::layoutContent()
{
    if (!m_container)
        return;
    const int w = m_container->width();
    const int h = m_container->height();
    m_tabBar->setGeometry(0, h - TabBar::barHeight, w, TabBar::barHeight);
    // isHidden is true only after an explicit hide, so a bar whose window is not yet shown still
    // keeps its 49 points. A container 568 high leaves 519 for the content.
    const int contentHeight = m_tabBar->isHidden() ? h : h - TabBar::barHeight;
    ViewController *selected = selectedViewController();
    for (ViewController *controller : viewControllers()) {
        if (controller == selected) {
            // view() loads a screen the first time its tab is selected; the other tabs are only
            // hidden if already loaded. show() has to follow setParent, which hides a widget when
            // it moves it to a new parent.
            QWidget *content = controller->view();
            content->setParent(m_container);
            content->setGeometry(0, 0, w, contentHeight);
            content->show();
        } else if (controller->isViewLoaded()) {
            controller->view()->hide();
        }
    }
    // Content attached later would otherwise stack above the bar.
    m_tabBar->raise();
}

bool TabBarController::eventFilter(QObject *watched, QEvent *event)
{
    // The ToParent events arrive on an explicit show or hide even while the window itself is not
    // visible.
    if ((watched == m_container && event->type() == QEvent::Resize)
        || (watched == m_tabBar
            && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)))
        layoutContent();
    return ViewController::eventFilter(watched, event);
}

bool TabBarController::shouldAutorotate() const
{
    ViewController *selected = selectedViewController();
    return selected ? selected->shouldAutorotate() : ViewController::shouldAutorotate();
}

int TabBarController::supportedInterfaceOrientations() const
{
    ViewController *selected = selectedViewController();
    return selected ? selected->supportedInterfaceOrientations()
                    : ViewController::supportedInterfaceOrientations();
}

void TabBarController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The selected view is attached and sized before its screen hears that it will appear.
    // viewDidAppear closes the transition begun here, so the two must come as a pair.
    layoutContent();
    if (ViewController *selected = selectedViewController())
        selected->beginAppearanceTransition(true, animated);
}

void TabBarController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (ViewController *selected = selectedViewController())
        selected->endAppearanceTransition();
}

void TabBarController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Closed by endAppearanceTransition in viewDidDisappear.
    if (ViewController *selected = selectedViewController())
        selected->beginAppearanceTransition(false, animated);
}

void TabBarController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (ViewController *selected = selectedViewController())
        selected->endAppearanceTransition();
}

} // namespace platform
