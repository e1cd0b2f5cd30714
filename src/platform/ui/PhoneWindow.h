#pragma once

#include "Orientation.h"
#include "ViewController.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

class Animation;
class Keyboard;
class StatusBar;
class ViewController;

// The phone's window: one phone-sized top-level widget (375 x 667 points unless given
// another size) showing its root screen under the status bar, the screens presented over
// it, and the on-screen keyboard. When the device turns, the window turns to landscape only
// if the screen in front (the last presented, else the root) allows it.
class PhoneWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PhoneWindow(const QSize &points = QSize(375, 667), QWidget *parent = nullptr);
    ~PhoneWindow() override;

    // Length of the present and dismiss slides.
    static constexpr int presentationMs = 400;

    // Replaces the root screen; the old one disappears and is deleted once idle.
    void setRootViewController(ViewController *controller);
    ViewController *rootViewController() const { return m_root; }
    // The last presented screen, or the root.
    ViewController *frontViewController() const;

    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }

    StatusBar *statusBar() const { return m_statusBar; }
    Orientation interfaceOrientation() const { return m_orientation; }
    // Turns to the device's orientation now if the screen in front allows it.
    void attemptRotationToDeviceOrientation();

    // The window holding `widget`, or nullptr.
    static PhoneWindow *forWidget(const QWidget *widget);
    // The size a screen's view gets before it is placed (the screen's bounds).
    static QSize defaultContentSize();

    bool isPresenting() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class ViewController;
    friend class Keyboard;
    void present(ViewController *presenter, ViewController *controller, bool animated,
                 std::function<void()> completion);
    void dismiss(ViewController *presenter, bool animated, std::function<void()> completion);
    void turnTo(Orientation orientation);
    // A screen came to the front: one that does not allow the landscape the window is in
    // turns it back to portrait.
    void keepFrontOrientation();
    void layoutScreens();
    void finishRunning();

    QPointer<ViewController> m_root;
    QList<QPointer<ViewController>> m_presented;
    StatusBar *m_statusBar = nullptr;
    // What shows behind a screen that leaves its background clear. Start-up sets black; the
    // tab-bar set, whose screens leave theirs clear, stands in a white window (the sign-out that
    // brings it up sets white), and so does a window given no colour.
    QColor m_background = Qt::white;
    Orientation m_orientation = Orientation::Portrait;
    QSize m_portrait;
    QPointer<Animation> m_animation;
    bool m_rotationRunning = false;
};

} // namespace platform
