/*
 * Drives a TableView with synthetic mouse, wheel and clock input and checks its cells, offsets and
 * callbacks. ListScreen is at once screen, data source and delegate; its counters and lists record
 * what the table asked of it, and the tests compare them with the table's state. Fixture puts that
 * screen in a navigation controller inside a shown phone window, while Sections serves a table
 * standing alone. The clock is manual, so fades, springs and slides move only when a test advances
 * it. A test changes the row count before it tells the table about inserted rows, since the table
 * checks one against the other.
 */
#include "OverhangSettle.h"
#include "TestHome.h"
#include "UserInput.h"

#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Overhang.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QtTest>

using namespace platform;

namespace {

// A list screen of numbered rows, as the feed screens build theirs.
class ListScreen
    : public ViewController
    , public TableViewDataSource
    , public TableViewDelegate
{
public:
    explicit ListScreen(int rows, qreal rowHeight = 60)
        : rows(rows)
        , rowHeight(rowHeight)
    { }

    // The whole model is this count; row texts come from the index, so rows renumber themselves
    // after a deletion.
    int rows;
    qreal rowHeight;
    // Counts only cells built from scratch, not dequeued ones, so it shows whether reuse works.
    int cellsMade = 0;
    int touches = 0;
    // Lets a test prove that appending measures the new rows alone.
    int heightsAsked = 0;
    QList<IndexPath> selected;
    QList<IndexPath> deleted;
    bool editable = false;
    // Null until viewDidLoad has run, hence the check in viewDidLayoutSubviews.
    TableView *table = nullptr;

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        table = new TableView(view()->rect(), TableView::Style::Plain, view());
        table->setDataSource(this);
        table->setDelegate(this);
    }
    void viewDidLayoutSubviews() override
    {
        if (table)
            table->setGeometry(view()->rect());
    }
    void touchesBegan(QMouseEvent *event) override
    {
        ViewController::touchesBegan(event);
        ++touches;
    }
    int numberOfRowsInSection(TableView *, int) override { return rows; }
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &path) override
    {
        TableViewCell *cell = tableView->dequeueReusableCell("row");
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, "row");
            ++cellsMade;
        }
        // Set on both paths, because a reused cell still carries the text of the row it showed
        // before.
        cell->textLabel()->setText(QString("row %1").arg(path.row));
        return cell;
    }
    qreal heightForRowAtIndexPath(TableView *, const IndexPath &) override
    {
        ++heightsAsked;
        return rowHeight;
    }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &path) override { selected << path; }
    bool canEditRowAtIndexPath(TableView *, const IndexPath &) override { return editable; }
    void commitEditingStyle(TableView *tableView, EditingStyle, const IndexPath &path) override
    {
        // The count drops before the table is told, so that when it asks again the answer already
        // agrees with the one path removed: 5 rows become 4.
        deleted << path;
        --rows;
        tableView->deleteRowsAtIndexPaths({path});
    }
};

struct Fixture
{
    PhoneWindow window;
    ListScreen *screen;
    NavigationController *nav;
    explicit Fixture(int rows, qreal rowHeight = 60)
    {
        screen = new ListScreen(rows, rowHeight);
        nav = new NavigationController(screen);
        window.setRootViewController(nav);
        window.show();
    }
    // Usable as soon as the constructor is done, since the screen's view has been loaded by then.
    TableView *table() const { return screen->table; }
};

} // namespace

// Two sections with header views under a table header, as the grouped screens build them.
class Sections
    : public TableViewDataSource
    , public TableViewDelegate
{
public:
    // Counts the header views built, to show that each section's header is asked for once.
    int asked = 0;
    int numberOfSectionsInTableView(TableView *) override { return 2; }
    int numberOfRowsInSection(TableView *, int section) override { return section == 0 ? 2 : 3; }
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &path) override
    {
        // A separate identifier for each section keeps their cells in separate reuse pools.
        const QString id = path.section == 0 ? "top" : "bottom";
        TableViewCell *cell = tableView->dequeueReusableCell(id);
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Value1, id);
        cell->textLabel()->setText(QString("%1-%2").arg(path.section).arg(path.row));
        return cell;
    }
    qreal heightForHeaderInSection(TableView *, int) override { return 30; }
    QWidget *viewForHeaderInSection(TableView *, int section) override
    {
        ++asked;
        auto *label = new Label;
        label->setText(QString("header %1").arg(section));
        return label;
    }
};

class TestTableView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::useFreshHome();
        Clock::instance().setManual(true, 1'700'000'000'000);
    }

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there.
    void onlyTheRowsInSightHaveCells_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("ten") << 10;
        QTest::newRow("ten thousand") << 10000;
    }
    void onlyTheRowsInSightHaveCells()
    {
        QFETCH(int, rows);
        Fixture f(rows);
        TableView *table = f.table();
        QCOMPARE(table->contentSize().height(), rows * 60.0);
        // Integer division gives 10 full rows in 603 points, plus one for the 3 points left over:
        // 11 for the long list. Ten rows take only 600 points, so there the minimum is 10.
        const int inSight = qMin(rows, 603 / 60 + 1);
        QCOMPARE(table->visibleCells().size(), inSight);
        // Scroll through the whole list: the number of cells stays that of one screenful.
        for (int y = 0; y < rows * 60 - 603; y += 250)
            table->setContentOffset(QPointF(0, y));
        // For ten rows the loop above does not run, as 600 - 603 is negative. For ten thousand it
        // takes some 2400 steps, yet at most 13 cells may have been made.
        QVERIFY2(f.screen->cellsMade <= inSight + 2,
                 qPrintable(QString::number(f.screen->cellsMade)));
        QVERIFY(table->liveCellCount() <= inSight + 2);
        table->setContentOffset(table->maximumOffset());
        const QList<IndexPath> paths = table->indexPathsForVisibleRows();
        QCOMPARE(paths.last().row, rows - 1);
        TableViewCell *last = table->cellForRowAtIndexPath(paths.last());
        QCOMPARE(last->textLabel()->text(), QString("row %1").arg(rows - 1));
        // A cell's geometry is relative to the table's visible area, not its content, so the last
        // of 10000 rows ends at the table's height. Ten rows end at 600, short of it. The 1 is
        // there because QRect::bottom() is top + height - 1.
        QCOMPARE(last->geometry().bottom(), qMin(rows * 60, table->height()) - 1);
        if (rows == 10000)
            testsupport::saveScreen(&f.window, "platformui_table_10000_rows");
    }

    // A table with an opaque background moves the pixels it has at a scroll step and draws
    // only the rows coming into sight, as a long list must to scroll as fast as a bare one.
    void aScrollStepDrawsOnlyTheRowsComingIntoSight()
    {
        Fixture f(1000);
        TableView *table = f.table();
        table->setBackgroundColor(Qt::white);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Collects the distinct cells that get a paint event; a cell painted twice counts once.
        // Returning false lets each event go on to its widget.
        struct CellPaints : QObject
        {
            QSet<QObject *> painted;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && qobject_cast<TableViewCell *>(watched))
                    painted.insert(watched);
                return false;
            }
        } paints;
        const auto settle = [] {
            settleOverhangs(5);
        };
        settle();
        // Installed on the application so that cells created during the scroll are seen too, and
        // only after settling so that the first full paint is not counted.
        qApp->installEventFilter(&paints);
        // A step of 37 is less than a row of 60, so the strip it uncovers touches two rows at
        // most: going from 37 to 74 uncovers 640 to 677, parts of rows 10 and 11. The set must not
        // be empty either, or the limit would prove nothing.
        for (int y = 37; y <= 5 * 37; y += 37) {
            paints.painted.clear();
            table->setContentOffset(QPointF(0, y));
            settle();
            QVERIFY2(!paints.painted.isEmpty() && paints.painted.size() <= 2,
                     qPrintable(QString::number(paints.painted.size())));
        }
        qApp->removeEventFilter(&paints);
    }

    // Rows appended at the end are measured alone: the cells in sight stay the same
    // widgets showing the same rows, the earlier rows are not asked for their heights
    // again, and the new cells in sight fade in on the clock.
    void appendingRowsKeepsTheCellsInSight()
    {
        // Three rows of 100, and later five, fit in the table's height, so the added rows are in
        // sight at once and get cells.
        Fixture f(3, 100);
        TableView *table = f.table();
        const QList<TableViewCell *> before = table->visibleCells();
        QCOMPARE(before.size(), 3);
        // Both totals already include the first layout, so the checks below compare growth from
        // here.
        const int made = f.screen->cellsMade;
        const int heights = f.screen->heightsAsked;

        f.screen->rows = 5;
        table->insertRowsAtIndexPaths({{0, 3}, {0, 4}}, TableView::RowAnimation::Fade);
        QCOMPARE(table->numberOfRowsInSection(0), 5);
        QCOMPARE(table->contentSize().height(), 500.0);
        for (int row = 0; row < 3; ++row) {
            // Compares pointers: the same widget must still stand for the row, not just one with
            // equal text.
            QCOMPARE(table->cellForRowAtIndexPath({0, row}), before.at(row));
            QCOMPARE(before.at(row)->textLabel()->text(), QString("row %1").arg(row));
            QCOMPARE(ViewHelpers::alpha(before.at(row)), 1.0);
        }
        TableViewCell *added = table->cellForRowAtIndexPath({0, 3});
        QVERIFY(added);
        QCOMPARE(added->textLabel()->text(), QString("row 3"));
        QCOMPARE(f.screen->cellsMade, made + 2);
        QCOMPARE(f.screen->heightsAsked, heights + 2);
        QCOMPARE(ViewHelpers::alpha(added), 0.0);
        // Halfway the alpha is only bounded loosely, so the check does not depend on the exact
        // fade curve. The next advance brings the total to one and a half durations, past the end,
        // where alpha must be exactly 1.
        Clock::instance().advance(TableView::rowFadeMs / 2);
        QVERIFY(ViewHelpers::alpha(added) > 0.2 && ViewHelpers::alpha(added) < 0.8);
        Clock::instance().advance(TableView::rowFadeMs);
        QCOMPARE(ViewHelpers::alpha(added), 1.0);
        QCOMPARE(table->rectForRowAtIndexPath({0, 4}), QRectF(0, 400, table->width(), 100));

        // Not at the end, or counts that do not add up: the table reloads as before.
        f.screen->rows = 6;
        table->insertRowsAtIndexPaths({{0, 0}});
        QCOMPARE(table->numberOfRowsInSection(0), 6);
        QCOMPARE(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), QString("row 0"));
        f.screen->rows = 9;
        // One path is named but the count grew by three, from 6 to 9. The table must trust the
        // data source and end at 9 rows, 900 points high.
        table->insertRowsAtIndexPaths({{0, 6}});
        QCOMPARE(table->numberOfRowsInSection(0), 9);
        QCOMPARE(table->contentSize().height(), 900.0);
    }

    void clickingARowSelectsItAndTouchesReachTheScreenFirst()
    {
        Fixture f(30);
        TableView *table = f.table();
        TableViewCell *cell = table->cellForRowAtIndexPath({0, 2});
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 30));
        QCOMPARE(f.screen->selected, QList<IndexPath> {IndexPath::forRow(2)});
        QCOMPARE(f.screen->touches, 1);
        QVERIFY(cell->isSelected());
    }

    void aDragScrollsAndDoesNotSelect()
    {
        Fixture f(100);
        TableView *table = f.table();
        TableViewCell *cell = table->cellForRowAtIndexPath({0, 5});
        // The finger moves up from 30 to -170, which is 200 points, and the content follows one to
        // one. Offset 200 lies inside row 3, which spans 180 to 240.
        testsupport::drag(cell, QPoint(100, 30), QPoint(100, -170));
        QVERIFY(f.screen->selected.isEmpty());
        // A drag never begins a touch of the screen.
        QCOMPARE(f.screen->touches, 0);
        QCOMPARE(table->contentOffset().y(), 200.0);
        QCOMPARE(table->indexPathsForVisibleRows().first().row, 3);
        // Pulled past the top it rubber-bands, then springs back once let go.
        table->setContentOffset(QPointF(0, 0));
        testsupport::drag(table->cellForRowAtIndexPath({0, 0}), QPoint(100, 10), QPoint(100, 210));
        // Past the edge the content follows at half the finger's travel: 200 points down give
        // -100. It stays there until the clock advances.
        QCOMPARE(table->contentOffset().y(), -100.0);
        Clock::instance().advance(ScrollView::springMs + 20);
        QCOMPARE(table->contentOffset().y(), 0.0);
    }

    void theWheelScrollsAndOverScrolls()
    {
        Fixture f(100);
        TableView *table = f.table();
        // An angle delta of 240 is two notches of an ordinary wheel and scrolls 120 points, so 480
        // the other way overshoots the top.
        QWheelEvent down(QPointF(100, 100), table->mapToGlobal(QPointF(100, 100)), QPoint(),
                         QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table, &down);
        QCOMPARE(table->contentOffset().y(), 120.0);
        QWheelEvent up(QPointF(100, 100), table->mapToGlobal(QPointF(100, 100)), QPoint(),
                       QPoint(0, 480), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table, &up);
        QVERIFY(table->contentOffset().y() < 0);
        QVERIFY(table->isDragging());
        // A wheel without scroll phases never reports its end, so the table counts as dragged
        // until the wheel has been idle long enough, and only then springs back. One advance
        // covers both waits.
        Clock::instance().advance(ScrollView::wheelIdleMs + ScrollView::springMs + 40);
        QVERIFY(!table->isDragging());
        QCOMPARE(table->contentOffset().y(), 0.0);
    }

    void sectionsHeadersAndTheTableHeader()
    {
        // Declared before the table so that it outlives it; the table calls back into it.
        Sections data;
        TableView table(QRect(0, 0, 375, 600), TableView::Style::Plain, nullptr);
        auto *top = new QWidget;
        top->resize(375, 100);
        table.setTableHeaderView(top);
        table.setDataSource(&data);
        table.setDelegate(&data);
        table.show();
        QCOMPARE(table.numberOfSections(), 2);
        QCOMPARE(table.rectForHeaderInSection(0), QRectF(0, 100, 375, 30));
        // Table header 100, section header 30, two rows of 44, second section header 30: section 1
        // starts its rows at 248. Sections gives no row height, so 44 is the table's default.
        QCOMPARE(table.rectForRowAtIndexPath({1, 0}), QRectF(0, 100 + 30 + 88 + 30, 375, 44));
        QCOMPARE(table.contentSize().height(), 100.0 + 30 + 88 + 30 + 132);
        QCOMPARE(table.cellForRowAtIndexPath({1, 2})->textLabel()->text(), QString("1-2"));
        // Point 180 is 50 below the first row's top at 130, hence row 1. Point 110 falls in the
        // section header, which belongs to no row.
        QCOMPARE(table.indexPathForRowAtPoint(QPointF(10, 100 + 30 + 50)), IndexPath::forRow(1, 0));
        QVERIFY(!table.indexPathForRowAtPoint(QPointF(10, 110)).isValid());
        QCOMPARE(data.asked, 2);
        QCOMPARE(top->geometry(), QRect(0, 0, 375, 100));
        table.reloadData();
        // The content is 380 high in a table of 600, so all five rows show. The live count staying
        // at 5 means the reload left no extra cells behind.
        QCOMPARE(table.visibleCells().size(), 5);
        QCOMPARE(table.liveCellCount(), 5);
    }

    void swipeToDelete()
    {
        Fixture f(5);
        f.screen->editable = true;
        TableView *table = f.table();
        TableViewCell *cell = table->cellForRowAtIndexPath({0, 1});
        // Mostly sideways, 150 left and 2 down, so it must be taken as a swipe and not as a
        // scroll.
        testsupport::drag(cell, QPoint(300, 30), QPoint(150, 32));
        // Lets the row finish sliding before its resting state is checked.
        Clock::instance().advance(250);
        QCOMPARE(table->swipedIndexPath(), IndexPath::forRow(1));
        QVERIFY(table->deleteButton()->isVisible());
        QCOMPARE(table->deleteButton()->title(), QStringLiteral("删除"));
        QVERIFY(cell->x() < 0);
        // The click runs through commitEditingStyle, which records the path and shrinks the model.
        QTest::mouseClick(table->deleteButton(), Qt::LeftButton);
        QCOMPARE(f.screen->deleted, QList<IndexPath> {IndexPath::forRow(1)});
        QCOMPARE(table->numberOfRowsInSection(0), 4);
        QVERIFY(!table->deleteButton()->isVisible());
        QVERIFY(f.screen->selected.isEmpty());

        // Rows the data source does not allow just stay put.
        f.screen->editable = false;
        testsupport::drag(table->cellForRowAtIndexPath({0, 0}), QPoint(300, 30), QPoint(150, 30));
        Clock::instance().advance(250);
        QVERIFY(!table->swipedIndexPath().isValid());
    }

    void aTouchAnywhereInTheTableClosesTheSwipe_data()
    {
        QTest::addColumn<QPoint>("at");
        // Five rows of 60 from the top of the table, the second one swiped open.
        QTest::newRow("on another row") << QPoint(100, 150);
        // The rows end at 300, so this point hits the empty part of the table.
        QTest::newRow("below the last row") << QPoint(100, 400);
        // Row 1 spans 60 to 120. It has slid to the left, so a point near the left edge still lies
        // on its cell and not on the delete button.
        QTest::newRow("on the swiped row itself") << QPoint(40, 90);
    }

    void aTouchAnywhereInTheTableClosesTheSwipe()
    {
        QFETCH(QPoint, at);
        Fixture f(5);
        f.screen->editable = true;
        TableView *table = f.table();
        testsupport::drag(table->cellForRowAtIndexPath({0, 1}), QPoint(300, 30), QPoint(150, 32));
        Clock::instance().advance(250);
        QCOMPARE(table->swipedIndexPath(), IndexPath::forRow(1));

        // A finger's tap lands on whatever lies at that place of the window.
        const QPoint inWindow = table->mapTo(&f.window, at);
        // The hit widget differs between the data rows, so the point is mapped to the window,
        // looked up there, and mapped back into whichever widget was found.
        QWidget *hit = f.window.childAt(inWindow);
        QVERIFY(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&f.window, inWindow));
        Clock::instance().advance(250);
        QVERIFY(!table->swipedIndexPath().isValid());
        QVERIFY(!table->deleteButton()->isVisible());
        QCOMPARE(table->cellForRowAtIndexPath({0, 1})->x(), 0);
        // The tap that closes the swipe selects nothing.
        QVERIFY(f.screen->selected.isEmpty());
        // Closing must not count as pressing the delete button either.
        QVERIFY(f.screen->deleted.isEmpty());
    }
};

// The test class is declared in this .cpp file, so the moc output has to be included below for its
// slots to be found and linked.
QTEST_MAIN(TestTableView)
#include "tst_tableview.moc"
