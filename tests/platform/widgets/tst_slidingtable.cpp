/*
 * Checks how a table's rows slide in from the right as scrolling lifts them above its bottom edge.
 * Each scrolling test builds its own Fixture, sets a content offset and compares the x of a row's
 * cell with a value worked out by hand. Rows supplies 40 equal rows, enough to scroll well past
 * the first 400 points. The last test also reads pixels of a saved picture, so that what is
 * painted is checked along with the geometry.
 */
#include "TestHome.h"
#include "platform/core/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/widgets/ADCustomTableView.h"

#include <QTest>
#include <limits>

namespace {

class Rows : public platform::TableViewDataSource
{
public:
    int numberOfRowsInSection(platform::TableView *, int) override { return 40; }
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *table,
                                                   const platform::IndexPath &path) override
    {
        auto *cell = table->dequeueReusableCell("row");
        if (!cell) {
            cell = new platform::TableViewCell(platform::TableViewCell::Style::Default, "row");
            cell->setBackgroundColor(QColor("#ffe4ea"));
        }
        cell->textLabel()->setText(QString("第 %1 行").arg(path.row));
        return cell;
    }
};

struct Fixture
{
    explicit Fixture(int tableTop = 0)
    {
        // The width of 376 halves to exactly 188, and the height leaves room for a table of 400
        // placed at 200.
        screen.resize(376, 667);
        table = new ADCustomTableView(QRect(0, tableTop, 376, 400),
                                      platform::TableView::Style::Plain, &screen);
        table->setRowHeight(44);
        table->setDataSource(&rows);
        screen.show();
    }
    // Gives -1 when the table has no cell for the row, so a missing cell can't pass for one in
    // place at 0.
    int xOfRow(int row) const
    {
        auto *cell = table->cellForRowAtIndexPath({0, row});
        return cell ? cell->x() : -1;
    }
    // Declared before the screen, so it is destroyed after it: the table, a child of the screen,
    // never outlives its data source.
    Rows rows;
    QWidget screen;
    ADCustomTableView *table = nullptr;
};

} // namespace

class tst_SlidingTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(true, 0);
    }

    // The expected x is 376 * (1 - speed * rise / 44), cut to a whole number and not below 0,
    // where rise is how far the row's top is above the table's bottom edge. At offset 41 the top
    // is at 440 - 41 = 399, so rise is 1 and x is 367.45, cut to 367.
    void rowsSlideInWithTheScroll_data()
    {
        QTest::addColumn<float>("speed");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("x");
        // Row 10 starts at 440 in the content, below the first screen of 400.
        QTest::newRow("1 above the edge") << 1.0f << 41.0 << 10 << 367;
        QTest::newRow("22 above the edge: half") << 1.0f << 62.0 << 10 << 188;
        QTest::newRow("44 above the edge: in place") << 1.0f << 84.0 << 10 << 0;
        QTest::newRow("speed 2: in place after 22") << 2.0f << 62.0 << 10 << 0;
        QTest::newRow("speed 2: half after 11") << 2.0f << 51.0 << 10 << 188;
        QTest::newRow("speed 0: no slide") << 0.0f << 62.0 << 10 << 0;
        QTest::newRow("negative speed: no slide") << -1.0f << 62.0 << 10 << 0;
        // NaN compares false with every number, so a test for speeds of zero or less doesn't catch
        // it by itself.
        QTest::newRow("nan speed: no slide")
            << std::numeric_limits<float>::quiet_NaN() << 62.0 << 10 << 0;
    }
    void rowsSlideInWithTheScroll()
    {
        QFETCH(float, speed);
        QFETCH(qreal, offset);
        QFETCH(int, row);
        QFETCH(int, x);
        Fixture f;
        QCOMPARE(f.table->appearanceSpeed(), 1.0f);
        f.table->setAppearanceSpeed(speed);
        f.table->setContentOffset(QPointF(0, offset));
        QCOMPARE(f.xOfRow(row), x);
    }

    void firstScreenRowsNeverSlide()
    {
        Fixture f;
        // Row 9 starts at 396, inside the first screen, and sits near the edge at first.
        f.table->setContentOffset(QPointF(0, 1));
        // At offset 1 the row's top is only 5 above the edge; the sliding rule would put it near
        // 333.
        QCOMPARE(f.xOfRow(9), 0);
        f.table->setContentOffset(QPointF(0, 600));
        f.table->setContentOffset(QPointF(0, 0));
        QCOMPARE(f.xOfRow(9), 0);
        // A later row scrolled back down slides out again.
        f.table->setContentOffset(QPointF(0, 62));
        QCOMPARE(f.xOfRow(10), 188);
        f.table->setContentOffset(QPointF(0, 41));
        QCOMPARE(f.xOfRow(10), 367);
    }

    // The offsets and results match those of a table at the top of the screen: the slide depends
    // on the table's own bottom edge, here at 600 on the screen.
    void aTablePlacedLowerSlidesFromItsOwnEdge()
    {
        Fixture f(200);
        f.table->setContentOffset(QPointF(0, 62));
        QCOMPARE(f.xOfRow(10), 188);
        f.table->setContentOffset(QPointF(0, 84));
        QCOMPARE(f.xOfRow(10), 0);
    }

    void aZeroHeightRowStaysInPlace()
    {
        Fixture f;
        QWidget cell(&f.screen);
        // Starts at x 30, so the 0 expected below shows that the call moved the cell, with y and
        // size kept.
        cell.setGeometry(30, 10, 100, 0);
        f.table->updateOriginXForCell(&cell, QRectF(0, 500, 100, 0), QRectF(0, 900, 100, 0));
        QCOMPARE(cell.geometry(), QRect(0, 10, 100, 0));
    }

    void picture()
    {
        Fixture f;
        f.table->setContentOffset(QPointF(0, 80));
        // Row 9 (316 to 360 on screen) is in place; row 10 is 40 points above the bottom
        // edge, with 4/44 of its width still to slide.
        QCOMPARE(f.xOfRow(9), 0);
        QCOMPARE(f.xOfRow(10), 34);
        const QImage shot(testsupport::saveScreen(&f.screen, "slidingtable"));
        QVERIFY(!shot.isNull());
        // The picture may have more pixels than the widget has points, so positions in points are
        // scaled before reading.
        const qreal k = qreal(shot.width()) / f.screen.width();
        auto at = [&](int x, int y) {
            return shot.pixelColor(QPoint(x, y) * k);
        };
        const QColor pink("#ffe4ea");
        QCOMPARE(at(3, 330), pink);
        // Row 10 covers 360 to 400 here and starts at x 34, so x 3 shows what lies behind it and x
        // 300 its pink.
        QVERIFY(at(3, 380) != pink);
        QCOMPARE(at(300, 380), pink);
    }
};

QTEST_MAIN(tst_SlidingTable)
#include "tst_slidingtable.moc"
