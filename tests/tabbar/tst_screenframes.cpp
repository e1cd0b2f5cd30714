#include "content/TabbarFixture.h"

#include "platform/ui/NavigationController.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/community/V3CommentViewController.h"
#include "tabbar/content/V3CourseViewController.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/content/V3ZixunViewController.h"
#include "tabbar/live/V3DetailVideoViewController.h"

using namespace tabtest;

namespace {

// The screens whose panes are measured from the screen's height.
enum class Kind { Home, Live, Course, Notice, Zixun, Comments, Detail };

// Which tab a screen lives in, as the application reaches it.
int tabOf(Kind kind)
{
    switch (kind) {
    case Kind::Live:
        return 1;
    case Kind::Comments:
        return 2;
    default:
        return 0;
    }
}

// The screen in front of the tab bar: the tab's own root, or a new screen pushed over it.
platform::ViewController *open(TabbarViewController *bar, Kind kind)
{
    platform::NavigationController *nav = bar->controllers().at(tabOf(kind));
    platform::ViewController *pushed = nullptr;
    switch (kind) {
    case Kind::Home:
    case Kind::Live:
        return nav->topViewController();
    case Kind::Course:
        pushed = new V3CourseViewController;
        break;
    case Kind::Notice:
        pushed = new V3MessViewController;
        break;
    case Kind::Zixun:
        pushed = new V3ZixunViewController;
        break;
    case Kind::Comments:
        pushed = new V3CommentViewController;
        break;
    case Kind::Detail:
        pushed = new V3DetailVideoViewController;
        break;
    }
    nav->pushViewController(pushed, false);
    return pushed;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

// A pane written as "the screen height less N" ends N above the screen's height, measured
// from the top of the screen's view, whatever share of the view the bars take.
class TestScreenFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paneEndsWhereTheScreenHeightPutsIt_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QSize>("points");
        QTest::addColumn<qreal>("bottom");

        const QSize small(320, 568);
        const QSize medium(375, 667);
        const qreal k = 375.0 / 320.0;
        // Home picks: view height plus -108 (568) or -95 (667).
        QTest::newRow("home 568") << Kind::Home << "tabV" << small << 568.0 - 108;
        QTest::newRow("home 667") << Kind::Home << "tabV" << medium << 667 - 95 * k;
        // Live tab: pages from y 142 to the screen height less 106 / 92; guest replies less
        // 110 / 97.
        QTest::newRow("live pages 568") << Kind::Live << "footView" << small << 568.0 - 106;
        QTest::newRow("live pages 667") << Kind::Live << "footView" << medium << 667 - 92 * k;
        QTest::newRow("live guests 568") << Kind::Live << "JBTable" << small << 568.0 - 110;
        QTest::newRow("live guests 667") << Kind::Live << "JBTable" << medium << 667 - 97 * k;
        // Course: panes at y 182, as high as the view less 142 and less 146 / 136.
        QTest::newRow("course 568")
            << Kind::Course << "footView" << small << 182.0 + 568 - 142 - 146;
        QTest::newRow("course 667")
            << Kind::Course << "footView" << medium << 182 * k + 667 - 142 * k - 136 * k;
        // Activity notice: pager at y 35, the view's height less 99 / 84.
        QTest::newRow("notice 568") << Kind::Notice << "footView" << small << 35.0 + 568 - 99;
        QTest::newRow("notice 667")
            << Kind::Notice << "footView" << medium << 35 * k + 667 - 84 * k;
        // Consultation: the question table from y 0, the view's height less 64 / 54.
        QTest::newRow("zixun 568") << Kind::Zixun << "tabV" << small << 568.0 - 64;
        QTest::newRow("zixun 667") << Kind::Zixun << "tabV" << medium << 667 - 54 * k;
        // My comments: pager at y 35, the view's height less 148 / 132.
        QTest::newRow("comments 568") << Kind::Comments << "footView" << small << 35.0 + 568 - 148;
        QTest::newRow("comments 667")
            << Kind::Comments << "footView" << medium << 35 * k + 667 - 132 * k;
        // Detail: the table to the view's height less 50; the 42-high dark bar from the
        // view's height less 100 / 95.
        QTest::newRow("detail table 568") << Kind::Detail << "tabV" << small << 568.0 - 50;
        QTest::newRow("detail table 667") << Kind::Detail << "tabV" << medium << 667 - 50 * k;
        QTest::newRow("detail bar 568")
            << Kind::Detail << "bottomView" << small << 568.0 - 100 + 42;
        QTest::newRow("detail bar 667")
            << Kind::Detail << "bottomView" << medium << 667 - 95 * k + 42 * k;
    }

    void paneEndsWhereTheScreenHeightPutsIt()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, pane);
        QFETCH(QSize, points);
        QFETCH(qreal, bottom);

        Stage stage;
        stage.makeWindow(points);
        auto *bar = new TabbarViewController;
        bar->setIndex(tabOf(kind));
        stage.window->setRootViewController(bar);
        stage.window->show();
        platform::ViewController *screen = open(bar, kind);
        Stage::settle();
        Stage::waitIdle();

        QWidget *root = screen->view();
        auto *widget = root->findChild<QWidget *>(pane);
        QVERIFY(widget);
        const int end = widget->mapTo(root, QPoint(0, widget->height())).y();
        // Whole points: the arithmetic's fraction is rounded once per length.
        QVERIFY2(
            qAbs(end - bottom) <= 1.0,
            qPrintable(QStringLiteral("%1 ends at %2, not %3").arg(pane).arg(end).arg(bottom)));
        testsupport::saveScreen(stage.window.get(),
                                QStringLiteral("frames_%1_%2x%3")
                                    .arg(QString::fromLatin1(QTest::currentDataTag())
                                             .replace(QLatin1Char(' '), QLatin1Char('_')))
                                    .arg(points.width())
                                    .arg(points.height()));
    }
};

QTEST_MAIN(TestScreenFrames)
#include "tst_screenframes.moc"
