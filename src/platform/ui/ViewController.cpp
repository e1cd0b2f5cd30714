/*
 * Builds a screen's view on first request, tracks whether the screen is appearing or disappearing,
 * and passes modal presentation to the window. The default root view feeds presses and size
 * changes back into the controller's hooks. Containers drive a transition as a pair,
 * beginAppearanceTransition() and then endAppearanceTransition(), which share m_appearance and
 * m_lastAnimated. Enclosing containers are found by walking up m_parentController, and the
 * controller of a widget by a property that attachView() leaves on the view.
 */
#include "ViewController.h"

#include "NavigationController.h"
#include "NavigationItem.h"
#include "PhoneWindow.h"
#include "TabBarController.h"
#include "View.h"

#include "platform/core/PendingWork.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace platform {

// The root view of a screen: hands presses that nothing inside took to the screen's
// touchesBegan, and tells the screen around every change of its size.
class ViewControllerView : public View
{
public:
    explicit ViewControllerView(ViewController *controller)
        : m_controller(controller)
    { }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The screen hears of the press before View's own handling of it.
        if (m_controller)
            m_controller->deliverTouchesBegan(event);
        View::mousePressEvent(event);
        // Accepted after the base call, so the press ends here and does not travel on to the
        // parent widget.
        event->accept();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        // The widget already has its new size here, so both layout hooks see the same size; only
        // View's own resize handling lies between them.
        if (m_controller)
            m_controller->deliverLayout(true);
        View::resizeEvent(event);
        if (m_controller)
            m_controller->deliverLayout(false);
    }

private:
    // Turns null once the controller is destroyed, hence the test before each call.
    QPointer<ViewController> m_controller;
};

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{ }

ViewController::~ViewController()
{
    // A parent widget may have deleted the view already; the guarded pointer is null then, which
    // prevents a second delete.
    if (m_view)
        delete m_view.data();
}

QWidget *ViewController::view()
{
    // m_loading stops recursion: a view() call made inside loadView() before setView() returns
    // null instead of loading again. If the view is destroyed later, the next call builds a new
    // one and runs viewDidLoad() again.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // An override of loadView() that installs nothing still gets a root view, so viewDidLoad()
        // has one to work with.
        if (!m_view)
            setView(new ViewControllerView(this));
        viewDidLoad();
        m_loading = false;
        Q_EMIT viewLoaded();
    }
    return m_view;
}

void ViewController::setView(QWidget *view)
{
    attachView(view);
}

void ViewController::attachView(QWidget *view)
{
    m_view = view;
    if (!view)
        return;
    // Stored as a QObject pointer because forView() reads it back as one; the property name must
    // be the same in both places.
    view->setProperty("velmoraViewController", QVariant::fromValue<QObject *>(this));
    // A name set by the screen is kept. Otherwise it comes from the class: a plain controller
    // gives "platform::ViewControllerView".
    if (view->objectName().isEmpty())
        view->setObjectName(metaObject()->className() + QStringLiteral("View"));
    // As on the phone, the view has the screen's bounds while the screen builds it; the
    // container sizes it afterwards and leaves the frames built in it as they were set.
    view->resize(PhoneWindow::defaultContentSize());
}

void ViewController::loadView()
{
    setView(new ViewControllerView(this));
}

void ViewController::viewDidLoad() { }
void ViewController::viewWillAppear(bool) { }
void ViewController::viewDidAppear(bool) { }
void ViewController::viewWillDisappear(bool) { }
void ViewController::viewDidDisappear(bool) { }
void ViewController::viewWillLayoutSubviews() { }
void ViewController::viewDidLayoutSubviews() { }
void ViewController::touchesBegan(QMouseEvent *) { }
void ViewController::didReceiveMemoryWarning() { }

void ViewController::setTitle(const QString &title)
{
    m_title = title;
    // Goes through the accessor, so setting a title creates the navigation item if there is none
    // yet.
    navigationItem()->setTitle(title);
}

NavigationItem *ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

NavigationController *ViewController::navigationController() const
{
    // The walk starts at the parent, so a navigation controller that asks gets the one around it
    // and not itself.
    for (ViewController *c = m_parentController; c; c = c->m_parentController) {
        if (auto *navigation = qobject_cast<NavigationController *>(c))
            return navigation->isInert() ? NavigationController::inert() : navigation;
    }
    return NavigationController::inert();
}

bool ViewController::isInNavigationStack() const
{
    return !navigationController()->isInert();
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *c = m_parentController; c; c = c->m_parentController) {
        if (auto *tabs = qobject_cast<TabBarController *>(c))
            return tabs;
    }
    return nullptr;
}

bool ViewController::shouldAutorotate() const
{
    return true;
}

int ViewController::supportedInterfaceOrientations() const
{
    return OrientationMask::AllButUpsideDown;
}

Orientation ViewController::preferredInterfaceOrientationForPresentation() const
{
    return Orientation::Portrait;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(Orientation orientation) const
{
    return orientation == Orientation::Portrait;
}

namespace {

// The window a screen is shown in, found through the screens that hold it while its own view
// is not placed yet.
PhoneWindow *windowOf(ViewController *controller)
{
    // At each level the screen's own view is tried first, then its presenter's. The isViewLoaded()
    // tests matter because view() would otherwise load a screen merely to look for its window.
    for (ViewController *c = controller; c; c = c->parentViewController()) {
        if (c->isViewLoaded())
            if (PhoneWindow *window = PhoneWindow::forWidget(c->view()))
                return window;
        if (ViewController *presenter = c->presentingViewController())
            if (presenter->isViewLoaded())
                if (PhoneWindow *window = PhoneWindow::forWidget(presenter->view()))
                    return window;
    }
    return nullptr;
}

} // namespace

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        // A repeated begin in the same direction is ignored, so viewWillAppear() runs once. A
        // reversal is accepted: Appearing may go straight to Disappearing, and viewDidAppear() is
        // then not called.
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared)
            return;
        // Loads the view now, so viewDidLoad() runs before viewWillAppear().
        view();
        // Set before the hook, so isAppearing() is already true inside viewWillAppear().
        m_appearance = Appearance::Appearing;
        // A portrait screen arriving over a landscape one is laid out upright.
        if (PhoneWindow *window = windowOf(this))
            window->keepFrontOrientation();
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared)
            return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Kept for endAppearanceTransition(), which takes no animated argument of its own.
    m_lastAnimated = animated;
}

void ViewController::endAppearanceTransition()
{
    // Completes the transition under way. In a settled state neither branch applies, so an extra
    // call does nothing.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        if (PhoneWindow *window = windowOf(this))
            window->keepFrontOrientation();
        viewDidAppear(m_lastAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_lastAnimated);
    }
}

ViewController *ViewController::forView(const QWidget *widget)
{
    // Begins with the widget itself and climbs, so the innermost screen wins; a property that
    // holds no controller is passed over.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property("velmoraViewController");
        if (value.isValid()) {
            if (auto *controller = qobject_cast<ViewController *>(value.value<QObject *>()))
                return controller;
        }
    }
    return nullptr;
}

void ViewController::presentViewController(ViewController *controller, bool animated,
                                           std::function<void()> completion)
{
    if (!controller)
        return;
    PhoneWindow *window = m_view ? PhoneWindow::forWidget(m_view) : nullptr;
    // Only a screen on show can present, and only one screen at a time.
    if (!window || !isAppearing() || m_presented || controller == this) {
        // A refused screen that nobody owns or presents is handed over for deletion, so the caller
        // need not clean up. The completion is not called on this path.
        if (!controller->parent() && !controller->m_presenting)
            PendingWork::instance().deleteWhenIdle(controller);
        return;
    }
    // Links and ownership are set before the window is called, so both screens already know each
    // other when the presentation starts.
    m_presented = controller;
    controller->m_presenting = this;
    controller->setParent(this);
    window->present(this, controller, animated, std::move(completion));
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // If A presents B, a call on either one dismisses B. If B has presented C, a call on B
    // dismisses C and leaves B up.
    ViewController *presenter = m_presented ? this : m_presenting.data();
    if (!presenter || !presenter->m_presented)
        return;
    PhoneWindow *window = PhoneWindow::forWidget(presenter->m_presented->m_view);
    if (!window)
        return;
    window->dismiss(presenter, animated, std::move(completion));
}

} // namespace platform
