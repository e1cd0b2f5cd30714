/*
 * Drives a three-page guide inside a real window and navigation controller, and checks its layout,
 * its paging and the single push of the feed when a drag goes past the last page. init() gives
 * each test a new window, and the tests then move the scroll view with simulated drags. Time is a
 * manual clock, so settle() has to run before a result is read from the scroll offset or the
 * controller stack.
 */
#include "TestHome.h"

#include "app/main/V5FirstViewController.h"
#include "common/DBModel.h"
#include "feed/V4IndexViewController.h"
#include "platform/core/Clock.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QtTest>
#include <memory>

using namespace platform;

class TestFirstGuide : public QObject
{
    Q_OBJECT
private:
    // Only the window is held by an owning pointer; the other two are raw and set anew by init()
    // before each test.
    std::unique_ptr<PhoneWindow> window;
    NavigationController *navigation = nullptr;
    V5FirstViewController *guide = nullptr;

    void settle()
    {
        // Four steps of 500 move the clock by 2000 in all, and events queued by one step are
        // processed at the start of the next.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            Clock::instance().advance(500);
        }
    }
    // Looks through the whole stack, not just its top, so a repeated push would show up as 2.
    int feeds() const
    {
        int n = 0;
        for (ViewController *c : navigation->viewControllers())
            n += qobject_cast<V4IndexViewController *>(c) != nullptr;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        DBModel::reload();
        Services::installLocal();
        // Set before the guide is built, so that whatever it times runs on the test's clock.
        Clock::instance().setManual(true);
        window = std::make_unique<PhoneWindow>();
        guide = new V5FirstViewController;
        navigation = new NavigationController(guide);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        settle();
    }
    void cleanup()
    {
        testsupport::saveScreen(window.get(), QString("guide_") + QTest::currentTestFunction());
        window.reset();
        // Runs after the window is gone but while the clock is still manual, so leftover work ends
        // within this test.
        settle();
        Clock::instance().setManual(false);
    }

    void threeFullScreenPages()
    {
        const int width = Screen::portraitSize().width();
        ScrollView *scroll = guide->scrollView();
        QCOMPARE(scroll->geometry(), QRect(QPoint(0, 0), Screen::portraitSize()));
        // With a height of 0, only the width exceeds the view.
        QCOMPARE(scroll->contentSize(), QSizeF(3 * width, 0));
        QVERIFY(scroll->isPagingEnabled());
        for (int i = 0; i < 3; ++i) {
            // Names count from 1 but positions from 0: V5yindao1 lies at x = 0 and V5yindao3 at 2
            // * width.
            auto *page
                = scroll->contentView()->findChild<ImageView *>(QString("V5yindao%1").arg(i + 1));
            QVERIFY(page);
            QVERIFY(!page->image().isNull());
            QCOMPARE(page->geometry(), QRect(i * width, 0, width, Screen::portraitSize().height()));
        }
        QVERIFY(navigation->isNavigationBarHidden());
        QVERIFY(Application::shared().isStatusBarHidden());
    }

    void draggingAmongThePagesPushesNothing()
    {
        ScrollView *scroll = guide->scrollView();
        const int width = Screen::portraitSize().width();
        for (int page = 0; page < 2; ++page) {
            scroll->beginDragging();
            // The finger moves left, which raises the offset. 0.7 of a width is over half a page,
            // so paging goes on to the next: 0.7 ends at 1, then 1.7 at 2.
            scroll->dragBy(QPointF(-width * 0.7, 0));
            scroll->endDragging();
            settle();
        }
        QCOMPARE(scroll->contentOffset().x(), 2.0 * width);
        QCOMPARE(feeds(), 0);
        QVERIFY(!guide->hasPushedHome());
    }

    void draggingPastTheEndPushesTheFeedOnce()
    {
        ScrollView *scroll = guide->scrollView();
        const int width = Screen::portraitSize().width();
        scroll->setContentOffset(QPointF(2 * width, 0));
        scroll->beginDragging();
        // Ten small moves make 200 in one drag, so the guide can be told of scrolling many times
        // and must still push once.
        for (int i = 0; i < 10; ++i)
            scroll->dragBy(QPointF(-20, 0));
        scroll->endDragging();
        settle();
        QCOMPARE(feeds(), 1);
        // The feed is pushed over the guide, which stays at the bottom of the stack.
        QCOMPARE(navigation->viewControllers().first(), guide);
        QVERIFY(qobject_cast<V4IndexViewController *>(navigation->topViewController()));
        // The bars come back for the feed.
        QVERIFY(!navigation->isNavigationBarHidden());
        QVERIFY(!Application::shared().isStatusBarHidden());
        // Later scrolls of the guide push nothing more.
        guide->scrollViewDidScroll(scroll);
        QCOMPARE(feeds(), 1);
    }
};

QTEST_MAIN(TestFirstGuide)
#include "tst_firstguide.moc"
