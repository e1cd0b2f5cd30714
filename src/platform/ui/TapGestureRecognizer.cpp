/*
 * An event filter turns a left press and a left release inside the watched widget into one call of
 * the action. The press sets m_pressed, the release tests and clears it, and both are swallowed
 * whatever the button.
 */
#include "TapGestureRecognizer.h"

#include "View.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

TapGestureRecognizer::TapGestureRecognizer(QWidget *view, std::function<void()> action)
    : QObject(view)
    , m_action(std::move(action))
{
    ViewHelpers::setUserInteractionEnabled(view, true);
    view->installEventFilter(this);
}

bool TapGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A tap is the left button (the finger); other buttons do nothing.
        m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *release = static_cast<QMouseEvent *>(event);
        // Both the position and rect() are in the widget's own coordinates, so a finger that slid
        // off before letting go calls nothing.
        const bool tapped = m_pressed && release->button() == Qt::LeftButton
            && static_cast<QWidget *>(watched)->rect().contains(release->position().toPoint());
        m_pressed = false;
        if (tapped)
            m_action();
        return true;
    }
    return false;
}

} // namespace platform
