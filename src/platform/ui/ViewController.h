#pragma once

#include "Orientation.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QMouseEvent;

namespace platform {

class NavigationController;
class NavigationItem;
class TabBarController;

enum class StatusBarStyle { Default, LightContent };

// The phone's view controller, the base of every screen. It owns its view, made on first
// use by loadView() and followed by viewDidLoad(). Containers (NavigationController,
// TabBarController, the window) call the appearance methods in the phone's order:
// viewWillAppear, viewDidAppear, viewWillDisappear, viewDidDisappear. Overrides call their
// base first. A press on the view, or on a table, scroll or text view inside it, reaches
// touchesBegan() first.
class ViewController : public QObject
{
    Q_OBJECT
public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // The screen's root view; loads it (loadView, viewDidLoad) on first use.
    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    void loadViewIfNeeded() { view(); }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    NavigationItem *navigationItem();

    // The navigation stack this screen is in. A screen outside any stack (one that was
    // popped, or never pushed) gets an inert controller whose navigation does nothing, so
    // a late completion cannot move the stack it has left. Never null.
    NavigationController *navigationController() const;
    bool isInNavigationStack() const;
    // The enclosing tab-bar controller, or nullptr.
    TabBarController *tabBarController() const;
    // The container holding this screen (navigation or tab bar), or nullptr.
    ViewController *parentViewController() const { return m_parentController; }

    // Full-window modal presentation, sliding up from the bottom. The presented screen is
    // owned by the presenter and deleted after dismissal (once its calls have reported).
    void presentViewController(ViewController *controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen presented or, when it presents nothing, the presentation
    // that shows this screen.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return m_presented; }
    ViewController *presentingViewController() const { return m_presenting; }

    // Rotation answers (the phone's defaults: rotate, all but upside down, portrait first).
    virtual bool shouldAutorotate() const;
    virtual int supportedInterfaceOrientations() const;
    virtual Orientation preferredInterfaceOrientationForPresentation() const;
    // The question of older systems; the window uses the newer ones.
    virtual bool shouldAutorotateToInterfaceOrientation(Orientation orientation) const;

    // Appearance as the containers drive it. `appearing` false starts a disappearance.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // True between viewWillAppear and viewWillDisappear.
    bool isAppearing() const
    {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }

    // The screen whose view contains `widget` (the innermost one), or nullptr.
    static ViewController *forView(const QWidget *widget);

    virtual void didReceiveMemoryWarning();

Q_SIGNALS:
    void viewLoaded();

protected:
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // Around every change of the view's size.
    virtual void viewWillLayoutSubviews();
    virtual void viewDidLayoutSubviews();
    // The start of a press on the view, or forwarded by a table, scroll or text view.
    virtual void touchesBegan(QMouseEvent *event);
    // Lets loadView() install a view of its own.
    void setView(QWidget *view);

private:
    friend class NavigationController;
    friend class TabBarController;
    friend class PhoneWindow;
    friend class ViewControllerView;
    friend class TouchTracker;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    void setParentController(ViewController *parent) { m_parentController = parent; }
    void attachView(QWidget *view);
    void deliverTouchesBegan(QMouseEvent *event) { touchesBegan(event); }
    void deliverLayout(bool before) { before ? viewWillLayoutSubviews() : viewDidLayoutSubviews(); }

    QPointer<QWidget> m_view;
    QString m_title;
    NavigationItem *m_navigationItem = nullptr;
    QPointer<ViewController> m_parentController;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_loading = false;
    bool m_lastAnimated = false;
};

} // namespace platform
