#include "content/TabbarFixture.h"

#include "feed/V4IndexViewController.h"
#include "platform/ui/NavigationController.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/community/V3ActiveViewController.h"
#include "tabbar/community/V3CenterViewController.h"
#include "tabbar/community/V3CollectionViewController.h"
#include "tabbar/community/V3CommentViewController.h"
#include "tabbar/community/V4CommentViewController.h"
#include "tabbar/content/V3CourseViewController.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/content/V3VideoViewController.h"
#include "tabbar/content/V3ZixunViewController.h"
#include "tabbar/live/V3DetailVideoViewController.h"
#include "tabbar/wallet/V2DetialHistoryViewController.h"
#include "tabbar/wallet/V2MyPageViewController.h"
#include "tabbar/wallet/V2TixianViewController.h"
#include "tabbar/wallet/V2YanZhengViewController.h"
#include "usercentre/V5AdviceViewController.h"
#include "usercentre/V5CenterViewController.h"
#include "usercentre/V5CollectViewController.h"
#include "usercentre/V5MessViewController.h"
#include "usercentre/V5xieyiViewController.h"

using namespace tabtest;

namespace {

// The screens whose frames are written from the height their view has while they build it.
enum class Kind {
    Home,
    Live,
    Course,
    Notice,
    Zixun,
    Comments,
    Detail,
    Reservations,
    MyCollections,
    MyActivities,
    Mine,
    PreviewComments,
    Wallet,
    Histories,
    AccountChoice,
    IdentityCheck,
    Feed,
    Messages,
    Centre,
    Agreement,
    Collect,
    Advice,
};

// Which tab a screen lives in, as the application reaches it; -1 for the screens of the
// navigation on the home feed.
int tabOf(Kind kind)
{
    switch (kind) {
    case Kind::Live:
        return 1;
    case Kind::Comments:
    case Kind::MyCollections:
    case Kind::MyActivities:
    case Kind::Mine:
    case Kind::Wallet:
    case Kind::Histories:
    case Kind::AccountChoice:
    case Kind::IdentityCheck:
        return 2;
    case Kind::Feed:
    case Kind::Messages:
    case Kind::Centre:
    case Kind::Agreement:
    case Kind::Collect:
    case Kind::Advice:
        return -1;
    default:
        return 0;
    }
}

platform::ViewController *make(Kind kind)
{
    switch (kind) {
    case Kind::Course:
        return new V3CourseViewController;
    case Kind::Notice:
        return new V3MessViewController;
    case Kind::Zixun:
        return new V3ZixunViewController;
    case Kind::Comments:
        return new V3CommentViewController;
    case Kind::Detail:
        return new V3DetailVideoViewController;
    case Kind::Reservations:
        return new V3VideoViewController;
    case Kind::MyCollections:
        return new V3CollectionViewController;
    case Kind::MyActivities:
        return new V3ActiveViewController;
    case Kind::PreviewComments:
        return new V4CommentViewController;
    case Kind::Wallet:
        return new V2MyPageViewController;
    case Kind::Histories:
        return new V2DetialHistoryViewController;
    case Kind::AccountChoice:
        return new V2TixianViewController;
    case Kind::IdentityCheck:
        return new V2YanZhengViewController;
    case Kind::Messages:
        return new V5MessViewController;
    case Kind::Centre:
        return new V5CenterViewController;
    case Kind::Agreement:
        return new V5xieyiViewController;
    case Kind::Collect:
        return new V5CollectViewController;
    case Kind::Advice:
        return new V5AdviceViewController;
    case Kind::Home:
    case Kind::Live:
    case Kind::Mine:
    case Kind::Feed:
        break;
    }
    return nullptr;
}

// Shows the screen as the application reaches it: a tab's own root or a screen pushed over
// it, or the home feed or a screen pushed over the feed. Returns the screen in front.
platform::ViewController *open(Stage &stage, Kind kind)
{
    platform::NavigationController *nav = nullptr;
    if (tabOf(kind) < 0) {
        nav = new platform::NavigationController(new V4IndexViewController);
        stage.window->setRootViewController(nav);
    } else {
        auto *bar = new TabbarViewController;
        bar->setIndex(tabOf(kind));
        stage.window->setRootViewController(bar);
        nav = bar->controllers().at(tabOf(kind));
    }
    stage.window->show();
    platform::ViewController *pushed = make(kind);
    if (!pushed)
        return nav->topViewController();
    nav->pushViewController(pushed, false);
    return pushed;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

// A frame written from "the view's height" while the screen builds its views ends where that
// arithmetic puts it with the screen's height, measured from the top of the screen's view:
// the bars that later take their share of the view leave the frames as they were built.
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
        // Reservations, my activities: the table to the view's height less 15 / 13.
        QTest::newRow("reservations 568") << Kind::Reservations << "mesTab" << small << 568.0 - 15;
        QTest::newRow("reservations 667")
            << Kind::Reservations << "mesTab" << medium << 667 - 13 * k;
        QTest::newRow("my activities 568") << Kind::MyActivities << "tabV" << small << 568.0 - 15;
        QTest::newRow("my activities 667")
            << Kind::MyActivities << "tabV" << medium << 667 - 13 * k;
        QTest::newRow("my collections 568") << Kind::MyCollections << "tabV" << small << 568.0 - 15;
        QTest::newRow("my collections 667")
            << Kind::MyCollections << "tabV" << medium << 667 - 13 * k;
        // The mine tab's scroll view fills the view as it was built.
        QTest::newRow("mine 667") << Kind::Mine << "scrollV" << medium << 667.0;
        // The live preview's comments: the table from 142 to the view's height less 40.
        QTest::newRow("preview comments 667")
            << Kind::PreviewComments << "tabV" << medium << 667 - 40 * k;
        // Wallet: the history link's top at the view's height less 130, its note 30 lower
        // and 20 high.
        QTest::newRow("wallet link 568") << Kind::Wallet << "note" << small << 568.0 - 130 + 50;
        QTest::newRow("wallet link 667")
            << Kind::Wallet << "note" << medium << 667 - 130 * k + 50 * k;
        // Histories: the pager at y 35, the view's height less 50.
        QTest::newRow("histories 568")
            << Kind::Histories << "historyTable" << small << 35.0 + 568 - 50;
        QTest::newRow("histories 667")
            << Kind::Histories << "historyTable" << medium << 35 * k + 667 - 50 * k;
        // Withdrawal account choice at y 20, identity check at y 40: the view's height less 64.
        QTest::newRow("account choice 667")
            << Kind::AccountChoice << "accountTable" << medium << 20 * k + 667 - 64 * k;
        QTest::newRow("identity check 667")
            << Kind::IdentityCheck << "accountTable" << medium << 40 * k + 667 - 64 * k;
        // The home feed: the view's height less 64 (568), 54 (667) or 50 (736), which below
        // the 64-point bars reaches the window's bottom on the 667-point phone.
        QTest::newRow("feed 568") << Kind::Feed << "tabV" << small << 568.0 - 64;
        QTest::newRow("feed 667") << Kind::Feed << "tabV" << medium << 667 - 54 * k;
        QTest::newRow("feed 736") << Kind::Feed << "tabV" << QSize(414, 736)
                                  << 736 - 50 * (414.0 / 320);
        // Message list, agreement, my collections (user centre): the view's height less 64.
        QTest::newRow("messages 568") << Kind::Messages << "tabV" << small << 568.0 - 64;
        QTest::newRow("messages 667") << Kind::Messages << "tabV" << medium << 667 - 64 * k;
        QTest::newRow("agreement 667") << Kind::Agreement << "scrollView" << medium << 667 - 64 * k;
        QTest::newRow("collect 667") << Kind::Collect << "tableV" << medium << 667 - 64 * k;
        // User centre: the view's height less 50; feedback: less 114.
        QTest::newRow("centre 667") << Kind::Centre << "tableView" << medium << 667 - 50 * k;
        QTest::newRow("advice 667") << Kind::Advice << "tableV" << medium << 667 - 114 * k;
    }

    void paneEndsWhereTheScreenHeightPutsIt()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, pane);
        QFETCH(QSize, points);
        QFETCH(qreal, bottom);

        Stage stage;
        stage.makeWindow(points);
        platform::ViewController *screen = open(stage, kind);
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
