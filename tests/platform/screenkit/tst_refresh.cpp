/*
 * Drives the refresh header and footer of a table with made-up mouse and wheel events in a real
 * phone window. Dragging moves the table's offset, which takes the component from Idle to Pulling;
 * letting go makes it Refreshing, and its action runs once the slide-in time has passed. Ending
 * the refresh returns it to Idle and lets the table spring back. The clock is manual for the whole
 * run, so the timed steps happen when a test advances it, and the order of those advances matters.
 */
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/ViewController.h"

#include <QtTest>

using namespace platform;

namespace {

// A refreshable list as the feed builds it: the actions end the refreshing themselves.
class FeedLike
    : public ViewController
    , public TableViewDataSource
{
public:
    // Thirty rows of 60 points make a list 1800 high, long enough for a test to scroll to its end.
    int rows = 30;
    int reloads = 0;
    int more = 0;
    // When true, the action ends the refresh from inside itself. Tests set it to false to keep the
    // component in Refreshing and look at that state.
    bool endAtOnce = true;
    TableView *table = nullptr;
    MJDIYHeader *header = nullptr;
    MJDIYBackFooter *footer = nullptr;

    void viewDidLoad() override
    {
        table = new TableView(view()->rect(), TableView::Style::Plain, view());
        table->setDataSource(this);
        table->setRowHeight(60);
        // The lambda captures this, not the header pointer, which is still null while the header
        // is being constructed. The member is read when the action runs, and by then it is set.
        header = new MJDIYHeader([this] {
            ++reloads;
            if (endAtOnce)
                header->endRefreshing();
        });
        footer = new MJDIYBackFooter([this] {
            ++more;
            if (endAtOnce)
                footer->endRefreshing();
        });
        table->setRefreshHeader(header);
        table->setRefreshFooter(footer);
    }
    void viewDidLayoutSubviews() override
    {
        // The table is made in viewDidLoad and is null before that, so a layout pass that comes
        // earlier has nothing to size.
        if (table)
            table->setGeometry(view()->rect());
    }
    int numberOfRowsInSection(TableView *, int) override { return rows; }
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &path) override
    {
        TableViewCell *cell = tableView->dequeueReusableCell("c");
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Default, "c");
        // Set for reused cells as well as new ones, because a reused cell still has the colour of
        // the row it showed before.
        cell->setBackgroundColor(path.row % 2 ? QColor(0xf2, 0xf2, 0xf2) : Qt::white);
        return cell;
    }
};

void press(QWidget *w, QPoint at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, at);
}

// The global position is built from the origin noted before the press, not from where the widget
// is now. The cell moves along with the table, so mapping afresh would add the table's own
// movement to the finger's.
void moveTo(QWidget *w, QPoint origin, QPoint at)
{
    // A move event names no button as its cause, yet lists the left one as held; that is what
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, at, origin + at, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Puts the screen into a navigation controller inside a shown window. Tests use the screen's
// table, header and footer directly afterwards, so its view must have been loaded by the time the
// constructor returns.
struct Fixture
{
    PhoneWindow window;
    FeedLike *screen = new FeedLike;
    Fixture()
    {
        window.setRootViewController(new NavigationController(screen));
        window.show();
    }
};

} // namespace

class TestRefresh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::useFreshHome();
        // Has to come before the first window is built, so that no movement starts on real time.
        Clock::instance().setManual(true, 1'700'000'000'000);
    }

    void pullingPastTheThresholdSpinsAndRefreshesOnRelease()
    {
        Fixture f;
        FeedLike *s = f.screen;
        s->endAtOnce = false;
        QCOMPARE(s->header->height(), 80);
        QVERIFY(!s->header->line()->isVisible());
        // The line is 41 wide and starts 20 left of the middle, which centres it in the header.
        QCOMPARE(s->header->line()->geometry(), QRect(s->header->width() / 2 - 20, 10, 41, 41));

        QWidget *cell = s->table->visibleCells().first();
        const QPoint origin = cell->mapToGlobal(QPoint(0, 0));
        press(cell, QPoint(100, 10));
        for (int y = 10; y <= 250; y += 20)
            moveTo(cell, origin, QPoint(100, y));
        // 240 pulled at half speed: 120 over the top, beyond the 80-point header.
        QCOMPARE(s->table->contentOffset().y(), -120.0);
        QCOMPARE(s->header->state(), RefreshComponent::Pulling);
        QVERIFY(s->header->line()->isVisible());
        QVERIFY(s->header->isRotating());
        Clock::instance().advance(250);
        // A quarter turn after 250 ms means one full turn a second; the tolerance leaves room for
        // the clock's steps.
        QVERIFY(qAbs(s->header->line()->rotation() - M_PI / 2) < 0.15);
        testsupport::saveScreen(&f.window, "commonui_pulled_header");

        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(100, 250));
        QCOMPARE(s->header->state(), RefreshComponent::Refreshing);
        QCOMPARE(s->reloads, 0); // the action runs after the state change has returned
        Clock::instance().advance(RefreshComponent::slideInMs);
        QCOMPARE(s->reloads, 1);
        Clock::instance().advance(ScrollView::springMs);
        // The table springs back from -120 only as far as -80, the header's height, so the header
        // stays in sight while refreshing.
        QCOMPARE(s->table->contentOffset().y(), -80.0);
        QVERIFY(s->header->isRotating());

        s->header->endRefreshing();
        // The state changes at once, while the offset needs another springMs to get back to 0.
        QCOMPARE(s->header->state(), RefreshComponent::Idle);
        QVERIFY(!s->header->line()->isVisible());
        QVERIFY(!s->header->isRotating());
        Clock::instance().advance(ScrollView::springMs);
        QCOMPARE(s->table->contentOffset().y(), 0.0);
    }

    void lettingGoBeforeTheThresholdDoesNothing()
    {
        Fixture f;
        FeedLike *s = f.screen;
        QWidget *cell = s->table->visibleCells().first();
        const QPoint origin = cell->mapToGlobal(QPoint(0, 0));
        press(cell, QPoint(100, 10));
        // The finger travels 120, which at half speed is 60 over the top and short of the 80-point
        // header.
        for (int y = 10; y <= 130; y += 20)
            moveTo(cell, origin, QPoint(100, y));
        QCOMPARE(s->header->state(), RefreshComponent::Idle);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(100, 130));
        // Leaves ample time for a delayed action, so a count of 0 means that none was started.
        Clock::instance().advance(1000);
        QCOMPARE(s->reloads, 0);
        QCOMPARE(s->table->contentOffset().y(), 0.0);
    }

    void theWheelPullsTooAndTheScreenCanEndFromInsideItsAction()
    {
        Fixture f;
        FeedLike *s = f.screen;
        // Four notches of 120 upwards are enough to pass the threshold.
        for (int i = 0; i < 4; ++i) {
            QWheelEvent up(QPointF(100, 100), s->table->mapToGlobal(QPointF(100, 100)), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(s->table, &up);
        }
        QCOMPARE(s->header->state(), RefreshComponent::Pulling);
        // A wheel has no release, so wheelIdleMs without a turn counts as letting go. The slide-in
        // time comes on top of that, and 20 ms to spare.
        Clock::instance().advance(ScrollView::wheelIdleMs + RefreshComponent::slideInMs + 20);
        QCOMPARE(s->reloads, 1);
        // The action ended the refresh itself, so the state is Idle as soon as the action has run.
        QCOMPARE(s->header->state(), RefreshComponent::Idle);
        Clock::instance().advance(ScrollView::springMs);
        QCOMPARE(s->table->contentOffset().y(), 0.0);
    }

    void aProgrammaticRefreshShowsNoSpinner()
    {
        Fixture f;
        FeedLike *s = f.screen;
        s->endAtOnce = false;
        // Goes straight to Refreshing without passing through Pulling, which is the state that
        // shows and spins the line.
        s->header->beginRefreshing();
        QCOMPARE(s->header->state(), RefreshComponent::Refreshing);
        QVERIFY(!s->header->line()->isVisible());
        QVERIFY(!s->header->isRotating());
        Clock::instance().advance(RefreshComponent::slideInMs);
        QCOMPARE(s->reloads, 1);
        // The same state twice changes nothing and adds no second spin.
        s->header->setState(RefreshComponent::Pulling);
        s->header->setState(RefreshComponent::Pulling);
        QVERIFY(s->header->isRotating());
        s->header->endRefreshing();
    }

    void theFooterLoadsMoreAndPostsOncePerRefresh()
    {
        Fixture f;
        FeedLike *s = f.screen;
        int posted = 0;
        QObject owner;
        NotificationCenter::defaultCenter().addObserver(&owner, "FOOTER",
                                                        [&](const Notification &) { ++posted; });
        QCOMPARE(s->footer->height(), 50);
        // The drag has to start at the very end of the list, otherwise it would just scroll
        // through rows and not pull the footer into view.
        s->table->setContentOffset(s->table->maximumOffset());
        QWidget *cell = s->table->visibleCells().last();
        const QPoint origin = cell->mapToGlobal(QPoint(0, 0));
        press(cell, QPoint(100, 50));
        // The finger goes from 50 to -110, 160 upwards; at half speed that is 80, more than the
        // footer's 50.
        for (int y = 50; y >= -110; y -= 20)
            moveTo(cell, origin, QPoint(100, y));
        QCOMPARE(s->footer->state(), RefreshComponent::Pulling);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(100, -110));
        QCOMPARE(s->footer->state(), RefreshComponent::Refreshing);
        // The notification goes out with the change to Refreshing, before the clock moves and the
        // action runs.
        QCOMPARE(posted, 1);
        Clock::instance().advance(RefreshComponent::slideInMs);
        QCOMPARE(s->more, 1);
        QCOMPARE(s->footer->state(), RefreshComponent::Idle);
        s->footer->setState(RefreshComponent::Refreshing);
        s->footer->setState(RefreshComponent::Refreshing);
        // Two calls with the same state add one post, not two: 1 from the drag and 1 from here.
        QCOMPARE(posted, 2);
        s->footer->endRefreshing();
    }
};

QTEST_MAIN(TestRefresh)
#include "tst_refresh.moc"
