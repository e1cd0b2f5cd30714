#include "TouchTracker.h"

#include "ScrollView.h"
#include "ViewController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>

namespace platform {

void TouchTracker::install()
{
    static TouchTracker *tracker = nullptr;
    if (tracker || !qApp)
        return;
    tracker = new TouchTracker;
    tracker->setParent(qApp);
    qApp->installEventFilter(tracker);
}

TouchTracker::~TouchTracker() = default;

namespace {

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget)
        || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

ScrollView *enclosingScrollView(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<ScrollView *>(w))
            return scroll;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

bool TouchTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (m_cancelling)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (auto *widget = qobject_cast<QWidget *>(watched))
            return press(widget, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        if (m_mode != Mode::Idle && qobject_cast<QWidget *>(watched))
            return move(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (m_mode != Mode::Idle && qobject_cast<QWidget *>(watched))
            return release(static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
    return false;
}

void TouchTracker::forwardTouchesBegan(QWidget *receiver, QMouseEvent *event)
{
    // Only views that stand for the phone's scroll, table and text views pass the start of
    // a touch on; a control on the way there keeps it.
    for (QWidget *w = receiver; w; w = w->parentWidget()) {
        if (w->property("velmoraViewController").isValid() || w->isWindow())
            return;
        if (isControl(w))
            return;
        if (w->property("velmoraForwardsTouches").toBool()) {
            if (ViewController *controller = ViewController::forView(w))
                controller->deliverTouchesBegan(event);
            return;
        }
    }
}

bool TouchTracker::press(QWidget *receiver, QMouseEvent *event)
{
    // Qt offers the press again to each parent that ignores it; only the first counts.
    if (event->timestamp() == m_lastPressStamp && event->globalPosition() == m_lastPressGlobal)
        return false;
    m_lastPressStamp = event->timestamp();
    m_lastPressGlobal = event->globalPosition();
    if (event->button() != Qt::LeftButton)
        return false;
    m_mode = Mode::Idle;
    m_pendingTouch.reset();
    m_scroll = enclosingScrollView(receiver);
    if (!m_scroll || !m_scroll->isScrollEnabled()) {
        forwardTouchesBegan(receiver, event);
        return false;
    }
    // Sliders and text selection keep their drags, as controls that track do on the phone;
    // a button gives its press up to a drag.
    for (QWidget *w = receiver; w && w != m_scroll; w = w->parentWidget()) {
        if (qobject_cast<QAbstractSlider *>(w) || qobject_cast<QLineEdit *>(w)
            || w->property("velmoraForwardsTouches").toBool()) {
            forwardTouchesBegan(receiver, event);
            return false;
        }
    }
    // A press that may still become a drag reaches the screen only once it is known to be a
    // tap: on the phone a scroll view holds the start of a touch back until then, and a drag
    // never begins one.
    m_pendingTouch.reset(event->clone());
    m_receiver = receiver;
    m_startGlobal = event->globalPosition();
    m_lastGlobal = m_startGlobal;
    m_mode = Mode::Pressed;
    return false;
}

bool TouchTracker::move(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_scroll) {
        m_mode = Mode::Idle;
        m_pendingTouch.reset();
        return false;
    }
    const QPointF global = event->globalPosition();
    if (m_mode == Mode::Pressed) {
        const QPointF moved = global - m_startGlobal;
        if (qAbs(moved.x()) < dragThreshold && qAbs(moved.y()) < dragThreshold)
            return false;
        m_pendingTouch.reset();
        // Take the press back from the widget that had it, so it does not click.
        if (m_receiver && m_receiver != m_scroll) {
            QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), QPointF(-1e6, -1e6),
                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            m_cancelling = true;
            QCoreApplication::sendEvent(m_receiver, &cancel);
            m_cancelling = false;
        }
        const bool sideways = qAbs(moved.x()) > qAbs(moved.y());
        const QPoint at = m_scroll->mapFromGlobal(m_startGlobal).toPoint();
        if (sideways && !m_scroll->scrollsHorizontally() && m_scroll->canSwipe(at)) {
            m_scroll->beginSwipe(at);
            m_mode = Mode::Swiping;
        } else {
            // The innermost view that scrolls along the drag takes it, as nested views do.
            for (QWidget *w = m_scroll; w && !w->isWindow(); w = w->parentWidget()) {
                auto *candidate = qobject_cast<ScrollView *>(w);
                if (candidate && candidate->isScrollEnabled()
                    && (sideways ? candidate->scrollsHorizontally()
                                 : candidate->scrollsVertically())) {
                    m_scroll = candidate;
                    break;
                }
            }
            m_mode = Mode::Dragging;
            m_scroll->beginDragging();
        }
        m_lastGlobal = m_startGlobal;
    }
    const QPointF delta = global - m_lastGlobal;
    m_lastGlobal = global;
    if (m_mode == Mode::Swiping)
        m_scroll->swipeMoved(delta.x());
    else if (m_mode == Mode::Dragging)
        m_scroll->dragBy(delta);
    // Accepted, so Qt does not offer the same move to the parents again.
    event->accept();
    return true;
}

bool TouchTracker::release(QMouseEvent *event)
{
    const Mode mode = m_mode;
    m_mode = Mode::Idle;
    if (event->button() != Qt::LeftButton || !m_scroll) {
        m_pendingTouch.reset();
        return false;
    }
    if (mode == Mode::Pressed && m_pendingTouch) {
        // A tap: the screen hears of it before the pressed widget handles the release.
        const std::unique_ptr<QMouseEvent> touch = std::move(m_pendingTouch);
        if (m_receiver)
            forwardTouchesBegan(m_receiver, touch.get());
    }
    if (mode == Mode::Swiping) {
        m_scroll->swipeEnded();
        event->accept();
        return true;
    }
    if (mode == Mode::Dragging) {
        m_scroll->endDragging();
        event->accept();
        return true;
    }
    return false;
}

} // namespace platform
