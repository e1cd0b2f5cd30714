/*
 * Shows the tab-bar controller in a window against a test server and checks which tab opens, what
 * the bar's items carry, how stacks survive a switch and what is freed when the bar is replaced.
 * Each test makes its own Stage and Server and installs the server before showing the bar, because
 * the home tab sends requests soon after it appears. Tabs are then switched by clicks on the bar,
 * and the stage's request counts tell when home has asked again. The tests wait for idle before
 * they end, so no answer is left under way.
 */
#include "content/TabbarFixture.h"

#include "platform/ui/ImageNamed.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/community/V3CenterViewController.h"
#include "tabbar/content/V3IndexViewController.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/live/V3PlayerViewController.h"

using namespace tabtest;

namespace {

// The bar as the window's root, as the sign-out makes it.
TabbarViewController *showBar(Stage &stage, qint64 index = 0)
{
    stage.makeWindow(QSize(320, 568));
    auto *bar = new TabbarViewController;
    // The index is given before the bar becomes the root, and the tests read selectedIndex right
    // after showBar with no wait in between.
    bar->setIndex(index);
    stage.window->setRootViewController(bar);
    stage.window->show();
    return bar;
}

void tapTab(TabbarViewController *bar, int index)
{
    platform::TabBar *tabs = bar->tabBar();
    // The click lands in the middle of the item's rectangle, so the switch runs through the bar's
    // own mouse handling instead of a direct call to the controller.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->itemRect(index).center());
}

} // namespace

class TestTabbar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aFreshBarOpensOnHome()
    {
        Stage stage;
        Server server;
        server.install(stage);
        TabbarViewController *bar = showBar(stage);
        QCOMPARE(bar->selectedIndex(), 0);
        QCOMPARE(bar->controllers().size(), 3);
        QCOMPARE(bar->viewControllers().size(), 3);
        QVERIFY(bar->delegate() == bar);

        const QStringList titles {"Velmora", "直播", "我的"};
        const QStringList images {"V3home", "V3playe", "Vmine"};
        const QStringList selected {"V3homedown", "V3playedown", "Vminedown"};
        const QList<platform::TabBarItem *> items = bar->tabBar()->items();
        QCOMPARE(items.size(), 3);
        for (int i = 0; i < 3; ++i) {
            platform::TabBarItem *item = items.at(i);
            QCOMPARE(item->title(), titles.at(i));
            QCOMPARE(item->tag(), i);
            // Checked before the keys are compared: two null pictures would have equal cache keys
            // and pass.
            QVERIFY(!item->image().isNull());
            // Equal cache keys mean that both share one picture in memory, so this also needs
            // imageNamed to give the same shared picture each time it is asked for a name.
            QCOMPARE(item->image().cacheKey(), platform::imageNamed(images.at(i)).cacheKey());
            QCOMPARE(item->selectedImage().cacheKey(),
                     platform::imageNamed(selected.at(i)).cacheKey());
            // The item's own colour wins over the white of the shared look.
            QCOMPARE(item->titleColor(true), QColor("#f25771"));
            QCOMPARE(item->titleColor(false), QColor(Qt::white));
        }
        QCOMPARE(bar->tabBar()->effectiveBackground(), QColor(Qt::black));
        QVERIFY(
            qobject_cast<V3IndexViewController *>(bar->controllers().at(0)->topViewController()));
        QVERIFY(
            qobject_cast<V3PlayerViewController *>(bar->controllers().at(1)->topViewController()));
        QVERIFY(
            qobject_cast<V3CenterViewController *>(bar->controllers().at(2)->topViewController()));
        Stage::waitIdle();
        testsupport::saveScreen(stage.window.get(), "tabbar_fresh_320x568");
    }

    void indexPicksTheFirstTab_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<int>("selected");
        QTest::newRow("live") << qint64(1) << 1;
        QTest::newRow("mine") << qint64(2) << 2;
        // With three tabs the valid range is 0 to 2; -1 and 3 lie just outside it at either end
        // and open home.
        QTest::newRow("negative") << qint64(-1) << 0;
        QTest::newRow("past the end") << qint64(3) << 0;
        // The cast comes before the shift because the result, 8589934592, needs 64 bits; shifting
        // a plain int by 33 would be undefined.
        QTest::newRow("beyond 32 bits") << (qint64(1) << 33) << 0;
    }
    void indexPicksTheFirstTab()
    {
        QFETCH(qint64, index);
        QFETCH(int, selected);
        Stage stage;
        Server server;
        server.install(stage);
        TabbarViewController *bar = showBar(stage, index);
        QCOMPARE(bar->selectedIndex(), selected);
        // The controller and its bar each report a selection, and the two have to agree.
        QCOMPARE(bar->tabBar()->selectedIndex(), selected);
        Stage::waitIdle();
    }

    // Every tab keeps its stack; coming back to home asks the server again.
    void switchingKeepsStacksAndCallsAppearance()
    {
        Stage stage;
        Server server;
        server.install(stage);
        TabbarViewController *bar = showBar(stage);
        // The first visit's requests set the baseline of one; the later counts of two and three
        // build on it.
        QTRY_COMPARE(stage.requestsTo(kPicks), 1);
        QCOMPARE(stage.requestsTo(kBanner), 1);
        Stage::waitIdle();

        platform::NavigationController *mine = bar->controllers().at(2);
        tapTab(bar, 2);
        QCOMPARE(bar->selectedIndex(), 2);
        auto *pushed = new V3MessViewController;
        mine->pushViewController(pushed, false);
        tapTab(bar, 1);
        QCOMPARE(bar->selectedIndex(), 1);
        // A tab is always selectable, even with a request of another tab under way.
        server.banner.hold = true;
        // The banner answer is held by now, so home's second request stays open while the next tap
        // moves on to tab 2.
        tapTab(bar, 0);
        QCOMPARE(bar->selectedIndex(), 0);
        QTRY_COMPARE(stage.requestsTo(kBanner), 2);
        tapTab(bar, 2);
        QCOMPARE(bar->selectedIndex(), 2);
        QCOMPARE(mine->topViewController(), pushed);
        // Two screens: the tab's root and the one pushed before the switches.
        QCOMPARE(mine->viewControllers().size(), 2);
        QVERIFY(pushed->view()->isVisible());
        // The hold is lifted before the release, so the waiting answer goes out and the third
        // banner request further down is not held as well.
        server.banner.hold = false;
        stage.server->release();
        QTRY_COMPARE(stage.requestsTo(kPicks), 2);
        Stage::waitIdle();
        tapTab(bar, 0);
        QTRY_COMPARE(stage.requestsTo(kBanner), 3);
        Stage::waitIdle();
        testsupport::saveScreen(stage.window.get(), "tabbar_home_again");
    }

    // A bar replaced as the window's root (as the sign-out does) frees its screens.
    void replacedBarFreesItsScreens()
    {
        Stage stage;
        Server server;
        server.install(stage);
        // A QPointer turns null when its object is destroyed, which lets the test watch the
        // screens without owning them.
        QPointer<TabbarViewController> bar = showBar(stage);
        QPointer<platform::ViewController> home = bar->controllers().at(0)->topViewController();
        QPointer<platform::NavigationController> live = bar->controllers().at(1);
        QTRY_COMPARE(stage.requestsTo(kPicks), 1);
        Stage::waitIdle();
        QPointer<TabbarViewController> next = new TabbarViewController;
        stage.window->setRootViewController(next);
        // The old bar may be deleted later than the call that replaces it, hence the retry. Its
        // screens must be gone by the same moment, so they are checked without one.
        QTRY_VERIFY(bar.isNull());
        QVERIFY(home.isNull());
        QVERIFY(live.isNull());
        QCOMPARE(next->selectedIndex(), 0);
        Stage::waitIdle();
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestTabbar)
#include "tst_tabbar.moc"
