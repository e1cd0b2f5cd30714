/*
 * Checks what RootViewController does for the screens built on it: theme colours, showing and
 * hiding the bars, and rotation. The tests put screens into real navigation and tab controllers
 * inside a PhoneWindow, then push and pop them so that the appear and disappear calls run as in
 * the app. Small screen classes stand for the special cases, and one of them writes what it saw
 * into a record owned by the test. The last test feeds the local share service and reads the
 * answers through KWshare.
 */
#include "TestHome.h"

#include "app/KWshare.h"
#include "app/RootViewController.h"
#include "platform/core/Clock.h"
#include "platform/services/LocalShareService.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

#include <QtTest>

using namespace platform;

namespace {

// A landscape screen like the video page, built on the plain screen class.
class Wide : public ViewController
{
public:
    // Both overrides are needed for the rotation test: one allows turning at all, the other says
    // which ways.
    bool shouldAutorotate() const override { return true; }
    int supportedInterfaceOrientations() const override { return OrientationMask::All; }
};

// A screen that hides the bars after the base appearance, as the sign-in form does.
class Bare : public RootViewController
{
protected:
    void viewWillAppear(bool animated) override
    {
        // The base shows both bars on appearance, so it has to run first; called last, it would
        // undo the hiding below.
        RootViewController::viewWillAppear(animated);
        navigationController()->setNavigationBarHidden(true);
        // The tab bar is optional here, since the screen may sit in a navigation controller
        // without tabs.
        if (tabBarController())
            tabBarController()->tabBar()->setHidden(true);
    }
};

// A screen that says once that it hides the tab bar, and notes whether its own appear and
// disappear work find the bar hidden (in the test's record: the screen goes when popped).
struct Seen
{
    // Both start at the value the tests do not expect (onAppear should become true, onDisappear
    // false), so a call that never comes fails the test.
    bool onAppear = false;
    bool onDisappear = true;
};

class Hiding : public RootViewController
{
public:
    explicit Hiding(Seen *seen)
        : m_seen(seen)
    {
        // Set in the constructor, so the wish is known before the first appearance. Nothing else
        // in this class touches the bar.
        setHidesTabBar(true);
    }

protected:
    void viewWillAppear(bool animated) override
    {
        RootViewController::viewWillAppear(animated);
        // Read after the base call to prove that the base has already hidden the bar when the
        // screen's own work begins. There is no null check, so this class can only be shown inside
        // a TabBarController.
        m_seen->onAppear = tabBarController()->tabBar()->isHidden();
    }
    void viewWillDisappear(bool animated) override
    {
        RootViewController::viewWillDisappear(animated);
        // The base has shown the bar again by now, so this should store false.
        m_seen->onDisappear = tabBarController()->tabBar()->isHidden();
    }

private:
    // Not owned. The record has to outlive the screen, which still writes to it while it is being
    // popped.
    Seen *m_seen;
};

} // namespace

class TestBaseScreen : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the tests share one home and one fixed clock.
    void initTestCase()
    {
        testsupport::useFreshHome();
        Clock::instance().setManual(true, 1'700'000'000'000);
    }

    void theBarsTakeTheThemeColour()
    {
        PhoneWindow window;
        auto *screen = new RootViewController;
        auto *nav = new NavigationController(screen);
        // Hidden beforehand, so that the visibility check below proves that the screen's
        // appearance brings the bar back.
        nav->setNavigationBarHidden(true);
        window.setRootViewController(nav);
        window.show();
        QCOMPARE(Application::shared().statusBarStyle(), StatusBarStyle::LightContent);
        NavigationBar *bar = nav->navigationBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->barTintColor(), QColor(242, 87, 113));
        QCOMPARE(bar->tintColor(), QColor(242, 87, 113));
        QCOMPARE(bar->titleTextAttributes().color, QColor(242, 87, 113));
        QVERIFY(bar->titleTextAttributes().font.bold());
        QCOMPARE(bar->backgroundImage().size(), QSize(1, 1));
        QCOMPARE(bar->backgroundImage().pixelColor(0, 0), QColor(242, 87, 113));
        // The colour is also set on the shared appearance, not just on this one bar.
        QCOMPARE(NavigationBar::appearance().barTintColor, QColor(242, 87, 113));
        testsupport::saveScreen(&window, "commonui_base_screen");

        // On leaving (for a screen that sets no look of its own), the title font becomes the
        // brand font.
        nav->pushViewController(new ViewController, false);
        QCOMPARE(bar->titleTextAttributes().font.family(), QString("FZLanTingHei-L-GBK-M"));
    }

    void screensThatHideTheBarsDoSoAfterTheBase()
    {
        PhoneWindow window;
        auto *tabs = new TabBarController;
        auto *nav = new NavigationController(new RootViewController);
        tabs->setViewControllers({nav});
        window.setRootViewController(tabs);
        window.show();
        // Hidden by hand, so the push of a plain base screen has something to undo.
        tabs->tabBar()->setHidden(true);
        nav->pushViewController(new RootViewController, false);
        QVERIFY(tabs->tabBar()->isVisible());
        nav->pushViewController(new Bare, false);
        QVERIFY(!tabs->tabBar()->isVisible());
        QVERIFY(!nav->navigationBar()->isVisible());
        // Popping makes the base screen underneath appear again, and that appearance restores both
        // bars which Bare had hidden.
        nav->popViewController(false);
        QVERIFY(tabs->tabBar()->isVisible());
        QVERIFY(nav->navigationBar()->isVisible());
    }

    // The base hides the tab bar of a screen that asks for it on every appearance, before the
    // screen's own work, and shows it again on every disappearance.
    void aScreenSaysOnceThatItHidesTheTabBar()
    {
        PhoneWindow window;
        auto *tabs = new TabBarController;
        auto *nav = new NavigationController(new RootViewController);
        tabs->setViewControllers({nav});
        window.setRootViewController(tabs);
        window.show();
        Seen seen;
        auto *hiding = new Hiding(&seen);
        QVERIFY(hiding->hidesTabBar());
        nav->pushViewController(hiding, false);
        QVERIFY(seen.onAppear);
        QVERIFY(!tabs->tabBar()->isVisible());

        nav->pushViewController(new RootViewController, false);
        // Covering the screen counts as a disappearance too, so the bar was already back when the
        // screen's own part ran.
        QVERIFY(!seen.onDisappear);
        QVERIFY(tabs->tabBar()->isVisible());
        // Back to the failing defaults, otherwise the values of the first round would satisfy the
        // second.
        seen = Seen();
        nav->popViewController(false);
        QVERIFY(seen.onAppear);
        QVERIFY(!tabs->tabBar()->isVisible());

        seen = Seen();
        // This time the screen leaves by being popped rather than covered; the bar has to return
        // all the same.
        nav->popViewController(false);
        QVERIFY(!seen.onDisappear);
        QVERIFY(tabs->tabBar()->isVisible());
    }

    void rotationFollowsTheScreenInFront()
    {
        RootViewController plain;
        QVERIFY(!plain.shouldAutorotate());
        QCOMPARE(plain.supportedInterfaceOrientations(), 2);
        QVERIFY(plain.shouldAutorotateToInterfaceOrientation(Orientation::Portrait));
        QVERIFY(!plain.shouldAutorotateToInterfaceOrientation(Orientation::LandscapeLeft));

        PhoneWindow window;
        auto *nav = new NavigationController(new RootViewController);
        window.setRootViewController(nav);
        window.show();
        // The device turns, but the screen in front allows portrait only, so the window must stay
        // as it is.
        Device::current().setOrientation(Orientation::LandscapeLeft);
        QCOMPARE(window.interfaceOrientation(), Orientation::Portrait);
        nav->pushViewController(new Wide, false);
        // The navigation controller passes on the answer of its top screen, here Wide.
        QVERIFY(nav->shouldAutorotate());
        // Set again with Wide in front; the same turn that had no effect before now moves the
        // window.
        Device::current().setOrientation(Orientation::LandscapeLeft);
        QCOMPARE(window.interfaceOrientation(), Orientation::LandscapeLeft);
        Device::current().setOrientation(Orientation::Portrait);
        QCOMPARE(window.interfaceOrientation(), Orientation::Portrait);
    }

    void installedApplications_data()
    {
        QTest::addColumn<QStringList>("platforms");
        QTest::addColumn<bool>("qq");
        QTest::addColumn<bool>("wx");
        QTest::addColumn<bool>("any");
        QTest::newRow("none") << QStringList() << false << false << false;
        QTest::newRow("chat listed") << QStringList {"sina", "wxsession"} << false << true << true;
        // wx follows the wxsession entry: this row lists wxtimeline without it and expects false,
        // where the row above expects true.
        QTest::newRow("only the timeline")
            << QStringList {"wxtimeline", "qq"} << true << false << true;
    }
    void installedApplications()
    {
        QFETCH(QStringList, platforms);
        QFETCH(bool, qq);
        QFETCH(bool, wx);
        QFETCH(bool, any);
        // The fake services are installed afresh for each row, then given the row's list and flag
        // before KWshare is asked.
        LocalServices services = Services::installLocal();
        services.share->setPlatformList(platforms);
        services.share->setQQInstalled(qq);
        // Repeated calls must give the same object, not a copy.
        QCOMPARE(&KWshare::share(), &KWshare::share());
        QCOMPARE(KWshare::share().isQQInstall(), qq);
        QCOMPARE(KWshare::share().isWxInstall(), wx);
        QCOMPARE(KWshare::share().isShareInstall(), any);
    }
};

QTEST_MAIN(TestBaseScreen)
#include "tst_basescreen.moc"
