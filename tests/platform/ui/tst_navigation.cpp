/*
 * Drives navigation, presentation, tabs and the status bar through a real PhoneWindow, and checks
 * the order of life-cycle calls, the geometry of views and when screens are freed. Recorder
 * screens append their calls to one shared log, which is emptied before each test and again before
 * the step a test measures. Time comes from a shared manual Clock, so animated transitions are
 * finished by advancing it rather than by waiting. Screens that leave a controller are freed by
 * deferred deletion, so a test flushes those deletes before it expects a QPointer to be null.
 */
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/core/PendingWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace platform;

namespace {

// One list for all screens, so the calls of two screens can be compared for their order relative
// to each other.
QStringList g_log;

// Calls `seen` at each event of one type that reaches a widget.
class EventSpy : public QObject
{
public:
    // The filter lasts as long as the spy, because Qt drops a destroyed filter object from its
    // target. Whatever `seen` captures by reference must outlive the spy, so declare it first.
    EventSpy(QWidget *target, QEvent::Type type, std::function<void()> seen)
        : m_type(type)
        , m_seen(std::move(seen))
    {
        target->installEventFilter(this);
    }

protected:
    // Runs before the target handles the event. Returning false passes the event on, so a watched
    // paint still draws.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_seen();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// A screen that writes every life-cycle call to the log.
class Recorder : public ViewController
{
public:
    explicit Recorder(const QString &name)
        : m_name(name)
    {
        setObjectName(name);
    }
    int touches = 0;

protected:
    // As in the other overrides, the base class runs first and the entry is written after it.
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        g_log << m_name + ".load";
    }
    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        g_log << m_name + ".willAppear";
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        g_log << m_name + ".didAppear";
    }
    void viewWillDisappear(bool animated) override
    {
        ViewController::viewWillDisappear(animated);
        g_log << m_name + ".willDisappear";
    }
    void viewDidDisappear(bool animated) override
    {
        ViewController::viewDidDisappear(animated);
        g_log << m_name + ".didDisappear";
    }
    void touchesBegan(QMouseEvent *event) override
    {
        ViewController::touchesBegan(event);
        ++touches;
    }

private:
    QString m_name;
};

// A screen that builds one child from its view's size, as screens write "the view's height
// less N", and notes the size it built with.
class Builder : public ViewController
{
public:
    // The size inside viewDidLoad, taken before the container lays the view out, so it can differ
    // from the view's final size.
    QSize builtWith;
    QWidget *child = nullptr;

protected:
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        builtWith = view()->size();
        child = new QWidget(view());
        // A fixed frame with no layout behind it: built at 375 by 667 the child is 657 high, and
        // must stay so when the view is later cut to 603.
        child->setGeometry(0, 0, view()->width(), view()->height() - 10);
    }
};

// The ways a test row can put the same screen into a window.
enum class Holder { WindowRoot, NavigationRoot, Pushed, Presented, Tab };

// A test body does not return to the event loop between steps, and processEvents() alone does not
// carry out a deleteLater() called at this level. Sending the deferred deletes by hand, with a
// null receiver for all objects, makes them happen here.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Lets the test table store and fetch a Holder. The macro specialises a Qt template, so it must
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Holder)

class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::useFreshHome();
        // Set once for the whole run. No test winds the clock back, so each starts at the time the
        // one before it left.
        Clock::instance().setManual(true, 1'700'000'000'000);
    }
    void init() { g_log.clear(); }

    void pushAndPopCallTheLifeCycleInThePhoneOrder_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("immediate") << false;
    }
    void pushAndPopCallTheLifeCycleInThePhoneOrder()
    {
        QFETCH(bool, animated);
        PhoneWindow window;
        auto *root = new Recorder("root");
        auto *nav = new NavigationController(root);
        window.setRootViewController(nav);
        window.show();
        QCOMPARE(g_log, QStringList({"root.load", "root.willAppear", "root.didAppear"}));

        g_log.clear();
        QPointer<Recorder> second = new Recorder("second");
        nav->pushViewController(second, animated);
        QStringList expected {"root.willDisappear", "second.load", "second.willAppear"};
        // The first three calls are made before the push returns in both modes. Without animation
        // the last two are there as well; with it they wait for the end of the slide.
        if (!animated)
            expected << "root.didDisappear"
                     << "second.didAppear";
        QCOMPARE(g_log, expected);
        QCOMPARE(nav->isTransitioning(), animated);
        Clock::instance().advance(NavigationController::transitionMs + 20);
        // Skips the three entries checked above. In the immediate row the advance must have added
        // nothing, since the list would then be longer.
        QCOMPARE(g_log.mid(3), QStringList({"root.didDisappear", "second.didAppear"}));
        QCOMPARE(nav->topViewController(), second.data());
        QVERIFY(second->view()->isVisible());
        QVERIFY(!root->view()->isVisible());
        // The view fills the window under the 64-point bar: 667 - 64 = 603.
        QCOMPARE(second->view()->geometry(), QRect(0, 64, 375, 603));

        g_log.clear();
        // The popped screen is handed back still alive; it goes only when the deferred deletes run
        // below.
        QCOMPARE(nav->popViewController(animated), second.data());
        Clock::instance().advance(NavigationController::transitionMs + 20);
        QCOMPARE(g_log,
                 QStringList({"second.willDisappear", "root.willAppear", "second.didDisappear",
                              "root.didAppear"}));
        QCOMPARE(nav->viewControllers(), QList<ViewController *> {root});
        flushDeletes();
        QVERIFY(second.isNull());
    }

    void aPoppedScreenWaitsForItsCallsAndCannotNavigate()
    {
        PhoneWindow window;
        auto *root = new Recorder("root");
        auto *nav = new NavigationController(root);
        window.setRootViewController(nav);
        window.show();
        QPointer<Recorder> page = new Recorder("page");
        nav->pushViewController(page, false);
        // Holds the page beyond its pop, as unfinished work would. The flush after the pop would
        // otherwise free it.
        PendingWork::instance().retain(page);
        nav->popViewController(false);
        flushDeletes();
        QVERIFY(!page.isNull());
        QVERIFY(!page->isInNavigationStack());

        // A late completion tries to move the stack it has left: nothing happens.
        QPointer<Recorder> pushedLate = new Recorder("late");
        // The call goes through the page's own navigationController(), which can still be called
        // after the pop but no longer changes the stack. The refused screen is not leaked: it is
        // found deleted below, though nothing here deletes it.
        page->navigationController()->pushViewController(pushedLate, true);
        QVERIFY(page->navigationController()->popViewController(true) == nullptr);
        QCOMPARE(nav->viewControllers().size(), 1);

        // Dropping the hold is what lets the page be deleted at the next flush.
        PendingWork::instance().release(page);
        flushDeletes();
        QVERIFY(page.isNull());
        QVERIFY(pushedLate.isNull());
    }

    void popToAndSetTheStack()
    {
        PhoneWindow window;
        auto *a = new Recorder("a");
        auto *nav = new NavigationController(a);
        window.setRootViewController(nav);
        window.show();
        QPointer<Recorder> b = new Recorder("b");
        QPointer<Recorder> c = new Recorder("c");
        QPointer<Recorder> d = new Recorder("d");
        nav->pushViewController(b, false);
        nav->pushViewController(c, false);
        nav->pushViewController(d, false);
        g_log.clear();
        // Returns the removed screens from the bottom of the stack up, so c comes before d.
        QCOMPARE(nav->popToViewController(b, true), (QList<ViewController *> {c, d}));
        Clock::instance().advance(400);
        // The screen in the middle never showed, so it is told nothing.
        QCOMPARE(g_log,
                 QStringList({"d.willDisappear", "b.willAppear", "d.didDisappear", "b.didAppear"}));
        flushDeletes();
        QVERIFY(c.isNull() && d.isNull());

        QPointer<Recorder> e = new Recorder("e");
        // Replaces {a, b} with {a, e}: a is in both lists and survives, while b is left out and is
        // freed at the flush.
        nav->setViewControllers({a, e}, false);
        QCOMPARE(nav->viewControllers(), (QList<ViewController *> {a, e}));
        flushDeletes();
        QVERIFY(b.isNull());
        nav->popToRootViewController(false);
        QCOMPARE(nav->topViewController(), a);
        // A push while a slide runs first finishes the slide.
        auto *f = new Recorder("f");
        auto *g = new Recorder("g");
        nav->pushViewController(f, true);
        // No time passes between the two pushes, so the slide of f is still running here. Both
        // must end up in the stack, with only g showing.
        nav->pushViewController(g, true);
        Clock::instance().advance(400);
        QCOMPARE(nav->viewControllers(), (QList<ViewController *> {a, f, g}));
        QVERIFY(!f->view()->isVisible());
        QVERIFY(g->view()->isVisible());
    }

    void theBarShowsTheFrontScreensItemsAndGoesBack()
    {
        PhoneWindow window;
        auto *root = new Recorder("root");
        auto *title = new QWidget;
        title->setObjectName("titleView");
        title->resize(80, 40);
        root->navigationItem()->setTitleView(title);
        int rightTaps = 0;
        auto *right = new QPushButton("r");
        right->setObjectName("rightButton");
        right->resize(23, 20);
        QObject::connect(right, &QPushButton::clicked, [&] { ++rightTaps; });
        root->navigationItem()->setRightBarButtonItem(new BarButtonItem(right));
        auto *nav = new NavigationController(root);
        window.setRootViewController(nav);
        window.show();
        NavigationBar *bar = nav->navigationBar();
        QCOMPARE(bar->geometry(), QRect(0, 0, 375, 64));
        QVERIFY(title->isVisible());
        // The title keeps its own 80 by 40 size and is centred across the bar: (375 - 80) / 2 =
        // 147.5, cut to 147. From y 22 it reaches 62 of the bar's 64 points.
        QCOMPARE(title->geometry(), QRect(147, 22, 80, 40));
        // The root has nothing beneath it to go back to.
        QVERIFY(!bar->backButton()->isVisible());
        QTest::mouseClick(right, Qt::LeftButton);
        QCOMPARE(rightTaps, 1);

        auto *page = new Recorder("page");
        nav->pushViewController(page, false);
        QVERIFY(!title->isVisible());
        QVERIFY(bar->backButton()->isVisible());
        QTest::mouseClick(bar->backButton(), Qt::LeftButton);
        // Lets any slide started by the tap run out before the stack and title are checked.
        Clock::instance().advance(400);
        QCOMPARE(nav->topViewController(), root);
        QVERIFY(title->isVisible());

        nav->setNavigationBarHidden(true);
        QVERIFY(!bar->isVisible());
        // Hiding the bar gives its 64 points back, so the root's view grows from 603 to 667 and
        // starts at the top.
        QCOMPARE(root->view()->geometry(), QRect(0, 0, 375, 667));
        testsupport::saveScreen(&window, "platformui_navigation");
    }

    void presentAndDismissCoverTheWindow()
    {
        PhoneWindow window;
        auto *root = new Recorder("root");
        auto *nav = new NavigationController(root);
        window.setRootViewController(nav);
        window.show();
        g_log.clear();
        QPointer<Recorder> modal = new Recorder("modal");
        bool presented = false;
        root->presentViewController(modal, true, [&] { presented = true; });
        // The completion belongs to the end of the animation, not to the call that starts it.
        QVERIFY(!presented);
        Clock::instance().advance(PhoneWindow::presentationMs + 20);
        QVERIFY(presented);
        // The modal covers the whole window, the navigation bar included, although it was
        // presented from a screen inside the controller.
        QCOMPARE(modal->view()->geometry(), window.rect());
        QCOMPARE(modal->presentingViewController(), root);
        QCOMPARE(g_log,
                 QStringList({"root.willDisappear", "modal.load", "modal.willAppear",
                              "root.didDisappear", "modal.didAppear"}));
        // A plain screen presented alone is in no stack.
        QVERIFY(!modal->isInNavigationStack());
        g_log.clear();
        // The modal dismisses itself. Without animation all four calls are in the log on return,
        // so the clock is not advanced.
        modal->dismissViewController(false);
        QCOMPARE(g_log,
                 QStringList({"modal.willDisappear", "root.willAppear", "modal.didDisappear",
                              "root.didAppear"}));
        QVERIFY(root->presentedViewController() == nullptr);
        flushDeletes();
        QVERIFY(modal.isNull());
    }

    // The phone loads a screen's view with the screen's bounds, and the container then sizes
    // the view without touching the frames of what the screen built in it.
    void aScreenBuildsAtTheScreensSizeAndKeepsItsFrames_data()
    {
        QTest::addColumn<Holder>("holder");
        QTest::addColumn<QSize>("points");
        // The height after layout: the full 667 for a window root or a presented screen, less 64
        // under a navigation bar (568 - 64 = 504), less 49 above a tab bar (618). The size at load
        // is the full `points` in every row.
        QTest::addColumn<int>("laidOutHeight");
        QTest::newRow("window root") << Holder::WindowRoot << QSize(375, 667) << 667;
        QTest::newRow("navigation root") << Holder::NavigationRoot << QSize(375, 667) << 603;
        QTest::newRow("pushed 568") << Holder::Pushed << QSize(320, 568) << 504;
        QTest::newRow("pushed 667") << Holder::Pushed << QSize(375, 667) << 603;
        QTest::newRow("presented") << Holder::Presented << QSize(375, 667) << 667;
        QTest::newRow("tab") << Holder::Tab << QSize(375, 667) << 667 - 49;
    }
    void aScreenBuildsAtTheScreensSizeAndKeepsItsFrames()
    {
        QFETCH(Holder, holder);
        QFETCH(QSize, points);
        QFETCH(int, laidOutHeight);
        // Set before the window and screen exist, because the view's size at load is compared with
        // it.
        Screen::setPortraitSize(points);
        PhoneWindow window(points);
        auto *screen = new Builder;
        switch (holder) {
        case Holder::WindowRoot:
            window.setRootViewController(screen);
            window.show();
            break;
        case Holder::NavigationRoot:
            window.setRootViewController(new NavigationController(screen));
            window.show();
            break;
        case Holder::Pushed: {
            auto *nav = new NavigationController(new Recorder("root"));
            window.setRootViewController(nav);
            window.show();
            nav->pushViewController(screen, true);
            break;
        }
        case Holder::Presented: {
            auto *root = new Recorder("root");
            window.setRootViewController(root);
            window.show();
            root->presentViewController(screen, true);
            break;
        }
        case Holder::Tab: {
            auto *tabs = new TabBarController;
            tabs->setViewControllers({screen});
            window.setRootViewController(tabs);
            window.show();
            break;
        }
        }
        // The pushed and presented rows animate, so one long advance finishes either before the
        // sizes are read.
        Clock::instance().advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(screen->builtWith, points);
        QCOMPARE(screen->view()->height(), laidOutHeight);
        // Still measured from the full screen: in the pushed 568 row the child is 558 high inside
        // a view of 504.
        QCOMPARE(screen->child->geometry(), QRect(0, 0, points.width(), points.height() - 10));
        // The size is global, so it is put back to the one the other tests' geometry is written
        // for.
        Screen::setPortraitSize(QSize(375, 667));
    }

    void statusBarFollowsTheApplication()
    {
        PhoneWindow window;
        // isVisible() is true only inside a shown window, so the indicator checks below need this.
        window.show();
        auto &app = Application::shared();
        app.setStatusBarStyle(StatusBarStyle::LightContent);
        QCOMPARE(window.statusBar()->foreground(), QColor(Qt::white));
        QVERIFY(!window.statusBar()->activityIndicator()->isVisible());
        app.setNetworkActivityIndicatorVisible(true);
        QVERIFY(window.statusBar()->activityIndicator()->isVisible());
        // The Application object is shared, so both settings are returned to their resting values
        // for later tests.
        app.setNetworkActivityIndicatorVisible(false);
        app.setStatusBarStyle(StatusBarStyle::Default);
    }

    // The bar's time is drawn anew as each minute begins, with nothing else redrawing the bar.
    void statusBarTimeMovesWithTheMinute()
    {
        PhoneWindow window;
        window.show();
        // A window that is not exposed gets no paint events, and the spy would then count nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The minutes the bar drew, read from the clock as it drew them.
        QStringList drawn;
        EventSpy spy(window.statusBar(), QEvent::Paint,
                     [&drawn] { drawn << Clock::instance().currentDateTime().toString("HH:mm"); });
        // Lets the paints left over from showing the window arrive, then forgets them, so only
        // paints caused by the clock are counted.
        QCoreApplication::processEvents();
        drawn.clear();
        const QDateTime start = Clock::instance().currentDateTime();
        // Milliseconds left in the current minute: at 20.5 seconds past, 60000 - 20500 = 39500. On
        // an exact minute it is 60000, never 0.
        const int toNextMinute = 60000 - (start.time().second() * 1000 + start.time().msec());
        const QString next = start.addMSecs(toNextMinute).toString("HH:mm");
        const QString after = start.addMSecs(toNextMinute + 60000).toString("HH:mm");

        // Stops one millisecond short of the boundary, where a repaint would be too early.
        Clock::instance().advance(toNextMinute - 1);
        QCoreApplication::processEvents();
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn.join(' ')));
        Clock::instance().advance(1);
        // Turns the event loop until the paint arrives. The whole list is compared, so a second
        // paint for the same minute would fail too.
        QTRY_COMPARE(drawn, QStringList {next});
        // A second full minute shows that the bar goes on updating after its first change.
        Clock::instance().advance(60000);
        QTRY_COMPARE(drawn, (QStringList {next, after}));
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
