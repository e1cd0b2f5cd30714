#pragma once

#include "ViewController.h"

#include <QObject>

namespace platform {

class PhoneWindow;

// The phone's application object for what screens set on it: the status bar's style and
// visibility, the network-activity indicator, the icon badge number, and the key window.
class Application : public QObject
{
    Q_OBJECT
public:
    static Application &shared();

    StatusBarStyle statusBarStyle() const { return m_style; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);

    bool isStatusBarHidden() const { return m_hidden; }
    void setStatusBarHidden(bool hidden, bool animated = false);

    bool isNetworkActivityIndicatorVisible() const { return m_activity; }
    void setNetworkActivityIndicatorVisible(bool visible);

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number);

    // The window made key last (the one the application shows), or nullptr.
    PhoneWindow *keyWindow() const;

Q_SIGNALS:
    void statusBarChanged();
    void badgeNumberChanged(int number);

private:
    friend class PhoneWindow;
    Application() = default;
    void setKeyWindow(PhoneWindow *window);

    StatusBarStyle m_style = StatusBarStyle::Default;
    bool m_hidden = false;
    bool m_activity = false;
    int m_badge = 0;
};

} // namespace platform
