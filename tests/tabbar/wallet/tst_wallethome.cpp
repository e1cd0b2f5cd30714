/*
 * Tests the wallet home and its two history lists by showing the real screens against a local
 * server that the test controls. Stage builds the window and the navigation stack, and Books
 * answers the requests from fields that a test may change between two loads. The screens load when
 * they come into view, so pushing something over them and popping it again triggers a reload.
 * Results are read from labels, table rows, recorded requests, and the stored balance and host
 * flag that other screens use. A test has to flush after an action that sends a request, except
 * where it holds the answer back on purpose.
 */
#include "DemoHome.h"
#include "QueueIdle.h"
#include "ScreenStage.h"

#include "app/RootViewController.h"
#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/RefreshComponent.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/wallet/V2DetialHistoryViewController.h"
#include "tabbar/wallet/V2DhistoryTableViewCell.h"
#include "tabbar/wallet/V2MyPageViewController.h"
#include "tabbar/wallet/V2TixianViewController.h"

#include <QtTest>
#include <functional>
#include <memory>
#include <type_traits>

using platform::Screen;
using testsupport::LoopbackServer;

namespace {

const QString kBalance = QStringLiteral("PersonalWool/Information");
const QString kIncome = QStringLiteral("WoolHistory/Payment");
const QString kWithdrawals = QStringLiteral("WoolHistory/Withdraw");

// Builds a balance reply in which an invalid QVariant means that the key is left out. A JSON null
// is something else: QVariant::fromValue(nullptr) is valid, so its key is sent with a null value.
// `is_wool` stands beside `info` and not inside it.
QVariantMap balanceReply(const QVariant &wool, const QVariant &isV, const QVariant &isWool)
{
    QVariantMap info;
    if (wool.isValid())
        info.insert("wool", wool);
    if (isV.isValid())
        info.insert("is_v", isV);
    QVariantMap whole {{"code", 3302}, {"message", ""}, {"info", info}};
    if (isWool.isValid())
        whole.insert("is_wool", isWool);
    return whole;
}

// Makes rows that can be told apart: row i has the title followed by i and the amount i + 1. Types
// alternate, starting with "1", so the income list shows row 0 as -¥1 and row 1 as +¥2. The time
// key is a parameter because the two histories name it differently. The text after 2026-12- is
// just the row number, so it needn't be a real date.
QVariantList rowsOf(int count, const QString &title, const char *timeKey)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(QVariantMap {{"title", title + QString::number(i)},
                                 {QLatin1String(timeKey), QStringLiteral("2026-12-%1").arg(i)},
                                 {"type", i % 2 ? "0" : "1"},
                                 {"rmb", QString::number(i + 1)}});
    return rows;
}

QColor hex(const char *text)
{
    return Extension::colorWithHexString(QLatin1String(text));
}

// A log that doesn't exist yet reads as empty text, so a test that expects nothing to be logged
// needs no special case.
QString errorLog()
{
    QFile file(platform::Paths::documents() + QStringLiteral("/log.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A stack screen standing for the mine tab, and for whatever is pushed over the wallet.
class StandIn : public RootViewController
{
public:
    explicit StandIn(const QString &name) { setObjectName(name); }

protected:
    void viewDidLoad() override
    {
        RootViewController::viewDidLoad();
        platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    }
};

// The wallet's three calls behind the loopback server: the balance as set, the two histories
// sliced into pages by the `page` sent. A path may be given a reply of its own, and a
// request the test names is held until released.
struct Books
{
    QVariantMap balance = balanceReply("8000", "1", "80");
    QVariantList income = rowsOf(3, QStringLiteral("收入"), "time_start");
    QVariantList withdrawals = rowsOf(2, QStringLiteral("提现"), "time");
    QVariant hisRmb = QStringLiteral("12.34");
    int pageSize = 10;
    // Replaces the `info` of every successful history page when valid.
    QVariant incomeInfo;
    QHash<QString, LoopbackServer::Reply> replies;
    // Asked once for each request that arrives; while it is empty, nothing is held.
    std::function<bool(const wire::WireRequest &)> hold;

    // The reply is built before the question whether to hold it. A held answer therefore carries
    // the data of the moment its request came in, and changing the books afterwards doesn't alter
    // it.
    LoopbackServer::Reply answer(const wire::WireRequest &r)
    {
        LoopbackServer::Reply reply = route(r);
        reply.hold = hold && hold(r);
        return reply;
    }

    LoopbackServer::Reply route(const wire::WireRequest &r)
    {
        // A reply set for a path wins over the books. Removing it, as the tests do with
        // replies.clear(), brings the normal answers back for the next load.
        if (replies.contains(r.path))
            return replies.value(r.path);
        if (r.path == kBalance)
            return LoopbackServer::json(balance);
        const bool isIncome = r.path == kIncome;
        if (!isIncome && r.path != kWithdrawals)
            return LoopbackServer::envelope(0, "unknown");
        const QVariantList &rows = isIncome ? income : withdrawals;
        const qint64 page = QDV::integerValue(r.params.value("page"));
        // Pages count from 1. With 25 rows and ten a page, page 2 starts at row 10 and has more
        // after it, page 3 starts at row 20 and gives the last five, and page 4 starts at 30, past
        // the end, and gives an empty list. Page numbers below 1 would give a negative start, so
        // they are answered with an empty list as well.
        const qint64 from = (page - 1) * pageSize;
        const QVariantList slice
            = page < 1 || from >= rows.size() ? QVariantList() : rows.mid(from, pageSize);
        const bool more = from + pageSize < rows.size();
        // The code tells whether more rows follow: 3403 or 3404 for income, 3503 or 3504 for
        // withdrawals. Page 3 of 25 rows ends in 3404, because 20 + 10 is not below 25.
        QVariantMap whole {{"code", isIncome ? (more ? 3403 : 3404) : (more ? 3503 : 3504)},
                           {"message", ""}};
        // The replacement applies to the income list; the withdrawals keep their rows.
        if (isIncome && incomeInfo.isValid())
            whole.insert("info", incomeInfo);
        else
            whole.insert("info", slice);
        // The total withdrawn travels with the withdrawals, and an invalid value leaves the key
        // out.
        if (!isIncome && hisRmb.isValid())
            whole.insert("his_rmb", hisRmb);
        return LoopbackServer::json(whole);
    }
};

struct Stage : testsupport::ScreenStage
{
    Books books;

    // Gives each test the same start: the smallest common setup of screen size, user 42 and
    // cleared shared data. The stored balance is set to "old", a text no reply contains, so a test
    // can tell an untouched value from a written one. The handler captures `this` and reads the
    // books at each request, which is what lets a test change them between loads.
    Stage()
    {
        platform::Screen::setPortraitSize(QSize(375, 667));
        signIn(QStringLiteral("42"));
        platform::UserDefaults::standard().setObject(QStringLiteral("old"), DefaultsKeys::vy_rmb);
        PublicData::share().reset();
        server->setHandler([this](const wire::WireRequest &r) { return books.answer(r); });
    }

    // The window is inherited, so without this it would outlive the books, which are destroyed
    // before the base class part. Closing it first also means that no screen is alive when the
    // size goes back to the default for the next test.
    ~Stage()
    {
        window.reset();
        platform::Screen::setPortraitSize(QSize(375, 667));
    }

    // [mine tab, `screen`], or [mine tab, wallet home stand-in, `screen`] for the histories.
    template<class T> T *open(T *screen, const QSize &points = QSize(375, 667))
    {
        // The size is set before the window is made, because the screens take their measures from
        // Screen when they build their views.
        platform::Screen::setPortraitSize(points);
        window = std::make_unique<platform::PhoneWindow>(points);
        nav = new platform::NavigationController(new StandIn(QStringLiteral("mineTab")));
        window->setRootViewController(nav);
        window->show();
        if constexpr (std::is_same_v<T, V2DetialHistoryViewController>)
            nav->pushViewController(new StandIn(QStringLiteral("walletHome")), false);
        nav->pushViewController(screen, false);
        flush();
        return screen;
    }

    // Advances the test clock and then delivers the events this has caused. No real time is spent,
    // so an animation of half a second ends at once.
    static void settle(int ms = 500)
    {
        platform::Clock::instance().advance(ms);
        QCoreApplication::processEvents();
    }

    static void flush()
    {
        // A reply of ten thousand rows takes seconds to read and log under the sanitizers, and
        // more than half a minute on a machine busy with the rest of the suite; the wait ends
        // as soon as the queue is idle, and its bound only keeps a lost reply from hanging.
        QVERIFY(testsupport::waitForIdleQueue(180000));
        // The replies may have started animations or queued layout work, so the clock moves on
        // once more after the last of them. A failed wait above leaves only this function; the
        // test is marked as failed but runs on.
        settle();
    }

    // Something is pushed over the top screen and popped again: it comes into view anew.
    void reappear()
    {
        // Waits for the animations but not for the replies to the reload this sets off. Callers
        // flush afterwards, or watch a label when an earlier answer is still held.
        nav->pushViewController(new StandIn(QStringLiteral("over")), false);
        settle();
        nav->popViewController(false);
        settle();
    }

    platform::ViewController *top() const { return nav->viewControllers().last(); }

    static void click(QWidget *widget)
    {
        // Stops before a null widget is clicked. The check returns from this function alone, so
        // the calling test goes on after the failure.
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    static void pullUp(platform::ScrollView *table)
    {
        // Starts from the very bottom, since the footer reacts to pulling beyond the last row. The
        // first settle lets it slide in and begin loading, the flush waits for the page, and the
        // second settle lets it slide out. Without the last step a check that the footer is at
        // rest could come too early. The 50 ms are a margin over the animation time.
        table->setContentOffset(table->maximumOffset());
        table->beginDragging();
        table->dragBy(QPointF(0, -300));
        table->endDragging();
        settle(platform::RefreshComponent::slideInMs + 50);
        flush();
        settle(platform::RefreshComponent::slideOutMs + 50);
    }

    static V2DhistoryTableViewCell *cell(platform::TableView *table, int row)
    {
        // The result is null when the table has no cell of this type for the row. Cells exist just
        // for rows in sight, so callers scroll to the row first and check the pointer.
        return qobject_cast<V2DhistoryTableViewCell *>(
            table->cellForRowAtIndexPath(platform::IndexPath::forRow(row)));
    }
};

} // namespace

class WalletHomeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- The wallet home ----

    void balance_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<QString>("jinge");
        QTest::addColumn<QString>("ketixian");
        QTest::addColumn<bool>("host");
        // A valid QVariant that holds null, so balanceReply() sends the key; an invalid one, as in
        // the row before it, leaves the key out.
        const QVariant null = QVariant::fromValue(nullptr);
        QTest::newRow("host") << balanceReply("8000", "1", "80") << "8000"
                              << "80元" << true;
        QTest::newRow("not a host") << balanceReply("8000", "0", "80") << "8000"
                                    << "80元" << false;
        QTest::newRow("is_v missing") << balanceReply("120", QVariant(), "1.2") << "120"
                                      << "1.2元" << false;
        // Only the text "1" makes a host: the number 1 does not, nor does a null or a missing key.
        // The amounts are less strict, and the row with numbers shows them as if they had been
        // sent as text.
        QTest::newRow("is_v the number 1") << balanceReply("120", 1, "1.2") << "120"
                                           << "1.2元" << false;
        QTest::newRow("is_v null") << balanceReply("120", null, "1.2") << "120"
                                   << "1.2元" << false;
        QTest::newRow("is_wool missing") << balanceReply("120", "1", QVariant()) << "120"
                                         << "元" << true;
        QTest::newRow("numbers") << balanceReply(8000, "1", 80) << "8000"
                                 << "80元" << true;
        QTest::newRow("wool missing") << balanceReply(QVariant(), "1", "80") << ""
                                      << "80元" << true;
    }
    void balance()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(QString, jinge);
        QFETCH(bool, host);
        Stage stage;
        stage.books.balance = reply;
        // Set to the opposite of what is expected, so the comparison below can hold only if the
        // reply has really written the flag.
        PublicData::share().is_v = !host;
        auto *home = stage.open(new V2MyPageViewController);

        const auto sent = stage.requestsOf(kBalance);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params.value("user_id"), QVariant("42"));
        QCOMPARE(home->jinge()->text(), jinge);
        // QTEST compares with the named column directly, which is why `ketixian` is not fetched
        // above.
        QTEST(home->ketixian()->text(), "ketixian");
        QCOMPARE(home->tixianBtn()->isEnabled(), host);
        QCOMPARE(PublicData::share().is_v, host);
        // What the amount screen checks is what the big label shows.
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_rmb), jinge);
        if (QByteArray(QTest::currentDataTag()) == "host")
            testsupport::saveScreen(stage.window.get(), "wallet_home");
    }

    void failuresKeepWhatIsShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("other code") << 0;
        QTest::newRow("HTML page") << 1;
        QTest::newRow("connection closed") << 2;
    }
    // Runs three loads on one screen: a failure before anything is shown, a success, and the same
    // failure again. The first shows that nothing is invented, the last that nothing is taken
    // back.
    void failuresKeepWhatIsShown()
    {
        QFETCH(int, kind);
        LoopbackServer::Reply failure = LoopbackServer::envelope(3301, "失败");
        if (kind == 1)
            failure = LoopbackServer::html("<div>Server Error</div>");
        // The reply keeps its body, but the connection is closed instead of being answered in the
        // ordinary way.
        if (kind == 2)
            failure.close = true;
        Stage stage;
        stage.books.replies.insert(kBalance, failure);
        auto *home = stage.open(new V2MyPageViewController);
        // Nothing shown yet, the button enabled until a load decides it.
        QCOMPARE(home->jinge()->text(), QString());
        QCOMPARE(home->ketixian()->text(), QString());
        QVERIFY(home->tixianBtn()->isEnabled());
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_rmb),
                 QString("old"));

        stage.books.replies.clear();
        // Not a host, so the button is disabled by this load. The failure that follows must leave
        // it so; had it been enabled here, a reset to the initial state would go unnoticed.
        stage.books.balance = balanceReply("8000", "0", "80");
        stage.reappear();
        stage.flush();
        QCOMPARE(home->jinge()->text(), QString("8000"));
        QVERIFY(!home->tixianBtn()->isEnabled());

        stage.books.replies.insert(kBalance, failure);
        stage.reappear();
        stage.flush();
        // (A closed connection may be tried once more by the network layer itself.)
        QVERIFY(stage.requestsTo(kBalance) >= 3);
        QCOMPARE(home->jinge()->text(), QString("8000"));
        QCOMPARE(home->ketixian()->text(), QString("80元"));
        QVERIFY(!home->tixianBtn()->isEnabled());
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_rmb),
                 QString("8000"));
        // The balance call logs an HTML page, never an unexpected code.
        QCOMPARE(errorLog().contains("Server Error"), kind == 1);
    }

    void anOlderReplyIsDropped()
    {
        Stage stage;
        stage.books.balance = balanceReply("100", "1", "1");
        // Holds the first balance request only: the condition is true while one such request is
        // recorded and false from the second on. The server is captured as a plain pointer, which
        // stays valid because the stage owns it for longer than the handler is used.
        stage.books.hold = [server = stage.server.get()](const wire::WireRequest &r) {
            return r.path == kBalance && server->requestsTo(kBalance).size() == 1;
        };
        // The stack is built by hand because Stage::open() ends in a flush, and that would wait
        // for the very answer held here.
        platform::Screen::setPortraitSize(QSize(375, 667));
        stage.window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        stage.nav = new platform::NavigationController(new StandIn(QStringLiteral("mineTab")));
        stage.window->setRootViewController(stage.nav);
        stage.window->show();
        auto *home = new V2MyPageViewController;
        stage.nav->pushViewController(home, false);
        QTRY_COMPARE(stage.server->heldCount(), 1);

        // The user comes back before the first answer: the second answer, a lower balance,
        // arrives first.
        stage.books.balance = balanceReply("200", "0", "2");
        // The held answer says 100 and host, this one 200 and no host. They differ in each value
        // that is checked, so an old answer applied late would show in the labels, the button, the
        // flag and the stored balance.
        stage.reappear();
        QTRY_COMPARE(home->jinge()->text(), QString("200"));
        // Released only after the newer balance is on screen, which fixes the order of arrival:
        // newer first, older second.
        stage.server->release();
        stage.flush();
        QCOMPARE(stage.requestsTo(kBalance), 2);
        QCOMPARE(home->jinge()->text(), QString("200"));
        QCOMPARE(home->ketixian()->text(), QString("2元"));
        QVERIFY(!home->tixianBtn()->isEnabled());
        QVERIFY(!PublicData::share().is_v);
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_rmb),
                 QString("200"));
    }

    // Counts the balance requests to prove the reloads: one when the wallet opens, a second after
    // returning from the withdrawal screen and a third after returning from the history.
    void buttonsPushAndComingBackReloads()
    {
        Stage stage;
        auto *home = stage.open(new V2MyPageViewController);
        QCOMPARE(home->tixianBtn()->text(), QString("申请提现"));
        Stage::click(home->tixianBtn());
        stage.settle();
        QVERIFY(qobject_cast<V2TixianViewController *>(stage.top()));
        stage.nav->popViewController(false);
        stage.flush();
        QCOMPARE(stage.requestsTo(kBalance), 2);

        Stage::click(home->detailBtn());
        stage.flush();
        QVERIFY(qobject_cast<V2DetialHistoryViewController *>(stage.top()));
        // The back button of the bar in sight (the one of the history screen, pushed last).
        const auto backs = stage.window->findChildren<platform::Button *>("backBtn");
        // Screens lower in the stack may keep a button of the same name, so the last visible one
        // is taken. If none is visible the pointer stays null and click() reports it.
        platform::Button *back = nullptr;
        for (platform::Button *b : backs)
            back = b->isVisible() ? b : back;
        Stage::click(back);
        stage.flush();
        QCOMPARE(stage.top(), home);
        QCOMPARE(stage.requestsTo(kBalance), 3);
    }

    // Leaves both screens while their requests are unanswered, then lets the answers come. The
    // replies must neither bring a screen back nor touch a destroyed one.
    void lateRepliesAfterLeaving()
    {
        Stage stage;
        stage.books.hold = [](const wire::WireRequest &) {
            return true;
        };
        stage.window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        stage.nav = new platform::NavigationController(new StandIn(QStringLiteral("mineTab")));
        stage.window->setRootViewController(stage.nav);
        stage.window->show();
        QPointer<V2MyPageViewController> home = new V2MyPageViewController;
        stage.nav->pushViewController(home, false);
        QPointer<V2DetialHistoryViewController> history = new V2DetialHistoryViewController;
        stage.nav->pushViewController(history, false);
        // One balance request and two history requests. Waiting for all three makes sure that they
        // reached the server before the screens are popped.
        QTRY_COMPARE(stage.server->heldCount(), 3);
        stage.nav->popToRootViewController(false);
        stage.settle();
        stage.server->release();
        stage.flush();
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        // The balance that arrived is still the one the amount screen will check.
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_rmb),
                 QString("8000"));
        // Delivers the deletions that deleteLater() has queued, so the two pointers show whether
        // anything still keeps the screens alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!home);
        QVERIFY(!history);
    }

    void theTabBarHidesWhileTheWalletShows()
    {
        Stage stage;
        stage.window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        auto *bar = new TabbarViewController;
        stage.window->setRootViewController(bar);
        stage.window->show();
        stage.flush();
        platform::NavigationController *nav = bar->controllers().at(0);
        // Lets stage.top() look into the first tab's stack; Stage::open(), which normally sets it,
        // is not used here.
        stage.nav = nav;
        QVERIFY(!bar->tabBar()->isHidden());
        auto *home = new V2MyPageViewController;
        nav->pushViewController(home, false);
        stage.flush();
        QVERIFY(bar->tabBar()->isHidden());
        Stage::click(home->detailBtn());
        stage.flush();
        QVERIFY(qobject_cast<V2DetialHistoryViewController *>(stage.top()));
        QVERIFY(bar->tabBar()->isHidden());
        nav->popViewController(false);
        stage.flush();
        QVERIFY(bar->tabBar()->isHidden());
        nav->popViewController(false);
        stage.flush();
        QVERIFY(!bar->tabBar()->isHidden());
    }

    void layoutFollowsTheDevice_data()
    {
        QTest::addColumn<QSize>("points");
        QTest::addColumn<qreal>("x");
        // The left edge isn't the same design position scaled to each device: it is 190 units at
        // 375 points wide, 180 at 414 and 205 at 320. The other positions checked below use the
        // same units on the three sizes.
        QTest::newRow("667") << QSize(375, 667) << 190.0;
        QTest::newRow("736") << QSize(414, 736) << 180.0;
        QTest::newRow("568") << QSize(320, 568) << 205.0;
    }
    void layoutFollowsTheDevice()
    {
        QFETCH(QSize, points);
        QFETCH(qreal, x);
        Stage stage;
        auto *home = stage.open(new V2MyPageViewController, points);
        QCOMPARE(home->ketixian()->x(), qRound(Screen::w(x)));
        QCOMPARE(home->ketixian()->y(), qRound(Screen::w(350)));
        QCOMPARE(home->tixianBtn()->geometry(), Screen::rect(47, 290, 226, 40));
        // The link stands 130 design units above the height the view was built with (the
        // screen's), the note 30 below it.
        const int y = Screen::bounds().height() - qRound(Screen::w(130));
        QCOMPARE(home->detailBtn()->y(), y);
        auto *note = home->view()->findChild<platform::Label *>("note");
        QVERIFY(note);
        QCOMPARE(note->y(), y + qRound(Screen::w(30)));
        // The note is the lowest element, so its bottom edge shows whether the content still fits
        // on the shortest screen.
        QVERIFY(note->geometry().bottom() < home->view()->height());
        testsupport::saveScreen(stage.window.get(),
                                QStringLiteral("wallet_home_%1").arg(QTest::currentDataTag()));
    }

    // ---- The histories ----

    void historiesPageByPage()
    {
        // 25 and 12 rows make the last pages partial: income grows 10, 20, 25 and withdrawals 10,
        // 12. The different lengths also show up a mix-up between the two lists.
        Stage stage;
        stage.books.income = rowsOf(25, QStringLiteral("收入"), "time_start");
        stage.books.withdrawals = rowsOf(12, QStringLiteral("提现"), "time");
        auto *s = stage.open(new V2DetialHistoryViewController);

        // Income first, then withdrawals, each asking page 1 as a JSON number.
        const QList<wire::WireRequest> sent = stage.server->requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).path, kIncome);
        QCOMPARE(sent.at(1).path, kWithdrawals);
        for (const wire::WireRequest &r : sent) {
            QCOMPARE(r.params.value("user_id"), QVariant("42"));
            // Comparing the value alone would not be enough, since toLongLong() also turns the
            // text "1" into 1.
            QVERIFY(r.params.value("page").typeId() != QMetaType::QString);
            QCOMPARE(r.params.value("page").toLongLong(), 1);
        }
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 10);
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 10);
        QCOMPARE(s->countValue1()->text(), QString("总提现：12.3元"));
        // The 12.34 from the server is cut to one decimal in the stored text too, not just in the
        // caption.
        QCOMPARE(s->tixian(), QString("12.3"));
        V2DhistoryTableViewCell *first = Stage::cell(s->historyTable(), 0);
        QVERIFY(first);
        QCOMPARE(first->content->text(), QString("收入0"));
        QCOMPARE(first->riqi->text(), QString("2026-12-0"));
        QCOMPARE(first->jia->text(), QString("-¥1"));
        QCOMPARE(Stage::cell(s->historyTable(), 1)->jia->text(), QString("+¥2"));
        QCOMPARE(first->height(), qRound(Screen::w(63)));
        testsupport::saveScreen(stage.window.get(), "wallet_history_income");

        Stage::pullUp(s->historyTable());
        QCOMPARE(s->page(), 2);
        QCOMPARE(stage.requestsOf(kIncome).last().params.value("page").toLongLong(), 2);
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 20);
        Stage::pullUp(s->historyTable());
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 25);
        QVERIFY(!s->historyFooter()->isRefreshing());
        // Past the end: an empty page, and paging is not stopped by it.
        Stage::pullUp(s->historyTable());
        QCOMPARE(s->page(), 4);
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 25);
        // canMove() being false means that paging may go on; a failed load turns it true. The
        // empty page 4 counts as a success.
        QVERIFY(!s->canMove());
        // The income list is at page 4 by now while the withdrawals are still at 1: each list
        // keeps its own page number.
        QCOMPARE(s->Gpage(), 1);

        Stage::click(s->push());
        stage.settle();
        Stage::pullUp(s->moneyTable());
        QCOMPARE(s->Gpage(), 2);
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 12);
        // The pull left the table at its bottom, where row 0 may have no cell.
        s->moneyTable()->setContentOffset(QPointF(0, 0));
        stage.settle();
        V2DhistoryTableViewCell *withdrawal = Stage::cell(s->moneyTable(), 0);
        QVERIFY(withdrawal);
        // The same type "1" that gives a minus in the income list gives a plus here: withdrawals
        // are shown with a plus whatever their type.
        QCOMPARE(withdrawal->jia->text(), QString("+¥1"));
        QCOMPARE(withdrawal->riqi->text(), QString("2026-12-0"));
        testsupport::saveScreen(stage.window.get(), "wallet_history_withdrawals");
    }

    void captionsAndSwipesMoveTheMarker()
    {
        Stage stage;
        auto *s = stage.open(new V2DetialHistoryViewController);
        QCOMPARE(s->redLine()->geometry(), Screen::rect(45, 33, 70, 2));
        QCOMPARE(s->footView()->contentSize().width(), Screen::w(640));

        Stage::click(s->push());
        stage.settle(1000);
        // The two pages lie side by side, 320 units each. The marker moves half as far as the
        // pages, from 45 to 205, because the two captions share one screen width.
        QCOMPARE(s->footView()->contentOffset().x(), Screen::w(320));
        QCOMPARE(s->push()->textColor(), hex("#f25771"));
        QCOMPARE(s->activities()->textColor(), hex("#333333"));
        QCOMPARE(s->redLine()->geometry(), Screen::rect(205, 33, 70, 2));

        // A list scrolled up and down chooses no page.
        s->historyTable()->setContentOffset(QPointF(0, 30));
        stage.settle();
        QCOMPARE(s->push()->textColor(), hex("#f25771"));

        // A swipe back: the marker follows while the pages move.
        s->footView()->beginDragging();
        // Dragging right by 300 of the 320 units brings the offset down to about 20, well past the
        // middle. The caption has to change now, before the finger is lifted; endDragging() then
        // snaps the pages to 0.
        s->footView()->dragBy(QPointF(Screen::w(300), 0));
        stage.settle();
        QCOMPARE(s->activities()->textColor(), hex("#f25771"));
        s->footView()->endDragging();
        stage.settle(1000);
        QCOMPARE(s->footView()->contentOffset().x(), 0.0);
        QCOMPARE(s->redLine()->geometry(), Screen::rect(45, 33, 70, 2));

        Stage::click(s->push());
        stage.settle(1000);
        Stage::click(s->activities());
        stage.settle(1000);
        QCOMPARE(s->footView()->contentOffset().x(), 0.0);
        QCOMPARE(s->activities()->textColor(), hex("#f25771"));
        QCOMPARE(s->redLine()->geometry(), Screen::rect(45, 33, 70, 2));
    }

    void aFailureStopsTheList_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("other code") << 0;
        QTest::newRow("HTML page") << 1;
        QTest::newRow("connection closed") << 2;
    }
    // One list fails on its first page and the other on its second, which covers a list with
    // nothing shown and one with rows to keep. The same failure kinds are used as for the balance.
    void aFailureStopsTheList()
    {
        QFETCH(int, kind);
        LoopbackServer::Reply failure = LoopbackServer::envelope(3401, "没有了");
        if (kind == 1)
            failure = LoopbackServer::html("<div>Server Error</div>");
        if (kind == 2)
            failure.close = true;
        Stage stage;
        stage.books.withdrawals = rowsOf(15, QStringLiteral("提现"), "time");
        stage.books.replies.insert(kIncome, failure);
        auto *s = stage.open(new V2DetialHistoryViewController);
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 0);
        QVERIFY(s->canMove());
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 10);

        // Pulling up only stops the footer. (The network layer itself may send a request
        // again once when the connection closes before any answer.)
        const int asked = stage.requestsTo(kIncome);
        Stage::pullUp(s->historyTable());
        QCOMPARE(stage.requestsTo(kIncome), asked);
        QCOMPARE(s->page(), 1);
        QVERIFY(!s->historyFooter()->isRefreshing());

        // A later page that fails keeps its page number and the rows shown.
        stage.books.replies.insert(kWithdrawals, failure);
        Stage::pullUp(s->moneyTable());
        // The page number went up to 2 before the request and is not taken back. That makes the
        // reload below ask for page 2 again, which adds the missing five rows to the ten shown.
        QCOMPARE(s->Gpage(), 2);
        QVERIFY(s->canMove1());
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 10);
        QCOMPARE(s->countValue1()->text(), QString("总提现：12.3元"));
        const int withdrawalsAsked = stage.requestsTo(kWithdrawals);
        Stage::pullUp(s->moneyTable());
        QCOMPARE(stage.requestsTo(kWithdrawals), withdrawalsAsked);
        QVERIFY(!s->moneyFooter()->isRefreshing());

        // Coming into view again asks each list's current page; a success lets paging go on.
        stage.books.replies.clear();
        stage.reappear();
        stage.flush();
        // The income list had no rows, so its page 1 gives three. The withdrawals reach 15 without
        // a repeat, because the page asked again is the one that had failed.
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 3);
        QVERIFY(!s->canMove());
        QCOMPARE(stage.requestsOf(kWithdrawals).last().params.value("page").toLongLong(), 2);
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 15);
        QVERIFY(!s->canMove1());
        // The history calls write nothing to the error log.
        QVERIFY(!errorLog().contains("Server Error"));
        QVERIFY(!errorLog().contains("连接超时"));
    }

    void anInfoThatIsNotAListIsAnEmptyPage_data()
    {
        QTest::addColumn<QVariant>("info");
        QTest::newRow("empty text") << QVariant("");
        QTest::newRow("null") << QVariant::fromValue(nullptr);
        QTest::newRow("dictionary") << QVariant(QVariantMap {{"title", "x"}});
        QTest::newRow("number") << QVariant(5);
    }
    // A successful code with an unusable `info` adds no rows but doesn't stop the list: the pull
    // sends a second request and the page number goes up. This is the difference from a failed
    // load, after which a pull asks nothing.
    void anInfoThatIsNotAListIsAnEmptyPage()
    {
        QFETCH(QVariant, info);
        Stage stage;
        stage.books.incomeInfo = info;
        auto *s = stage.open(new V2DetialHistoryViewController);
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 0);
        QVERIFY(!s->canMove());
        Stage::pullUp(s->historyTable());
        QCOMPARE(stage.requestsTo(kIncome), 2);
        QCOMPARE(s->page(), 2);
        QVERIFY(!s->canMove());
    }

    void theTotalWithdrawn_data()
    {
        QTest::addColumn<QVariant>("hisRmb");
        QTest::addColumn<QString>("caption");
        QTest::newRow("missing") << QVariant() << "总提现：0.0元";
        QTest::newRow("abc") << QVariant("abc") << "总提现：0.0元";
        QTest::newRow("a number") << QVariant(30) << "总提现：30.0元";
        // 0.25 can be stored exactly in binary, so this is a true tie between 0.2 and 0.3. It goes
        // to the even digit, 0.2. A missing total and one that is not a number both read as zero.
        QTest::newRow("a tie") << QVariant("0.25") << "总提现：0.2元";
    }
    void theTotalWithdrawn()
    {
        QFETCH(QVariant, hisRmb);
        Stage stage;
        stage.books.hisRmb = hisRmb;
        auto *s = stage.open(new V2DetialHistoryViewController);
        QTEST(s->countValue1()->text(), "caption");
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 2);
    }

    void tenThousandRows()
    {
        Stage stage;
        // Page size and row count are equal, so the whole list arrives as one page and page 2
        // starts at row 10000, past the end.
        stage.books.pageSize = 10000;
        stage.books.income = rowsOf(10000, QStringLiteral("收入"), "time_start");
        auto *s = stage.open(new V2DetialHistoryViewController);
        platform::TableView *table = s->historyTable();
        QCOMPARE(table->numberOfRowsInSection(0), 10000);
        // Only the rows in sight have cells.
        QVERIFY2(table->liveCellCount() < 30, qPrintable(QString::number(table->liveCellCount())));
        table->setContentOffset(table->maximumOffset());
        stage.settle();
        V2DhistoryTableViewCell *last = Stage::cell(table, 9999);
        QVERIFY(last);
        QCOMPARE(last->content->text(), QString("收入9999"));
        // Checked again at the bottom: cells have to be given back while scrolling, or the jump to
        // the end would leave more and more of them alive.
        QVERIFY(table->liveCellCount() < 30);
        Stage::pullUp(table);
        QCOMPARE(s->page(), 2);
        QCOMPARE(table->numberOfRowsInSection(0), 10000);
    }

    void comingBackAppendsTheCurrentPagesAgain()
    {
        Stage stage;
        // The rows are identical in each field and carry no time, so a list that removed
        // duplicates or needed a date would come out shorter.
        stage.books.income = {QVariantMap {{"title", "同一行"}, {"type", "0"}, {"rmb", "1"}},
                              QVariantMap {{"title", "同一行"}, {"type", "0"}, {"rmb", "1"}}};
        auto *s = stage.open(new V2DetialHistoryViewController);
        // Two identical rows are two rows.
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 2);
        stage.reappear();
        stage.flush();
        QCOMPARE(stage.requestsTo(kIncome), 2);
        QCOMPARE(stage.requestsTo(kWithdrawals), 2);
        QCOMPARE(stage.requestsOf(kIncome).last().params.value("page").toLongLong(), 1);
        // The reload appends page 1 instead of replacing it: two rows and two again make four, in
        // both lists. Row 3, checked below, therefore exists only through the second load.
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 4);
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 4);
        QCOMPARE(Stage::cell(s->historyTable(), 3)->content->text(), QString("同一行"));
    }

    // ---- Against the demo server ----

    void theDemoServersWallet()
    {
        Stage stage;
        testsupport::DemoHome demo;
        QVERIFY(demo.isListening());
        demo::DemoStore &store = demo.server().store();
        const qint64 user = store.createUser("13600000002", "secret", QStringLiteral("小羊"), {});
        QVERIFY(user > 0);
        // Replaces user 42, signed in by the stage, with the one just created; otherwise the
        // screens would ask for an account the demo store doesn't hold.
        Stage::signIn(QString::number(user));
        // Twelve withdrawals of 500 take 6000 out of a grant of 8000 and leave the 2000 checked
        // below. A hundred units of wool make one yuan, so the wallet shows 20元, a withdrawal
        // counts as ¥5 and the grant as ¥80.
        for (int i = 0; i < 12; ++i)
            QVERIFY(store.withdraw(user, 500, "host@example.cn", QStringLiteral("王五")));

        auto *home = stage.open(new V2MyPageViewController);
        QCOMPARE(home->jinge()->text(), QString("2000"));
        QCOMPARE(home->ketixian()->text(), QString("20元"));
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_rmb),
                 QString("2000"));
        // Whether this user is a host is up to the demo server, so the button is compared with the
        // flag from the same reply instead of a fixed value.
        QCOMPARE(home->tixianBtn()->isEnabled(), PublicData::share().is_v);
        testsupport::saveScreen(stage.window.get(), "wallet_home_demo");

        Stage::click(home->detailBtn());
        stage.flush();
        auto *s = qobject_cast<V2DetialHistoryViewController *>(stage.top());
        QVERIFY(s);
        // The ledger: twelve withdrawals out, the grant in, newest first, ten a page.
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 10);
        QCOMPARE(Stage::cell(s->historyTable(), 0)->jia->text(), QString("-¥5"));
        Stage::pullUp(s->historyTable());
        // Twelve withdrawals and one grant make 13 entries, ten on the first page and three on the
        // second. The grant is the oldest, which puts it at row 12.
        QCOMPARE(s->historyTable()->numberOfRowsInSection(0), 13);
        s->historyTable()->setContentOffset(s->historyTable()->maximumOffset());
        stage.settle();
        V2DhistoryTableViewCell *grant = Stage::cell(s->historyTable(), 12);
        QVERIFY(grant);
        QCOMPARE(grant->jia->text(), QString("+¥80"));
        QVERIFY(!grant->riqi->text().isEmpty());

        // Twelve times ¥5. The total covers the whole history although ten withdrawals are loaded
        // so far, so it is the server's figure and not a sum over the rows.
        QCOMPARE(s->countValue1()->text(), QString("总提现：60.0元"));
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 10);
        Stage::click(s->push());
        stage.settle();
        Stage::pullUp(s->moneyTable());
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 12);
        s->moneyTable()->setContentOffset(s->moneyTable()->maximumOffset());
        stage.settle();
        QVERIFY(Stage::cell(s->moneyTable(), 11));
        QCOMPARE(Stage::cell(s->moneyTable(), 11)->jia->text(), QString("+¥5"));
        // One pull past the end: the demo server's answer has to count as an empty page and not as
        // a failure, or canMove1() would turn true and stop the list.
        Stage::pullUp(s->moneyTable());
        QCOMPARE(s->moneyTable()->numberOfRowsInSection(0), 12);
        QVERIFY(!s->canMove1());
        testsupport::saveScreen(stage.window.get(), "wallet_history_demo");
    }
};

QTEST_MAIN(WalletHomeTest)
#include "tst_wallethome.moc"
