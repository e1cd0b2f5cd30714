/*
 * Keeps a mask layer fitted to its host through an event filter on the host: a host resize is
 * copied to the mask, whose own resizeEvent passes the new size on to its touch catchers.
 */
#include "AlertMaskWindow.h"

#include "platform/ui/Screen.h"

#include <QEvent>
#include <QResizeEvent>

AlertMaskWindow::AlertMaskWindow(QWidget *host)
    : platform::View(host)
    , m_host(host)
{
    setObjectName("maskWindow");
    setFocusPolicy(Qt::StrongFocus);
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    } else {
        setWindowFlag(Qt::FramelessWindowHint);
        setGeometry(platform::Screen::bounds());
    }
}

bool AlertMaskWindow::eventFilter(QObject *watched, QEvent *event)
{
    // m_host is null without a host or once the host is destroyed, so nothing matches then.
    if (watched == m_host) {
        if (event->type() == QEvent::Resize)
            setGeometry(m_host->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return platform::View::eventFilter(watched, event);
}

void AlertMaskWindow::resizeEvent(QResizeEvent *event)
{
    platform::View::resizeEvent(event);
    for (QWidget *catcher : findChildren<QWidget *>("touchCatcher", Qt::FindDirectChildrenOnly))
        catcher->setGeometry(rect());
}
