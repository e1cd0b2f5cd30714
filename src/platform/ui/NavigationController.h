#pragma once

#include "ViewController.h"

#include <QList>
#include <QPointer>

namespace platform {

class Animation;
class NavigationBar;

// The phone's navigation controller: a stack of screens shown one at a time below a
// navigation bar. Pushing slides the new screen in from the right, popping slides it out;
// both run on the application clock, so tests finish them with Clock::advance(). The
// appearance calls follow the phone: the leaving screen's viewWillDisappear, the coming
// screen's viewWillAppear, then (after the slide) viewDidDisappear and viewDidAppear.
// Screens in the stack are owned by it; a screen that leaves the stack is handed to
// PendingWork and deleted once its server calls have reported. A request made while a
// slide runs first finishes that slide.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController *root = nullptr, QObject *parent = nullptr);
    ~NavigationController() override;

    // Length of the push and pop slides.
    static constexpr int transitionMs = 350;

    void pushViewController(ViewController *controller, bool animated);
    // Returns the screen taken off (deleted later), or nullptr when only the root is left.
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToViewController(ViewController *controller, bool animated);
    QList<ViewController *> popToRootViewController(bool animated);
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;
    // The top screen, or what it presents.
    ViewController *visibleViewController() const;

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    bool isTransitioning() const;
    // The controller that screens outside every stack get: it ignores all navigation.
    static NavigationController *inert();
    bool isInert() const { return m_inert; }

    // Rotation follows the screen in front.
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    Orientation preferredInterfaceOrientationForPresentation() const override;

Q_SIGNALS:
    void stackChanged();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    friend class TabBarController;
    enum class Direction { Forward, Backward, Replace };

    void transition(const QList<QPointer<ViewController>> &stack, Direction direction,
                    bool animated);
    void adopt(ViewController *controller);
    void release(ViewController *controller);
    void layoutContent();
    QRect contentRect() const;
    void updateBar();
    bool onScreen() const;
    void finishRunning();

    QList<QPointer<ViewController>> m_stack;
    NavigationBar *m_bar = nullptr;
    QWidget *m_container = nullptr;
    bool m_barHidden = false;
    bool m_inert = false;
    QPointer<Animation> m_animation;
};

} // namespace platform
