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
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (static_cast<QWidget *>(watched)->rect().contains(release->position().toPoint()))
            m_action();
        return true;
    }
    return false;
}

} // namespace platform
