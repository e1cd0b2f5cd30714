/*
 * Keeps a stack of screens and shows the last one under a navigation bar. The push, pop and set
 * calls settle a running slide, work out a new stack and pass it to transition(), which takes in
 * new screens, swaps the stack, sends appearance calls and moves the views. Its closing step hides
 * the old view, lays out again and releases the removed screens. Until the view is loaded only the
 * stack changes, and loadView() then brings up whichever screen is on top. The inert instance
 * keeps no stack and turns navigation calls away.
 */
#include "NavigationController.h"

#include "Animation.h"
#include "Application.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "View.h"

#include "platform/core/PendingWork.h"

#include <QResizeEvent>

namespace platform {

namespace {

// The navigation controller's own view: lays the bar and the front screen out again
// whenever its size changes.
class NavigationView : public View
{
public:
    explicit NavigationView(std::function<void()> relayout)
        : m_relayout(std::move(relayout))
    { }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        View::resizeEvent(event);
        m_relayout();
    }

private:
    std::function<void()> m_relayout;
};

} // namespace

NavigationController::NavigationController(ViewController *root, QObject *parent)
    : ViewController(parent)
{
    if (root) {
        // Only recorded here; the root's view is put in place by loadView().
        adopt(root);
        m_stack.append(root);
    }
}

NavigationController::~NavigationController() = default;

NavigationController *NavigationController::inert()
{
    // Kept for the life of the process; it never shows anything.
    static NavigationController *controller = [] {
        // Never deleted, so callers may keep the pointer.
        auto *c = new NavigationController;
        c->m_inert = true;
        c->setObjectName("inertNavigationController");
        return c;
    }();
    return controller;
}

void NavigationController::loadView()
{
    if (m_inert) {
        ViewController::loadView();
        return;
    }
    m_container = new NavigationView([this] { layoutContent(); });
    m_container->setObjectName("navigationView");
    // Created before setView(), because a resize of the container runs layoutContent(), which uses
    // the bar without checking it.
    m_bar = new NavigationBar(m_container);
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    setView(m_container);
    if (ViewController *top = topViewController()) {
        // The parent comes first: a view shown without one would open as a window of its own.
        top->view()->setParent(m_container);
        top->view()->show();
    }
    // The bar is 20 points lower without the status bar, so the content has to move when that
    // changes.
    connect(&Application::shared(), &Application::statusBarChanged, this,
            &NavigationController::layoutContent);
    updateBar();
    layoutContent();
}

NavigationBar *NavigationController::navigationBar()
{
    if (m_inert) {
        // The inert controller has no container, so its bar is made on first request, without a
        // parent. Callers can still style it and never get null.
        if (!m_bar)
            m_bar = new NavigationBar;
        return m_bar;
    }
    // loadView() is what creates the bar, so the view is asked for first; reading the bar
    // therefore loads the view.
    view();
    return m_bar;
}

// Screens destroyed elsewhere leave null entries in m_stack. They are left out here, so positions
// in this list may differ from those in m_stack; the pop methods count in this list only.
QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> list;
    for (const auto &controller : m_stack) {
        if (controller)
            list.append(controller);
    }
    return list;
}

ViewController *NavigationController::topViewController() const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *top = topViewController();
    if (!top)
        return nullptr;
    // Follows the chain of presented screens to its end: if the top screen presents one that
    // presents another, the last is returned.
    while (top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

bool NavigationController::isTransitioning() const
{
    return m_animation && m_animation->isRunning();
}

bool NavigationController::onScreen() const
{
    // Decides whether transition() sends appearance calls and whether it may animate at all.
    return !m_inert && isAppearing() && m_container;
}

void NavigationController::finishRunning()
{
    // Called before a new stack is worked out, so that one slide is settled before the next
    // begins.
    if (m_animation)
        m_animation->finish();
}

void NavigationController::adopt(ViewController *controller)
{
    // Two separate links: the QObject parent ties the screen's lifetime to this controller, the
    // other marks it as belonging to this container.
    controller->setParent(this);
    controller->setParentController(this);
}

// Undoes adopt() and gives the screen up for deletion. It goes to PendingWork rather than being
// deleted on the spot, because an unanimated pop releases the screen before popViewController()
// returns its pointer.
void NavigationController::release(ViewController *controller)
{
    if (!controller)
        return;
    controller->setParentController(nullptr);
    controller->setParent(nullptr);
    // Checked first so that a view is not loaded only to be hidden.
    if (controller->isViewLoaded())
        controller->view()->hide();
    PendingWork::instance().deleteWhenIdle(controller);
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    if (!controller)
        return;
    if (m_inert) {
        // A screen without a parent has no QObject owner, and the inert controller will not adopt
        // it, so it is handed over for deletion. One with a parent is left to that parent.
        if (!controller->parent())
            PendingWork::instance().deleteWhenIdle(controller);
        return;
    }
    finishRunning();
    // A screen already in this stack, or in any container, is ignored and its ownership is left as
    // it was.
    if (viewControllers().contains(controller) || controller->parentViewController())
        return;
    auto stack = m_stack;
    stack.append(controller);
    transition(stack, Direction::Forward, animated);
}

ViewController *NavigationController::popViewController(bool animated)
{
    if (m_inert)
        return nullptr;
    finishRunning();
    const QList<ViewController *> list = viewControllers();
    // The root cannot be popped; null tells the caller that nothing happened.
    if (list.size() < 2)
        return nullptr;
    ViewController *popped = list.last();
    QList<QPointer<ViewController>> stack;
    for (int i = 0; i < list.size() - 1; ++i)
        stack.append(list.at(i));
    transition(stack, Direction::Backward, animated);
    return popped;
}

QList<ViewController *> NavigationController::popToViewController(ViewController *controller,
                                                                  bool animated)
{
    if (m_inert)
        return {};
    finishRunning();
    const QList<ViewController *> list = viewControllers();
    const int index = list.indexOf(controller);
    // An unknown or null screen gives -1, and the top screen has nothing above it; both leave the
    // stack alone.
    if (index < 0 || index == list.size() - 1)
        return {};
    QList<QPointer<ViewController>> stack;
    // With root, list, detail and editor stacked, popping to list finds index 1, keeps root and
    // list, and returns detail and editor.
    for (int i = 0; i <= index; ++i)
        stack.append(list.at(i));
    const QList<ViewController *> popped = list.mid(index + 1);
    transition(stack, Direction::Backward, animated);
    return popped;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    const QList<ViewController *> list = viewControllers();
    if (list.isEmpty())
        return {};
    return popToViewController(list.first(), animated);
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers,
                                              bool animated)
{
    if (m_inert) {
        for (ViewController *controller : controllers) {
            if (controller && !controller->parent())
                PendingWork::instance().deleteWhenIdle(controller);
        }
        return;
    }
    finishRunning();
    QList<QPointer<ViewController>> stack;
    for (ViewController *controller : controllers) {
        // Nulls are dropped, and a screen listed twice keeps its first place.
        if (!controller || stack.contains(controller))
            continue;
        // A screen of another container cannot join this stack.
        if (controller->parentViewController() && controller->parentViewController() != this)
            continue;
        stack.append(controller);
    }
    // An empty result is ignored, so this call cannot clear the stack.
    if (stack.isEmpty())
        return;
    // Looked up before transition() replaces the stack. Going from root, list, detail to root,
    // list is Backward, since list was already there; a new top screen slides in Forward.
    const bool known = viewControllers().contains(stack.last());
    transition(stack, known ? Direction::Backward : Direction::Forward, animated);
}

void NavigationController::transition(const QList<QPointer<ViewController>> &stack,
                                      Direction direction, bool animated)
{
    // The old top and list must be read before m_stack is replaced; comparing them with the new
    // stack tells which screens to release and which to adopt.
    ViewController *oldTop = topViewController();
    const QList<ViewController *> oldList = viewControllers();
    QList<ViewController *> removed;
    for (ViewController *controller : oldList) {
        if (!stack.contains(controller))
            removed.append(controller);
    }
    for (const auto &controller : stack) {
        if (!oldList.contains(controller))
            adopt(controller);
    }
    m_stack = stack;
    ViewController *newTop = topViewController();
    // Listeners already see the new stack, while the views and the bar still show the old one.
    Q_EMIT stackChanged();

    // With the same top screen, or no view yet, there is nothing to slide and the removed screens
    // go at once. The bar is still refreshed, because dropping the screens underneath can take
    // away the back button.
    if (oldTop == newTop || !m_container) {
        for (ViewController *controller : removed)
            release(controller);
        if (m_container) {
            updateBar();
            layoutContent();
        }
        return;
    }

    const bool visible = onScreen();
    animated = animated && visible;
    // The old screen is told first, then the new one. The matching end calls are in the closing
    // step below, under the same flag, so each begin gets its end.
    if (visible) {
        if (oldTop)
            oldTop->beginAppearanceTransition(false, animated);
        newTop->beginAppearanceTransition(true, animated);
    }
    QWidget *newView = newTop->view();
    // Reparenting hides the view, so it is placed first and shown after, already at its final
    // size.
    newView->setParent(m_container);
    const QRect frame = contentRect();
    newView->setGeometry(frame);
    newView->show();
    QWidget *oldView = oldTop && oldTop->isViewLoaded() ? oldTop->view() : nullptr;
    // On the way back the old view lies on top and slides off to uncover the new one; on the way
    // forward the new view covers the old. The bar is raised above both.
    if (direction == Direction::Backward && oldView) {
        oldView->raise();
        newView->stackUnder(oldView);
    } else {
        newView->raise();
    }
    m_bar->raise();
    updateBar();

    // The slide outlasts this call, and a screen or view may be destroyed meanwhile, so the steps
    // below check these guards before use.
    QPointer<ViewController> oldGuard(oldTop);
    QPointer<ViewController> newGuard(newTop);
    QPointer<QWidget> oldViewGuard(oldView);
    QPointer<QWidget> newViewGuard(newView);
    // Run directly without animation, otherwise handed to the animation as its closing step. The
    // old view stays visible if its screen is on top again by then. Removed screens are released
    // last, so that the old one still gets its end call.
    auto finish = [this, oldGuard, newGuard, oldViewGuard, newViewGuard, removed, visible] {
        if (oldViewGuard && oldGuard != topViewController())
            oldViewGuard->hide();
        layoutContent();
        if (visible) {
            if (oldGuard)
                oldGuard->endAppearanceTransition();
            if (newGuard)
                newGuard->endAppearanceTransition();
        }
        for (ViewController *controller : removed)
            release(controller);
    };
    if (!animated) {
        finish();
        return;
    }
    const int width = frame.width();
    const bool forward = direction != Direction::Backward;
    // The covered view moves only 0.3 of the width, for depth. At width 320 a push brings the new
    // view from x = 320 to 0 while the old one goes from 0 to -96; a pop runs the same paths in
    // reverse.
    m_animation = Animation::start(
        this, transitionMs,
        [=](qreal t) {
            const int x = frame.x();
            if (forward) {
                if (newViewGuard)
                    newViewGuard->move(x + qRound(width * (1 - t)), frame.y());
                if (oldViewGuard)
                    oldViewGuard->move(x - qRound(width * 0.3 * t), oldViewGuard->y());
            } else {
                if (oldViewGuard)
                    oldViewGuard->move(x + qRound(width * t), oldViewGuard->y());
                if (newViewGuard)
                    newViewGuard->move(x - qRound(width * 0.3 * (1 - t)), frame.y());
            }
        },
        finish);
}

QRect NavigationController::contentRect() const
{
    if (!m_container)
        return {};
    const QRect all = m_container->rect();
    if (m_barHidden)
        return all;
    // Uses the bar's present height, so layoutContent() sizes the bar before asking for this. A
    // 320 by 480 container with a 64-point bar leaves 416 points from y = 64; a container lower
    // than the bar leaves height 0, not a negative one.
    const int top = m_bar->height();
    return QRect(0, top, all.width(), qMax(0, all.height() - top));
}

void NavigationController::layoutContent()
{
    if (!m_container)
        return;
    const int statusHeight
        = Application::shared().isStatusBarHidden() ? 0 : NavigationBar::statusBarHeight;
    // 64 points with the status bar, 44 without. The bar keeps its items in the lower 44 either
    // way.
    m_bar->setGeometry(0, 0, m_container->width(), statusHeight + NavigationBar::barHeight);
    m_bar->setVisible(!m_barHidden);
    m_bar->raise();
    // The bar may be resized during a slide, but the views are left to the animation, which is
    // moving them; the closing step calls this method again.
    if (isTransitioning())
        return;
    const QRect frame = contentRect();
    ViewController *top = topViewController();
    for (const auto &controller : std::as_const(m_stack)) {
        if (!controller || !controller->isViewLoaded())
            continue;
        // A view still loading during a push has no parent yet; showing it here would
        // make it a window of its own.
        if (controller->view()->parentWidget() != m_container)
            continue;
        if (controller == top) {
            controller->view()->setGeometry(frame);
            controller->view()->show();
        } else {
            controller->view()->hide();
        }
    }
}

void NavigationController::updateBar()
{
    if (!m_bar)
        return;
    ViewController *top = topViewController();
    // Counts only screens that still exist, so a back button may appear when there is one to go
    // back to.
    m_bar->setItem(top ? top->navigationItem() : nullptr, viewControllers().size() > 1);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    if (m_inert)
        return;
    // The second argument is unused, so the change is made at once. Before the view is loaded only
    // the flag is kept, and loadView() applies it through layoutContent().
    m_barHidden = hidden;
    if (m_container)
        layoutContent();
}

bool NavigationController::shouldAutorotate() const
{
    // The top screen decides on rotation and orientations; the base class answers only for an
    // empty stack.
    ViewController *top = topViewController();
    return top ? top->shouldAutorotate() : ViewController::shouldAutorotate();
}

int NavigationController::supportedInterfaceOrientations() const
{
    ViewController *top = topViewController();
    return top ? top->supportedInterfaceOrientations()
               : ViewController::supportedInterfaceOrientations();
}

Orientation NavigationController::preferredInterfaceOrientationForPresentation() const
{
    ViewController *top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : ViewController::preferredInterfaceOrientationForPresentation();
}

void NavigationController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Laid out before the top screen is told, so its loaded view already has its size when the
    // call arrives.
    layoutContent();
    if (ViewController *top = topViewController())
        top->beginAppearanceTransition(true, animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Ends what viewWillAppear() began on the top screen; the disappearing pair below works the
    // same way with false.
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (ViewController *top = topViewController())
        top->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

} // namespace platform
