/*
 * Keeps a root screen and a stack of presented screens in a fixed-size window, and drives their
 * appearance calls, slides and rotation. present() and dismiss() begin the transitions, then leave
 * the ending to a finish step that runs at once or is handed to the animation. Each change of
 * screens first calls finishRunning(), so two slides do not overlap. Screens that leave are
 * unparented and handed to PendingWork for deletion. layoutScreens() fits the views to the window
 * but leaves presented ones alone during a slide.
 */
#include "PhoneWindow.h"

#include "Animation.h"
#include "Application.h"
#include "Device.h"
#include "Keyboard.h"
#include "Overhang.h"
#include "Screen.h"
#include "StatusBar.h"
#include "TouchTracker.h"
#include "ViewController.h"

#include "platform/core/PendingWork.h"

#include <QPainter>

namespace platform {

// An invalid size falls back to 375 x 667. m_portrait stays upright for the window's whole life,
// and turnTo() derives both window sizes from it.
PhoneWindow::PhoneWindow(const QSize &points, QWidget *parent)
    : QWidget(parent)
    , m_portrait(points.isValid() ? points : QSize(375, 667))
{
    setObjectName("window");
    Screen::setPortraitSize(m_portrait);
    Screen::setLandscape(false);
    // The size applies at once, so width() is right for the status bar below. The resize event
    // waits until the window is shown, by which time layoutScreens() has a status bar to place.
    setFixedSize(m_portrait);
    setWindowTitle(QStringLiteral("Velmora"));
    m_statusBar = new StatusBar(this);
    m_statusBar->setGeometry(0, 0, width(), StatusBar::height);
    connect(&Device::current(), &Device::orientationChanged, this,
            &PhoneWindow::attemptRotationToDeviceOrientation);
    Keyboard::install();
    Overhang::install();
    TouchTracker::install();
    // The window holds the focus itself until a field is tapped: on the phone nothing is
    // being edited when a screen comes up. A tap on a button or on empty space leaves the
    // field being edited as it is, as on the phone; a screen that wants the keyboard gone
    // resigns the field itself.
    setFocusPolicy(Qt::TabFocus);
    setBackgroundColor(m_background);
    if (!Application::shared().keyWindow())
        Application::shared().setKeyWindow(this);
}

PhoneWindow::~PhoneWindow()
{
    // Screens die with the window; none of them may see it half gone.
    for (const auto &controller : std::as_const(m_presented)) {
        // A view left in the window would be deleted by the QWidget destructor, after the members
        // of this class are gone.
        if (controller && controller->isViewLoaded())
            controller->view()->setParent(nullptr);
    }
    // The root is a child of the window too, so it is deleted here while the members still exist.
    if (m_root)
        delete m_root.data();
}

// A widget in some other top-level window, such as a dialog, gives nullptr because the cast fails.
PhoneWindow *PhoneWindow::forWidget(const QWidget *widget)
{
    return widget ? qobject_cast<PhoneWindow *>(widget->window()) : nullptr;
}

QSize PhoneWindow::defaultContentSize()
{
    return Screen::bounds().size();
}

void PhoneWindow::makeKeyAndVisible()
{
    Application::shared().setKeyWindow(this);
    show();
}

void PhoneWindow::setBackgroundColor(const QColor &color)
{
    m_background = color;
    // An opaque colour covers the whole window: Qt's own background need not be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
    update();
}

void PhoneWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

// Entries turn null when their screen is deleted elsewhere, so the search goes down from the top
// to the first one still alive.
ViewController *PhoneWindow::frontViewController() const
{
    for (auto it = m_presented.crbegin(); it != m_presented.crend(); ++it) {
        if (*it)
            return *it;
    }
    return m_root;
}

// True during a dismiss slide as well, since both kinds share m_animation.
bool PhoneWindow::isPresenting() const
{
    return m_animation && m_animation->isRunning();
}

void PhoneWindow::finishRunning()
{
    if (m_animation)
        m_animation->finish();
}

void PhoneWindow::setRootViewController(ViewController *controller)
{
    finishRunning();
    if (controller == m_root)
        return;
    // m_root changes before any appearance call, so code run by those calls already sees the new
    // root. The guard notices if the old screen is deleted meanwhile.
    QPointer<ViewController> old = m_root;
    m_root = controller;
    // In a hidden window no appearance calls are made here; showEvent() makes them for the front
    // screen when the window comes up.
    const bool visible = isVisible();
    if (old && visible)
        old->beginAppearanceTransition(false, false);
    if (controller) {
        controller->setParent(this);
        QWidget *view = controller->view();
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
        m_statusBar->raise();
        if (visible)
            controller->beginAppearanceTransition(true, false);
    }
    if (old) {
        if (visible)
            old->endAppearanceTransition();
        if (old->isViewLoaded())
            old->view()->hide();
        // Unparented first, so that the window does not own a screen that is waiting to be
        // deleted.
        old->setParent(nullptr);
        PendingWork::instance().deleteWhenIdle(old);
    }
    if (controller && visible)
        controller->endAppearanceTransition();
    layoutScreens();
}

void PhoneWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
    // Only the front screen is told, as the ones beneath it are covered. Begin and end come
    // together because nothing is animated.
    if (ViewController *front = frontViewController()) {
        front->beginAppearanceTransition(true, false);
        front->endAppearanceTransition();
    }
}

void PhoneWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (ViewController *front = frontViewController()) {
        front->beginAppearanceTransition(false, false);
        front->endAppearanceTransition();
    }
}

void PhoneWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutScreens();
}

void PhoneWindow::layoutScreens()
{
    m_statusBar->setGeometry(0, 0, width(), StatusBar::height);
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setGeometry(rect());
    // During a slide the animation owns the position of the moving view, and setting its geometry
    // would make it jump to its final place.
    if (!isPresenting()) {
        for (const auto &controller : std::as_const(m_presented)) {
            if (controller && controller->isViewLoaded())
                controller->view()->setGeometry(rect());
        }
    }
    m_statusBar->raise();
}

void PhoneWindow::present(ViewController *presenter, ViewController *controller, bool animated,
                          std::function<void()> completion)
{
    Q_UNUSED(presenter);
    finishRunning();
    // Read before the append, after which the front would be the new screen itself.
    ViewController *before = frontViewController();
    m_presented.append(controller);
    if (before)
        before->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    QWidget *view = controller->view();
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->raise();
    m_statusBar->raise();
    QPointer<ViewController> beforeGuard(before);
    QPointer<ViewController> guard(controller);
    // Either screen may be deleted while the slide runs, so both are held by guards and checked
    // again here.
    auto finish = [this, beforeGuard, guard, completion] {
        if (beforeGuard) {
            beforeGuard->endAppearanceTransition();
            // A full-screen presentation takes what presented it off the screen, the root with
            // its tab bar included: nothing of it shows through a clear background or takes a
            // touch; the window's own colour lies behind.
            if (beforeGuard->isViewLoaded())
                beforeGuard->view()->hide();
        }
        if (guard) {
            // Corrects the size if the window turned during the slide, when layoutScreens() skips
            // presented views.
            if (guard->isViewLoaded())
                guard->view()->setGeometry(rect());
            guard->endAppearanceTransition();
        }
        if (completion)
            completion();
    };
    // Without animation the completion has run by the time present() returns.
    if (!animated) {
        finish();
        return;
    }
    QPointer<QWidget> viewGuard(view);
    const int h = height();
    // Starts just below the bottom edge. With a height of 667 the top is at 667 for t = 0, at 500
    // for t = 0.25 and at 0 for t = 1.
    view->move(0, h);
    m_animation = Animation::start(
        this, presentationMs,
        [viewGuard, h](qreal t) {
            if (viewGuard)
                viewGuard->move(0, qRound(h * (1 - t)));
        },
        finish);
}

void PhoneWindow::dismiss(ViewController *presenter, bool animated,
                          std::function<void()> completion)
{
    finishRunning();
    ViewController *presented = presenter->presentedViewController();
    const int index = m_presented.indexOf(presented);
    // A screen that is not on the stack changes nothing, and the completion is not called.
    if (index < 0)
        return;
    // The presented screen and everything it presented go together.
    QList<QPointer<ViewController>> leaving = m_presented.mid(index);
    m_presented = m_presented.mid(0, index);
    ViewController *after = frontViewController();
    ViewController *top = leaving.last();
    if (top)
        top->beginAppearanceTransition(false, animated);
    // present() hid this view, so it is shown again directly beneath the leaving one, and the
    // slide uncovers it.
    if (after) {
        if (after->isViewLoaded()) {
            after->view()->setGeometry(rect());
            after->view()->show();
            if (top && top->isViewLoaded())
                after->view()->stackUnder(top->view());
        }
        after->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> afterGuard(after);
    QPointer<ViewController> presenterGuard(presenter);
    auto finish = [afterGuard, presenterGuard, leaving, top, completion] {
        if (top)
            top->endAppearanceTransition();
        if (afterGuard)
            afterGuard->endAppearanceTransition();
        // Goes from the topmost screen down and clears the link at both ends, so no remaining
        // screen points to one about to be deleted.
        for (auto it = leaving.crbegin(); it != leaving.crend(); ++it) {
            ViewController *controller = *it;
            if (!controller)
                continue;
            if (ViewController *owner = controller->presentingViewController())
                owner->m_presented = nullptr;
            controller->m_presenting = nullptr;
            if (controller->isViewLoaded())
                controller->view()->hide();
            controller->setParent(nullptr);
            PendingWork::instance().deleteWhenIdle(controller);
        }
        // Runs last, with the links already cleared, so it can present another screen.
        if (completion)
            completion();
    };
    QPointer<QWidget> viewGuard(top && top->isViewLoaded() ? top->view() : nullptr);
    // With no loaded view to move, an animated dismiss also ends at once.
    if (!animated || !viewGuard) {
        finish();
        return;
    }
    const int h = height();
    m_animation = Animation::start(
        this, presentationMs,
        [viewGuard, h](qreal t) {
            if (viewGuard)
                viewGuard->move(0, qRound(h * t));
        },
        finish);
}

// A turn the front screen refuses is not remembered; it is considered again at the next
// orientation change or direct call.
void PhoneWindow::attemptRotationToDeviceOrientation()
{
    const Orientation wanted = Device::current().orientation();
    ViewController *front = frontViewController();
    if (!front || wanted == m_orientation || wanted == Orientation::Unknown)
        return;
    if (!front->shouldAutorotate() || !(front->supportedInterfaceOrientations() & maskOf(wanted)))
        return;
    turnTo(wanted);
}

// Asks neither the device nor shouldAutorotate(): if the front screen's mask lacks the current
// landscape, the window goes back to portrait.
void PhoneWindow::keepFrontOrientation()
{
    if (m_orientation == Orientation::Portrait)
        return;
    ViewController *front = frontViewController();
    if (front && !(front->supportedInterfaceOrientations() & maskOf(m_orientation)))
        turnTo(Orientation::Portrait);
}

void PhoneWindow::turnTo(Orientation orientation)
{
    m_orientation = orientation;
    const bool landscape = isLandscape(orientation);
    // Set before the resize, whose event lays out the screens, so that code reading Screen during
    // that layout finds the new orientation.
    Screen::setLandscape(landscape);
    const QSize size = landscape ? m_portrait.transposed() : m_portrait;
    setFixedSize(size);
    // Called directly because setFixedSize() sends no resize event when the size stays the same,
    // and delays it while the window is hidden.
    layoutScreens();
}

} // namespace platform
