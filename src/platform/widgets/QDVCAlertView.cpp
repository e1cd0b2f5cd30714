/*
 * Runs modal alerts on one dimmed layer that they share through a file-level stack. Showing an
 * alert notes its owner, builds the layer if the stack is empty, moves the alert onto it, pushes
 * it and starts a three-step bounce. Dismissing goes the other way: an optional fade, the return
 * to the owner, then either the next alert bounces in or the empty stack takes the layer down.
 * Scale, turn and opacity pass through one graphics effect, driven by one animation at a time.
 */
#include "QDVCAlertView.h"

#include "AlertMaskWindow.h"
#include "CAlertViewDelegate.h"
#include "ViewTransformEffect.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QDebug>
#include <QMouseEvent>

namespace {

// State shared by every alert: the dimmed layer, the window it covers, the widget that had
// the focus before it, and the alerts on it, bottom first.
struct AlertStack
{
    // Null means that no layer is up; the pointers here clear themselves when their widgets are
    // destroyed.
    QPointer<AlertMaskWindow> maskWindow;
    QPointer<QWidget> firstWindow;
    QPointer<QWidget> previousFocus;
    QList<QPointer<QDVCAlertView>> alerts;
};

AlertStack &shared()
{
    static AlertStack stack;
    return stack;
}

// Picks the widget to cover: the key window, else the active window, else the first visible
// top-level that is neither the layer, a popup nor a tooltip. Null when there is none.
QWidget *applicationWindow()
{
    if (platform::PhoneWindow *key = platform::Application::shared().keyWindow())
        return key;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && !qobject_cast<AlertMaskWindow *>(window)
            && !(window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
            return window;
    }
    return nullptr;
}

bool isPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

QDVCAlertView::QDVCAlertView(QWidget *view, QWidget *parent)
    : QWidget(parent)
    , m_contentView(view)
    , m_effect(new ViewTransformEffect(this))
{
    setObjectName("QDVCAlertView");
    setGeometry(0, 0, 0, 0);
    // An alert shows only through show(), never as a plain child of its owner.
    hide();
    setGraphicsEffect(m_effect);
    QWidget *content = contentView();
    // setParent() hides a widget, so the content needs its own show() to appear along with the
    // alert.
    content->setParent(this);
    content->move(0, 0);
    content->show();
}

QDVCAlertView::~QDVCAlertView()
{
    AlertStack &stack = shared();
    // Has to be read before the alert leaves the list, or it could no longer be found on top.
    const bool wasTop = _getStackTopAlertView() == this;
    stack.alerts.removeAll(this);
    putAway(m_catcher);
    // On the layer the background is no child of the alert, so it must be deleted by hand; as a
    // child it goes with the alert.
    if (m_backGroundView && m_backGroundView->parentWidget() != this)
        delete m_backGroundView.data();
    // While the layer itself is being destroyed there is nothing left to show.
    if (!stack.maskWindow)
        return;
    if (wasTop)
        revealTop();
    if (!_getStackTopAlertView())
        _dismissMaskWindow();
}

QWidget *QDVCAlertView::contentView()
{
    // The pointer is also null once the view has been destroyed, so a later call makes a fresh
    // default.
    if (!m_contentView) {
        auto *view = new platform::View(QRect(0, 0, 200, 200), this);
        view->setObjectName("contentView");
        view->setBackgroundColor(QColor(0, 0, 255));
        m_contentView = view;
    }
    return m_contentView;
}

void QDVCAlertView::setContentView(QWidget *view)
{
    m_contentView = view;
}

void QDVCAlertView::setBackGroundView(QWidget *view)
{
    // Passing the current view again keeps it; a different one replaces it, and the old view is
    // deleted.
    if (m_backGroundView && m_backGroundView != view) {
        m_backGroundView->hide();
        m_backGroundView->deleteLater();
    }
    m_backGroundView = view;
    if (view && view->parentWidget() != shared().maskWindow) {
        view->setParent(this);
        view->hide();
    }
}

bool QDVCAlertView::visible() const
{
    return parentWidget() && !isHidden();
}

CAlertViewDelegate *QDVCAlertView::delegate() const
{
    // The flag tells a destroyed QObject delegate from a plain one, which has no tracked object
    // either but is still returned.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void QDVCAlertView::setDelegate(CAlertViewDelegate *delegate)
{
    m_delegate = delegate;
    // A delegate that is a QObject is tracked, so a destroyed one is never called.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void QDVCAlertView::setBgColor(const QColor &color)
{
    // Lasts as long as the present layer: the next one starts again with its default colour.
    if (AlertMaskWindow *mask = shared().maskWindow)
        mask->setBackgroundColor(color);
}

QSize QDVCAlertView::sizeThatFits(const QSize &) const
{
    // This method is const and can't create the default content, so it falls back on the size that
    // content would have.
    return m_contentView ? m_contentView->size() : QSize(200, 200);
}

QTransform QDVCAlertView::transform() const
{
    return m_effect->transform();
}

qreal QDVCAlertView::alpha() const
{
    return m_effect->opacity();
}

void QDVCAlertView::setTransform(const QTransform &transform)
{
    m_effect->setTransform(transform);
}

void QDVCAlertView::setAlpha(qreal alpha)
{
    m_effect->setOpacity(alpha);
}

void QDVCAlertView::setVisible(bool visible)
{
    // While show() runs, m_showing sends a request to become visible straight to QWidget instead
    // of into show() again, which would return early.
    if (visible && !m_showing && parentWidget() != shared().maskWindow.data()) {
        show();
        return;
    }
    QWidget::setVisible(visible);
}

void QDVCAlertView::show()
{
    if (m_beShow)
        return;
    // Set before the work starts and cleared as soon as a dismissal begins, so an alert that is
    // still fading out can be shown again.
    m_beShow = true;
    m_showing = true;
    // Shown again while fading out: it stays on the layer and comes back fully opaque.
    if (m_animation)
        m_animation->cancel();
    m_dismissing = false;
    setAlpha(1);
    // Must come before the move to the layer, while parentWidget() is still the owner.
    adoptOwner();
    _sizeToFitOrientation(false);
    if (!_getStackTopAlertView())
        _presentMaskWindow();
    AlertMaskWindow *mask = shared().maskWindow;
    if (!m_catcher) {
        // Covers the whole layer and reports its events to eventFilter(), which is how a press
        // outside the alert is noticed.
        m_catcher = new QWidget(mask);
        m_catcher->setObjectName("touchCatcher");
        m_catcher->setGeometry(mask->rect());
        m_catcher->installEventFilter(this);
    }
    m_catcher->show();
    // The raises run in the order catcher, background view, alert, which gives their stacking from
    // bottom to top.
    m_catcher->raise();
    placeBackGroundView();
    _addAlertViewOnMaskWindow(this);
    m_showing = false;
    _bounce0Animation();
}

void QDVCAlertView::adoptOwner()
{
    QWidget *parent = parentWidget();
    // An alert shown again in mid-fade still has the layer as its parent, which must not become
    // the owner. A known owner is skipped so that it isn't connected twice.
    if (!parent || parent == shared().maskWindow || parent == m_owner)
        return;
    m_owner = parent;
    // The alert belongs to its owner: when the owner goes, so does the alert.
    connect(parent, &QObject::destroyed, this, [this] {
        // m_owner is already null when destroyed() is emitted, so the dismissal leaves the alert
        // without a parent and deleteLater() ends it.
        dismissAlertViewWithAnimated(false);
        deleteLater();
    });
}

void QDVCAlertView::placeBackGroundView()
{
    AlertMaskWindow *mask = shared().maskWindow;
    if (!m_backGroundView || !mask)
        return;
    if (m_backGroundView->parentWidget() != mask)
        m_backGroundView->setParent(mask);
    // Needed after the change of parent, which hides the view.
    m_backGroundView->show();
    m_backGroundView->raise();
}

void QDVCAlertView::dismissAlertViewWithAnimated(bool animated)
{
    if (!m_beShow)
        return;
    m_beShow = false;
    m_bePresented = false;
    if (m_animation)
        m_animation->cancel();
    AlertMaskWindow *mask = shared().maskWindow;
    // The background goes back to the alert and vanishes at once, even when the alert itself
    // fades.
    if (m_backGroundView && mask && m_backGroundView->parentWidget() == mask) {
        m_backGroundView->hide();
        m_backGroundView->setParent(this);
    }
    // An alert hidden under another one has nothing to fade: it leaves at once.
    if (animated && _getStackTopAlertView() == this) {
        // Tells revealTop() that this alert is on its way out, in case another one is shown over
        // it and leaves before the fade ends.
        m_dismissing = true;
        // The fade starts from the current opacity: from 1, t = 0.25 gives 0.75 and t = 1 gives 0.
        const qreal from = alpha();
        animate(
            dismissFadeMs, [this, from](qreal t) { setAlpha(from * (1 - t)); },
            [this] { _dismissAlertView(); });
    } else {
        _dismissAlertView();
    }
}

void QDVCAlertView::_dismissAlertView()
{
    // Reached directly or at the end of the fade. The alert has to leave the stack first, since
    // the layer goes only when the stack is empty.
    m_dismissing = false;
    _removeAlertViewFormMaskWindow(this);
    if (!_getStackTopAlertView())
        _dismissMaskWindow();
}

void QDVCAlertView::test()
{
    if (CAlertViewDelegate *d = delegate())
        d->calertBgOnClick();
}

void QDVCAlertView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from travelling on to the parent widget.
    event->accept();
    qDebug("11111");
    if (CAlertViewDelegate *d = delegate())
        d->shouKeyBorad();
}

bool QDVCAlertView::eventFilter(QObject *watched, QEvent *event)
{
    // Only pointer events on the catcher are swallowed, and of these only a press reaches the
    // delegate; its paint and other events go on as usual.
    if (watched == m_catcher && isPointerEvent(event->type())) {
        // The layer is modal: nothing beneath it sees a touch.
        if (event->type() == QEvent::MouseButtonPress)
            test();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QDVCAlertView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content keeps its size and stays centred.
    if (m_contentView && m_contentView->parentWidget() == this) {
        // A 200 x 200 content in a 300 x 240 alert lands at (50, 20). The parent check leaves
        // alone a view that was stored but not put into the alert.
        m_contentView->move((width() - m_contentView->width()) / 2,
                            (height() - m_contentView->height()) / 2);
    }
}

void QDVCAlertView::_sizeToFitOrientation(bool transform)
{
    if (transform)
        setTransform(QTransform());
    const platform::PhoneWindow *window = platform::Application::shared().keyWindow();
    m_orientation = window ? int(window->interfaceOrientation()) : 1;
    resize(sizeThatFits());
    QRect screen = platform::Screen::bounds();
    // The first alert is placed before its layer exists, so it is centred on the host window;
    // later ones use the layer itself.
    if (AlertMaskWindow *mask = shared().maskWindow)
        screen = mask->rect();
    else if (QWidget *host = applicationWindow())
        screen = host->rect();
    // Each half is rounded down by itself: a 200 x 200 alert on 375 x 667 goes to (187 - 100, 333
    // - 100) = (87, 233).
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
    if (transform)
        setTransform(_transformForOrientation());
}

QTransform QDVCAlertView::transformForOrientation(int orientation)
{
    // Positive angles turn clockwise on screen, so 270 is a quarter turn the other way. Other
    // numbers stay upright.
    switch (orientation) {
    case 2:
        return QTransform().rotate(-180);
    case 3:
        return QTransform().rotate(90);
    case 4:
        return QTransform().rotate(270);
    default:
        return QTransform();
    }
}

QTransform QDVCAlertView::_transformForOrientation() const
{
    // Reads the window afresh rather than m_orientation, so a bounce step follows a turn made
    // while the bounce is running.
    const platform::PhoneWindow *window = platform::Application::shared().keyWindow();
    return transformForOrientation(window ? int(window->interfaceOrientation()) : 1);
}

void QDVCAlertView::_presentMaskWindow()
{
    AlertStack &stack = shared();
    if (stack.maskWindow)
        return;
    QWidget *host = applicationWindow();
    stack.firstWindow = host;
    // Noted before the layer takes the focus below, so that _dismissMaskWindow() can give it back.
    stack.previousFocus = QApplication::focusWidget();
    auto *mask = new AlertMaskWindow(host);
    mask->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.65f));
    stack.maskWindow = mask;
    mask->show();
    mask->raise();
    mask->setFocus();
    // Only the picture fades in: the layer takes touches from the start, as on the phone,
    // where the layer's own alpha is already 1 while the fade plays.
    const auto fade = [mask](qreal t) {
        platform::ViewHelpers::setAlpha(mask, t);
        mask->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    };
    // Makes the layer fully transparent before the animation's first step.
    fade(0);
    platform::Animation::start(mask, maskFadeMs, fade, {}, platform::Animation::Curve::EaseOut);
}

void QDVCAlertView::_dismissMaskWindow()
{
    AlertStack &stack = shared();
    if (!stack.maskWindow)
        return;
    // Gone at once; deleted later, since a touch on it may be what dismissed the last alert.
    AlertMaskWindow *mask = stack.maskWindow;
    // Cleared before the deferred deletion, so an alert shown right afterwards builds a new layer
    // instead of using this one.
    stack.maskWindow = nullptr;
    mask->hide();
    mask->deleteLater();
    if (stack.previousFocus)
        stack.previousFocus->setFocus();
    else if (stack.firstWindow)
        stack.firstWindow->setFocus();
    stack.firstWindow = nullptr;
    stack.previousFocus = nullptr;
}

QDVCAlertView *QDVCAlertView::_getStackTopAlertView()
{
    QList<QPointer<QDVCAlertView>> &alerts = shared().alerts;
    // Drops entries whose alert has been destroyed, so the last one left is a live alert.
    alerts.removeAll(nullptr);
    return alerts.isEmpty() ? nullptr : alerts.last().data();
}

void QDVCAlertView::_addAlertViewOnMaskWindow(QDVCAlertView *alert)
{
    AlertMaskWindow *mask = shared().maskWindow;
    if (!mask)
        return;
    // Read before the push below, after which the new alert would be the top one.
    QDVCAlertView *top = _getStackTopAlertView();
    if (alert->parentWidget() != mask)
        alert->setParent(mask);
    // The qualified call goes past the setVisible() override and its detour through show().
    alert->QWidget::setVisible(true);
    alert->raise();
    // Only the top alert is ever in sight.
    if (top && top != alert)
        top->QWidget::setVisible(false);
    _pushAlertViewInStack(alert);
}

void QDVCAlertView::_removeAlertViewFormMaskWindow(QDVCAlertView *alert)
{
    AlertMaskWindow *mask = shared().maskWindow;
    if (!mask || alert->parentWidget() != mask)
        return;
    // Asked before detach() pops the alert. If it wasn't on top, the alert in sight stays as it
    // is, without a new bounce.
    const bool wasTop = _getStackTopAlertView() == alert;
    alert->detach();
    if (wasTop)
        revealTop();
}

void QDVCAlertView::detach()
{
    m_dismissing = false;
    putAway(m_catcher);
    setParent(m_owner);
    // The explicit hide keeps the alert from appearing when its owner is next shown.
    QWidget::setVisible(false);
    _popAlertViewFromStack(this);
}

void QDVCAlertView::revealTop()
{
    // Each pass either returns or removes one alert, so the loop ends. If B covers a fading A and
    // is dismissed, A is detached and the alert below A bounces in.
    while (QDVCAlertView *top = _getStackTopAlertView()) {
        if (top->m_dismissing) {
            // It was fading out behind the alert that just left: its dismissal ends now,
            // rather than bouncing back in.
            if (top->m_animation)
                top->m_animation->cancel();
            top->detach();
            continue;
        }
        top->QWidget::setVisible(true);
        top->_bounce0Animation();
        return;
    }
}

void QDVCAlertView::_pushAlertViewInStack(QDVCAlertView *alert)
{
    QList<QPointer<QDVCAlertView>> &alerts = shared().alerts;
    // Removing first keeps one entry per alert and moves an alert that is shown again to the top.
    alerts.removeAll(alert);
    alerts.append(alert);
}

void QDVCAlertView::_popAlertViewFromStack(QDVCAlertView *alert)
{
    // The alert dismissed leaves the stack, wherever it lies in it.
    shared().alerts.removeAll(alert);
}

void QDVCAlertView::putAway(QWidget *view)
{
    if (!view)
        return;
    view->hide();
    // Deferred because the view may still be delivering the event that led here, such as a press
    // on the catcher.
    view->deleteLater();
}

void QDVCAlertView::animate(int ms, std::function<void(qreal)> step, std::function<void()> done)
{
    // Bounce and fade share one slot, so starting either stops the other.
    if (m_animation)
        m_animation->cancel();
    m_animation = platform::Animation::start(this, ms, std::move(step), std::move(done),
                                             platform::Animation::Curve::EaseInOut);
}

void QDVCAlertView::scaleTo(qreal from, qreal to, int ms, void (QDVCAlertView::*next)())
{
    animate(
        ms,
        [this, from, to](qreal t) {
            // Plain interpolation: from 1.1 to 0.9, t = 0.5 gives 1.0. When the time is up, `next`
            // starts the following step.
            const qreal s = from + (to - from) * t;
            setTransform(QTransform().scale(s, s) * _transformForOrientation());
        },
        [this, next] { (this->*next)(); });
}

void QDVCAlertView::_bounce0Animation()
{
    // Applied at once, so the alert isn't seen at full size before the first step. The scale goes
    // 0.001, 1.1, 0.9, 1.0 in 200 + 150 + 150 = 500 ms.
    setTransform(QTransform().scale(0.001, 0.001) * _transformForOrientation());
    scaleTo(0.001, 1.1, bounce0Ms, &QDVCAlertView::_bounce1AnimationDidStop);
}

void QDVCAlertView::_bounce1AnimationDidStop()
{
    scaleTo(1.1, 0.9, bounce1Ms, &QDVCAlertView::_bounce2AnimationDidStop);
}

void QDVCAlertView::_bounce2AnimationDidStop()
{
    scaleTo(0.9, 1.0, bounce2Ms, &QDVCAlertView::_bounceDidStop);
}

void QDVCAlertView::_bounceDidStop()
{
    // Ends on the pure turn with no scale left in it. The flag is set only here, so an alert
    // dismissed during its first bounce never counts as presented.
    setTransform(_transformForOrientation());
    m_bePresented = true;
}
