/*
 * Keeps the application-wide status bar, activity, badge and key window state; the status bar,
 * activity and badge setters signal only when the value really changes.
 */
#include "Application.h"

#include "PhoneWindow.h"

#include <QPointer>

namespace platform {

namespace {
// Turns null by itself when the window is destroyed, so keyWindow() never returns a dangling
// pointer.
QPointer<PhoneWindow> g_keyWindow;
} // namespace

Application &Application::shared()
{
    static Application application;
    return application;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool)
{
    if (m_style == style)
        return;
    m_style = style;
    Q_EMIT statusBarChanged();
}

void Application::setStatusBarHidden(bool hidden, bool)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    Q_EMIT statusBarChanged();
}

void Application::setNetworkActivityIndicatorVisible(bool visible)
{
    if (m_activity == visible)
        return;
    m_activity = visible;
    Q_EMIT statusBarChanged();
}

void Application::setApplicationIconBadgeNumber(int number)
{
    // Clamped before the comparison, so -3 while the badge is 0 counts as no change.
    number = qMax(0, number);
    if (m_badge == number)
        return;
    m_badge = number;
    Q_EMIT badgeNumberChanged(number);
}

PhoneWindow *Application::keyWindow() const
{
    return g_keyWindow;
}

void Application::setKeyWindow(PhoneWindow *window)
{
    g_keyWindow = window;
}

} // namespace platform
