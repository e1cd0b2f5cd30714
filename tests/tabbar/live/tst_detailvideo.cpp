// The programme page: what it asks and shows, questions and replies through its comment box,
// collecting, its frames per device class and turning the phone.
#include "../community/RowsFixture.h"
#include "../content/TabbarFixture.h"

#include "QueueIdle.h"
#include "feed/player/JRPlayerView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/live/V3DetailVideoViewController.h"
#include "tabbar/live/core/HSDownloadManager.h"
#include "usercentre/V3LoginViewController.h"

#include <QPointer>

using namespace tabtest;
using platform::Screen;
using platform::ViewHelpers::tag;

namespace {

// Paths as the server reports them: no leading slash and no query. The answers below are chosen by
// them and the tests count requests by them.
const QString kDetails = QStringLiteral("LiveDetails/Information");
const QString kQuestions = QStringLiteral("QuestionList/Information");
const QString kPut = QStringLiteral("PutQuestion/Information");
const QString kUp = QStringLiteral("Collection/Up");
const QString kDown = QStringLiteral("Collection/Down");

// The good answer to the details request, with the counts as texts. The collected flag is a
// QVariant so that a test can send it as a text, a number, a list or nothing.
QVariantMap details(const QVariant &collected = QStringLiteral("0"),
                    const QVariant &brief = QStringLiteral("一期讲失眠的节目。"))
{
    return {{"user_id", "42"},
            {"collection_num", "12"},
            {"comment_num", "30"},
            {"is_collection", collected},
            {"image", "http://127.0.0.1:9/cover.jpg"},
            {"title", QStringLiteral("夜里睡不着怎么办")},
            {"nickname", QStringLiteral("主播小林")},
            {"brief", brief}};
}

// Questions first..first+count-1, each asked by the user of its own number.
QVariantList questionRows(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(first + i);
        // The length asked for grows by 7 a row, from 10 in the first to 73 in the tenth, so the
        // rows aren't all alike in size.
        QVariantMap dic = rowtest::textComment(id, rowtest::longChinese(10 + i * 7));
        // The two ids differ on purpose: question 2 has return_id "2" and return_user_id "102", so
        // a page that mixed them up would be caught.
        dic["return_id"] = id;
        dic["return_user_id"] = QString::number(100 + first + i);
        rows.append(dic);
    }
    return rows;
}

// The answers for the paths the page uses, as plain members that a test may replace before or
// after the page opens.
struct Server
{
    LoopbackServer::Reply live = LoopbackServer::envelope(1801, {}, details());
    // Answers by page number. A page that isn't listed here is answered with the failing code
    // 1205.
    QHash<int, LoopbackServer::Reply> pages;
    // The server's message differs from the toast the page shows after a send, so the tests can
    // tell which of the two is displayed.
    LoopbackServer::Reply put = LoopbackServer::envelope(1407, QStringLiteral("成功"));
    LoopbackServer::Reply up = LoopbackServer::envelope(1506, QStringLiteral("收藏成功"));
    LoopbackServer::Reply down = LoopbackServer::envelope(1509, QStringLiteral("已取消收藏"));

    Server() { pages.insert(1, LoopbackServer::envelope(1203, {}, questionRows(1, 10))); }

    void install(testsupport::ScreenStage &stage)
    {
        // The answers are looked up at each request, not when the handler is installed, so
        // replacing a member changes the next answer. The handler keeps a pointer to this object,
        // which must therefore stay in place while requests arrive.
        stage.server->setHandler([this](const wire::WireRequest &r) {
            if (r.path == kDetails)
                return live;
            if (r.path == kQuestions)
                return pages.value(r.arg("page").toInt(), LoopbackServer::envelope(1205, "失败"));
            if (r.path == kPut)
                return put;
            if (r.path == kUp)
                return up;
            if (r.path == kDown)
                return down;
            return LoopbackServer::envelope(0, "unknown");
        });
    }
};

// The page pushed on a tab's stack, as the tab-bar screens open it.
struct Opened
{
    Stage stage;
    Server server;
    platform::TabBarController *tabs = nullptr;
    V3DetailVideoViewController *detail = nullptr;

    // User "0" is a guest. The sign-in is done before any page exists, so the first request
    // already carries the right user.
    explicit Opened(const QString &user = QStringLiteral("0"))
    {
        Stage::signIn(user);
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
    }

    // Installs the answers and shows the window before pushing the page, since the push sends the
    // details request. A test that holds an answer back passes wait as false, so that it can act
    // while the answer is pending.
    void open(const QSize &size = QSize(320, 568), bool wait = true)
    {
        server.install(stage);
        stage.makeWindow(size);
        tabs = new platform::TabBarController;
        // A plain controller lies under the page, so the page can be popped; with the page on top
        // the stack holds two.
        stage.nav = new platform::NavigationController(new platform::ViewController);
        tabs->setViewControllers({stage.nav});
        stage.window->setRootViewController(tabs);
        stage.window->show();
        detail = new V3DetailVideoViewController;
        detail->setDemand_id(QStringLiteral("7"));
        stage.nav->pushViewController(detail, false);
        if (wait)
            Stage::waitIdle();
    }

    // The device is shared by all tests, so a test that ends in landscape mustn't leave it turned.
    ~Opened() { platform::Device::current().setOrientation(platform::Orientation::Portrait); }

    QuestionCommentBar *bar() const { return detail->commentBar(); }
    bool tabBarHidden() const { return tabs->tabBar()->isHidden(); }
    bool navBarHidden() const { return stage.nav->isNavigationBarHidden(); }
    // Lets movements finish first, so the picture shows the page at rest.
    void save(const QString &name) const
    {
        Stage::settle();
        testsupport::saveScreen(stage.window.get(), name);
    }
};

// The texts of all the HUDs on the view, an empty list when there are none. Comparing the whole
// list also catches a toast too many.
QStringList toasts(QWidget *view)
{
    QStringList out;
    for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(view))
        out << hud->labelText();
    return out;
}

// The ids of the loaded rows in list order, to be compared with range(), which catches rows lost,
// doubled or out of order.
QStringList ids(const PagedList &list)
{
    QStringList out;
    for (const auto &row : list.rows())
        out << row->value("id").toString();
    return out;
}

// The ids that questionRows() gives its rows: range(11, 3) is "11", "12", "13".
QStringList range(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(first + i);
    return out;
}

// The cast gives null for any other controller, so this holds only while the login page is the top
// one.
bool signInOnTop(const Opened &o)
{
    return qobject_cast<V3LoginViewController *>(o.stage.nav->topViewController()) != nullptr;
}

} // namespace

// Each test opens its own page with its own answers, so tests don't depend on each other's order.
// A function ending in _data gives the rows for the test of the same name, which runs once for
// each row.
class TestDetailVideo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A guest reads the page: the details ask as nobody, the list as "0"; the page fills in.
    void aGuestReadsThePage()
    {
        Opened o;
        o.open();
        const QList<wire::WireRequest> all = o.stage.server->requests();
        // Exactly two requests, in this order: the list is asked for only after the details have
        // been accepted.
        QCOMPARE(all.size(), 2);
        // The parameters travel as one base64 text, so their order matters in this comparison as
        // well as their values.
        QCOMPARE(all.at(0).target,
                 "/LiveDetails/Information?data=" + QByteArray("user_id=&demand_id=7").toBase64());
        QCOMPARE(all.at(1).target,
                 "/QuestionList/Information?data="
                     + QByteArray("user_id=0&demand_id=7&page=1").toBase64());

        V3DetailVideoViewController *d = o.detail;
        auto *title = qobject_cast<platform::Label *>(d->navigationItem()->titleView());
        QCOMPARE(title->text(), QStringLiteral("Velmora"));
        QCOMPARE(title->textColor(), QColor("#333333"));
        QCOMPARE(d->titleLab->text(), QStringLiteral("夜里睡不着怎么办"));
        QCOMPARE(d->authorLab->text(), QStringLiteral("主播小林"));
        QCOMPARE(d->content->text(), QStringLiteral("一期讲失眠的节目。"));
        QCOMPARE(d->player()->title(), QStringLiteral("夜里睡不着怎么办"));
        QCOMPARE(d->player()->imageUrl(), QStringLiteral("http://127.0.0.1:9/cover.jpg"));
        // Showing the programme sets the player's title and picture but makes no media player yet.
        QVERIFY(!d->player()->player());
        QCOMPARE(d->lab->text(), QStringLiteral("12"));
        QCOMPARE(d->lab2->text(), QStringLiteral("30"));
        // Until a row is tapped, a question goes to the programme: return id "0" and the owner's
        // user id from the details.
        QCOMPARE(d->return_id(), QStringLiteral("0"));
        QCOMPARE(d->return_user_id(), QStringLiteral("42"));
        QCOMPARE(ids(d->questions()), range(1, 10));
        QCOMPARE(d->tabV->numberOfRowsInSection(0), 10);
        QCOMPARE(d->tabV->tableHeaderView(), d->headView);
        QVERIFY(o.tabBarHidden());
        QVERIFY(!o.navBarHidden());
        QVERIFY(d->barView->isHidden());
        o.save("detailvideo_guest");

        // The comment button, the send button and the collect button each ask to sign in,
        // and send nothing.
        const QList<std::function<void()>> actions {[d] { tap(d->commentBtn); },
                                                    [d] { d->sendText(); },
                                                    [d] {
                                                        tap(d->btnF);
                                                    }};
        // Clears the two opening requests, so the count of 0 after the loop covers the three
        // actions only.
        o.stage.server->clearRequests();
        for (const auto &action : actions) {
            action();
            Stage::settle(600);
            QVERIFY(signInOnTop(o));
            // The root, the page and the login page; a second login page pushed by one tap would
            // make four.
            QCOMPARE(o.stage.nav->viewControllers().size(), 3);
            o.stage.nav->popViewController(false);
            Stage::settle();
        }
        // Waits before counting, so a request still on its way would be seen.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(o.stage.server->requests().size(), 0);
        // For a signed-in user the tag changes at the tap itself, so this shows that the guest was
        // stopped before that step.
        QCOMPARE(tag(d->btnF), V3DetailVideoViewController::notCollected);
        QVERIFY(!platform::Keyboard::shared().isVisible());
        // Back on the page the tab bar is hidden again; leaving shows it.
        QVERIFY(o.tabBarHidden());
        o.stage.nav->popViewController(false);
        Stage::settle();
        QVERIFY(!o.tabBarHidden());
    }

    // Counts are whole numbers whatever the server wrote; only the text "1" is collected.
    void countsAndTheCollectedFlag_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("collected");
        QTest::newRow("texts") << QVariant("12") << "12" << QVariant("1") << true;
        // The number 1 isn't the text "1", so the programme stays uncollected though the count 12
        // is read from a number as well.
        QTest::newRow("numbers") << QVariant(12) << "12" << QVariant(1) << false;
        // The fraction is cut off, not rounded: 12.9 shows as 12, not 13.
        QTest::newRow("decimal") << QVariant(12.9) << "12" << QVariant(1.0) << false;
        QTest::newRow("nulls") << QVariant() << "0" << QVariant() << false;
        QTest::newRow("words") << QVariant("很多") << "0" << QVariant("yes") << false;
        // Negative counts are shown as they come, without being raised to 0.
        QTest::newRow("zero flag") << QVariant("-3") << "-3" << QVariant("0") << false;
        // A list can't be read as a number and gives 0, and a "1" inside a list doesn't count as
        // the flag.
        QTest::newRow("list") << QVariant(QVariantList {1}) << "0" << QVariant(QVariantList {"1"})
                              << false;
    }
    void countsAndTheCollectedFlag()
    {
        QFETCH(QVariant, count);
        QFETCH(QString, shown);
        QFETCH(QVariant, flag);
        QFETCH(bool, collected);
        Opened o;
        QVariantMap dic = details(flag);
        // One value goes into both counts, so both labels are held to the same conversion.
        dic["collection_num"] = count;
        dic["comment_num"] = count;
        o.server.live = LoopbackServer::envelope(1801, {}, dic);
        o.open();
        QCOMPARE(o.detail->lab->text(), shown);
        QCOMPARE(o.detail->lab2->text(), shown);
        QCOMPARE(tag(o.detail->btnF),
                 collected ? V3DetailVideoViewController::collected
                           : V3DetailVideoViewController::notCollected);
        // The picture is set apart from the tag, so it is checked too: the two must agree on the
        // state.
        QCOMPARE(o.detail->btnF->backgroundImage(),
                 platform::imageNamed(collected ? "V3collectdown" : "V3collect"));
    }

    // Failed or unusable details leave the page empty and ask for no questions.
    void badDetails_data()
    {
        // An index into the list of replies in the test below, so rows and replies must keep the
        // same order.
        QTest::addColumn<int>("kind");
        QTest::newRow("failing code") << 0;
        QTest::newRow("info a list") << 1;
        QTest::newRow("info a text") << 2;
        QTest::newRow("html") << 3;
    }
    void badDetails()
    {
        QFETCH(int, kind);
        Opened o("5");
        // The second and third replies carry the success code with an info of the wrong shape, so
        // the code alone isn't enough for the page to go on. The last one isn't an envelope at
        // all.
        const QList<LoopbackServer::Reply> replies {
            LoopbackServer::envelope(1802, "没有"),
            LoopbackServer::envelope(1801, {}, QVariantList {1}),
            LoopbackServer::envelope(1801, {}, "x"), LoopbackServer::html("<div>err</div>")};
        o.server.live = replies.at(kind);
        o.open();
        QCOMPARE(o.stage.requestsTo(kQuestions), 0);
        // Empty, not "0": the labels weren't touched, whereas a good answer with null counts
        // writes "0".
        QCOMPARE(o.detail->lab->text(), QString());
        QCOMPARE(o.detail->titleLab->text(), QString());
        QCOMPARE(tag(o.detail->btnF), V3DetailVideoViewController::notCollected);
        // Null means that no target was ever set; accepted details make it "0".
        QVERIFY(o.detail->return_id().isNull());
    }

    // The header is the measured brief under 232 design points; the brief's spaced lines fit.
    void theHeaderHeight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("brief");
        QTest::newRow("empty") << QSize(320, 568) << QString();
        QTest::newRow("one line") << QSize(320, 568) << QStringLiteral("短短一句。");
        QTest::newRow("long") << QSize(320, 568) << rowtest::longChinese(300);
        QTest::newRow("line feeds") << QSize(375, 667) << QStringLiteral("一\n二\n三\n四");
        QTest::newRow("long, 414") << QSize(414, 736) << rowtest::longChinese(500);
    }
    void theHeaderHeight()
    {
        QFETCH(QSize, size);
        QFETCH(QString, brief);
        Opened o;
        o.server.live = LoopbackServer::envelope(1801, {}, details("0", brief));
        o.open(size);
        // The expected height comes from the same measuring helper for each brief, so the test
        // holds for any length, the empty text included.
        const qreal h = TextViewHeight::spacedHeight(brief, Screen::w(300), 8, 17);
        V3DetailVideoViewController *d = o.detail;
        // The brief starts at 222 and the header is its height plus 232, which leaves 10 design
        // points under the text.
        QCOMPARE(d->content->geometry(),
                 QRectF(Screen::w(10), Screen::w(222), Screen::w(300), h).toRect());
        QCOMPARE(d->headView->geometry(), QRectF(0, 0, size.width(), h + Screen::w(232)).toRect());
        QCOMPARE(d->tabV->tableHeaderView(), d->headView);
        // The text as drawn takes no more than the height measured for it.
        const QFontMetricsF metrics(platform::ViewHelpers::systemFont(14));
        // There is one gap fewer than there are lines: four lines take four line heights and three
        // spacings. The qMax keeps an empty brief with 0 lines from counting a gap of -1.
        const qreal drawn = d->content->lineCount() * metrics.height()
            + qMax(0, d->content->lineCount() - 1) * d->content->lineSpacing();
        // One pixel of tolerance, because the label's geometry was rounded to whole pixels.
        QVERIFY2(drawn <= d->content->height() + 1,
                 qPrintable(QStringLiteral("%1 > %2").arg(drawn).arg(d->content->height())));
        // The first question follows the header.
        QCOMPARE(qRound(d->tabV->rectForRowAtIndexPath({0, 0}).top()), d->headView->height());
        // The row's name becomes part of the file name: "long, 414" is saved as "long_414".
        o.save(QStringLiteral("detailvideo_header_%1")
                   .arg(QTest::currentDataTag())
                   .replace(' ', '_')
                   .replace(',', ""));
    }

    // The table and the dark bar leave the bottom allowances of the device class.
    void barFramesPerDeviceClass_data()
    {
        // Both cuts are in design points and go through Screen::w in the test. The table ends
        // tableCut above the screen's bottom, and the bar starts barCut above it.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("tableCut");
        QTest::addColumn<qreal>("barCut");
        QTest::newRow("320x480") << QSize(320, 480) << 50.0 << 100.0;
        QTest::newRow("320x568") << QSize(320, 568) << 50.0 << 100.0;
        QTest::newRow("375x667") << QSize(375, 667) << 50.0 << 95.0;
        QTest::newRow("414x736") << QSize(414, 736) << 55.0 << 90.0;
        QTest::newRow("768x1024") << QSize(768, 1024) << 50.0 << 100.0;
    }
    void barFramesPerDeviceClass()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, tableCut);
        QFETCH(qreal, barCut);
        Opened o;
        o.open(size);
        V3DetailVideoViewController *d = o.detail;
        const int w = size.width();
        // The view's own height is used for the comment box only; the table and the bar go by the
        // window size.
        const int h = d->view()->height();
        // The table and the bar are measured from the screen's height.
        QCOMPARE(d->tabV->geometry(),
                 QRectF(0, 0, w, size.height() - Screen::w(tableCut)).toRect());
        // With a cut of 100 and a height of 42 the bar ends 58 design points above the bottom of
        // the screen.
        QCOMPARE(d->bottomView->geometry(),
                 QRectF(0, size.height() - Screen::w(barCut), w, Screen::w(42)).toRect());
        QCOMPARE(d->bottomView->backgroundColor(), QColor("#333333"));
        QCOMPARE(d->btnF->geometry(), Screen::rect(10, 10, 22, 21));
        QCOMPARE(d->commentBtn->geometry(), Screen::rect(78, 10, 22, 21));
        // Only the centres are compared, which leaves the label free in its width.
        QCOMPARE(d->lab->geometry().center().x(), Screen::rect(38, 11, 40, 20).center().x());
        QCOMPARE(d->lab2->geometry().center().x(), Screen::rect(105, 11, 40, 20).center().x());
        QCOMPARE(d->playBtn->geometry(), Screen::rect(127, 38, 66, 66));
        // A 16:9 picture over the full width, cut to whole pixels: 320 gives 180, and 375 gives
        // 210.
        QCOMPARE(d->player()->geometry(), QRect(0, 0, w, w * 9 / 16));
        // The comment box, when it shows, sits on the view's bottom edge.
        QCOMPARE(d->barView->geometry().bottom(), h - 1);
        QCOMPARE(d->barView->height(), qRound(Screen::w(42)));
        o.save(QStringLiteral("detailvideo_%1").arg(QTest::currentDataTag()));
    }

    // The body of a question: before the details the opener's programme but no reply target;
    // afterwards the programme's owner.
    void theQuestionBody_data()
    {
        QTest::addColumn<bool>("detailsFirst");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("before the details")
            << false
            << QVariantMap {{"user_id", "5"},
                            {"content", QStringLiteral("第一行*n0X86第二行*n0X84完")},
                            {"voice_time", ""},
                            {"type", "1"},
                            {"demand_id", "7"}};
        QTest::newRow("after the details")
            << true << QVariantMap {{"user_id", "5"},
                                    {"content", QStringLiteral("第一行*n0X86第二行*n0X84完")},
                                    {"voice_time", ""},
                                    {"return_id", "0"},
                                    {"return_user_id", "42"},
                                    {"type", "1"},
                                    {"demand_id", "7"}};
    }
    void theQuestionBody()
    {
        QFETCH(bool, detailsFirst);
        QFETCH(QVariantMap, expected);
        Opened o("5");
        // Holding the details back keeps the page in its state before they arrive, while the
        // question is already being sent.
        o.server.live.hold = !detailsFirst;
        o.open(QSize(320, 568), detailsFirst);
        if (!detailsFirst)
            QVERIFY(o.stage.server->waitForCount(1));
        o.bar()->setText(QStringLiteral("第一行\n第二行\t完"));
        tap(o.bar()->sendBtn);
        // After the details: the details, the list and the question, so 3. Before them the list
        // hasn't been asked for, so 2.
        QVERIFY(o.stage.server->waitForCount(detailsFirst ? 3 : 2));
        const QList<wire::WireRequest> posts = o.stage.requestsOf(kPut);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().params, expected);
        // Lets a held details answer go, so that the wait for idle can end.
        o.stage.server->release();
        Stage::waitIdle();
    }

    // Sending, an empty box included: on success a toast, the box emptied and page 1 asked
    // again, the counts unchanged; on failure nothing changes and the text stays.
    void sending_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty, sent") << QString() << true;
        QTest::newRow("text, sent") << QStringLiteral("主播好") << true;
        QTest::newRow("text, failed") << QStringLiteral("主播好") << false;
        QTest::newRow("empty, failed") << QString() << false;
    }
    void sending()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        Opened o("5");
        // The refusal comes with a message, which the page isn't expected to show: the failing
        // rows want no toast at all.
        if (!ok)
            o.server.put = LoopbackServer::envelope(1406, QStringLiteral("评论内容不能为空"));
        o.open();
        tap(o.detail->commentBtn);
        QVERIFY(o.bar()->speakInput->hasFocus());
        QVERIFY(o.detail->barView->isVisible());
        o.bar()->setText(text);
        // From here on only what the send button causes is counted.
        o.stage.server->clearRequests();
        Stage::settle(300);
        tap(o.bar()->sendBtn);
        Stage::waitIdle();
        const QList<wire::WireRequest> posts = o.stage.requestsOf(kPut);
        QCOMPARE(posts.size(), 1);
        // An empty box is posted too, with empty content; whether that is accepted is left to the
        // server.
        QCOMPARE(posts.first().params.value("content").toString(), text);
        QCOMPARE(o.detail->lab->text(), QStringLiteral("12"));
        QCOMPARE(o.detail->lab2->text(), QStringLiteral("30"));
        if (ok) {
            QCOMPARE(toasts(o.detail->view()), QStringList {QStringLiteral("发送成功")});
            QCOMPARE(o.stage.requestsTo(kQuestions), 1);
            // The new question may change what every page holds, so the list starts over instead
            // of going on from the page reached.
            QCOMPARE(o.stage.requestsOf(kQuestions).first().arg("page"), QStringLiteral("1"));
            QCOMPARE(o.bar()->text(), QString());
            QVERIFY(!o.bar()->speakInput->hasFocus());
            QVERIFY(!platform::Keyboard::shared().isVisible());
            QVERIFY(o.detail->barView->isHidden());
        } else {
            QCOMPARE(toasts(o.detail->view()), QStringList());
            QCOMPARE(o.stage.requestsTo(kQuestions), 0);
            // The text and the focus stay, so the user can send again without typing it anew.
            QCOMPARE(o.bar()->text(), text);
            QVERIFY(o.bar()->speakInput->hasFocus());
            QVERIFY(o.detail->barView->isVisible());
        }
        o.save(QStringLiteral("detailvideo_send_%1_%2")
                   .arg(ok ? "ok" : "failed", text.isEmpty() ? "empty" : "text"));
    }

    // A tap on one's own question is refused; another row becomes the target of every later
    // question until another row is tapped.
    void replies()
    {
        Opened o("5");
        o.open();
        V3DetailVideoViewController *d = o.detail;
        // Row 4 is question 5, whose return_id "5" equals the signed-in user, so the reply is
        // refused and the target stays the programme's owner.
        d->didSelectRowAtIndexPath(d->tabV, {0, 4}); // asked by user 5
        QCOMPARE(toasts(d->view()), QStringList {QStringLiteral("亲不能回复自己")});
        QCOMPARE(d->return_id(), QStringLiteral("0"));
        QCOMPARE(d->return_user_id(), QStringLiteral("42"));
        QCOMPARE(o.bar()->text(), QString());
        QVERIFY(d->barView->isHidden());

        // Row 1 is question 2, asked by user 2 with return_user_id 102. Both ids become the
        // target, and the mention is put into the box.
        d->didSelectRowAtIndexPath(d->tabV, {0, 1});
        QCOMPARE(d->return_id(), QStringLiteral("2"));
        QCOMPARE(d->return_user_id(), QStringLiteral("102"));
        QCOMPARE(o.bar()->text(), QStringLiteral("@评论者2 :"));
        QVERIFY(o.bar()->speakInput->hasFocus());
        QVERIFY(d->barView->isVisible());
        Stage::settle(300);
        // After the settling the bar has risen by the whole height of the keyboard.
        QCOMPARE(o.bar()->lift(), platform::Keyboard::keyboardHeight);
        o.save("detailvideo_reply");

        o.stage.server->clearRequests();
        tap(o.bar()->sendBtn);
        Stage::waitIdle();
        // The first send has emptied the box and closed it, but the target is kept: this second
        // send still goes to question 2.
        d->sendText();
        Stage::waitIdle();
        const QList<wire::WireRequest> posts = o.stage.requestsOf(kPut);
        QCOMPARE(posts.size(), 2);
        for (const wire::WireRequest &post : posts) {
            QCOMPARE(post.arg("return_id"), QStringLiteral("2"));
            QCOMPARE(post.arg("return_user_id"), QStringLiteral("102"));
        }
        // Sent without typing, so the content is just the mention that the tap put in.
        QCOMPARE(posts.first().arg("content"), QStringLiteral("@评论者2 :"));
    }

    // The box keeps at most 2000 units and grows upwards to its cap.
    void theBoxCutsAndGrows_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        // The limit itself, one unit above it, and a text far above it: the first is kept whole,
        // the others are cut to 2000.
        QTest::newRow("2000") << 2000 << 2000;
        QTest::newRow("2001") << 2001 << 2000;
        QTest::newRow("2500") << 2500 << 2000;
    }
    void theBoxCutsAndGrows()
    {
        QFETCH(int, typed);
        QFETCH(int, kept);
        Opened o("5");
        o.open();
        tap(o.detail->commentBtn);
        // The text goes in as one insertion, as a paste would, so the cut must work on a whole
        // block and not only key by key.
        o.bar()->speakInput->insertPlainText(QString(typed, QLatin1Char('a')));
        QCOMPARE(o.bar()->text().size(), kept);
        // One more keystroke lays the long text out: the cap of 80 in a bar of 90.
        QTest::keyClick(o.bar()->speakInput, Qt::Key_Backspace);
        QCOMPARE(o.bar()->boxHeight(), qRound(Screen::w(80)));
        QCOMPARE(o.bar()->barHeight(), qRound(Screen::w(90)));
        Stage::settle(300);
        // The raised bar stands directly on the keyboard; the further 1 is QRect's bottom being
        // its last row of pixels.
        QCOMPARE(o.detail->barView->geometry().bottom(),
                 o.detail->view()->height() - platform::Keyboard::keyboardHeight - 1);
    }

    // The keyboard's notifications show and hide the box; a height of 0 shows it unmoved.
    // Once the page has gone they do nothing to it.
    void theKeyboardShowsTheBox()
    {
        Opened o("5");
        o.open();
        V3DetailVideoViewController *d = o.detail;
        auto &center = platform::NotificationCenter::defaultCenter();
        // An empty rectangle has height 0: the box must appear without rising.
        const QVariantMap none {{platform::Keyboard::frameEndUserInfoKey, QRect()}};
        center.postNotification(platform::Keyboard::willShowNotification, {}, none);
        QVERIFY(d->barView->isVisible());
        Stage::settle(300);
        QCOMPARE(o.bar()->lift(), 0);
        const QVariantMap up {{platform::Keyboard::frameEndUserInfoKey, QRect(0, 300, 320, 216)}};
        center.postNotification(platform::Keyboard::willShowNotification, {}, up);
        // 100 ms into the movement the lift lies strictly between 0 and 216, which shows that the
        // bar slides and doesn't jump. 200 ms later it has arrived.
        Stage::settle(100);
        QVERIFY(o.bar()->lift() > 0 && o.bar()->lift() < 216);
        Stage::settle(200);
        QCOMPARE(o.bar()->lift(), 216);
        center.postNotification(platform::Keyboard::willHideNotification, {}, up);
        // The box is hidden at once; its lift is checked only after the settling, when it has gone
        // back to 0.
        QVERIFY(d->barView->isHidden());
        Stage::settle(300);
        QCOMPARE(o.bar()->lift(), 0);

        // Covered by another screen: the notifications are no longer observed.
        o.stage.nav->pushViewController(new platform::ViewController, false);
        Stage::settle();
        center.postNotification(platform::Keyboard::willShowNotification, {}, up);
        QVERIFY(d->barView->isHidden());
        // Coming back starts the observing again, so the same notification now shows the box.
        o.stage.nav->popViewController(false);
        Stage::settle();
        center.postNotification(platform::Keyboard::willShowNotification, {}, up);
        QVERIFY(d->barView->isVisible());
        // Leaves the keyboard's state as hidden at the end of the test.
        center.postNotification(platform::Keyboard::willHideNotification, {}, up);
    }

    // Collecting from either state, answered or refused. The tag changes at the tap; a
    // refusal puts it back, so the next tap asks for the same change again.
    void collecting_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("ok");
        QTest::newRow("collect") << "0" << true;
        QTest::newRow("collect refused") << "0" << false;
        QTest::newRow("uncollect") << "1" << true;
        QTest::newRow("uncollect refused") << "1" << false;
    }
    void collecting()
    {
        QFETCH(QString, flag);
        QFETCH(bool, ok);
        // The starting flag decides the direction: "0" collects through the Up path, "1"
        // uncollects through Down.
        const bool add = flag == QLatin1String("0");
        const QString path = add ? kUp : kDown;
        Opened o("5");
        o.server.live = LoopbackServer::envelope(1801, {}, details(flag));
        if (!ok) {
            o.server.up = LoopbackServer::envelope(1505, QStringLiteral("失败"));
            o.server.down = LoopbackServer::envelope(1508, QStringLiteral("失败"));
        }
        // Both answers are held back, so the time between the tap and the answer can be looked at.
        o.server.up.hold = o.server.down.hold = true;
        o.open();
        V3DetailVideoViewController *d = o.detail;
        const int before = add ? V3DetailVideoViewController::notCollected
                               : V3DetailVideoViewController::collected;
        const int after = add ? V3DetailVideoViewController::collected
                              : V3DetailVideoViewController::notCollected;
        QCOMPARE(tag(d->btnF), before);
        o.stage.server->clearRequests();

        tap(d->btnF);
        QVERIFY(o.stage.server->waitForCount(1));
        // The answer is still held here, so the tag must have changed from the tap alone.
        QCOMPARE(tag(d->btnF), after);
        // The programme's id goes out as style_id here, not as demand_id as in the other requests.
        QCOMPARE(o.stage.requestsOf(path).first().params,
                 (QVariantMap {{"user_id", "5"}, {"style_id", "7"}, {"type", "1"}}));
        o.stage.server->release();
        Stage::waitIdle();

        // From 12, a success gives 13 after collecting and 11 after uncollecting; a refusal leaves
        // 12.
        const QString count = ok ? (add ? "13" : "11") : "12";
        QCOMPARE(d->lab->text(), count);
        QCOMPARE(d->lab2->text(), QStringLiteral("30"));
        // A refusal leaves the state before the tap: a refused collect shows uncollected, a
        // refused uncollect still shows collected.
        QCOMPARE(d->showsCollected(), ok ? add : !add);
        QCOMPARE(d->btnF->backgroundImage(),
                 platform::imageNamed(d->showsCollected() ? "V3collectdown" : "V3collect"));
        QCOMPARE(tag(d->btnF), ok ? after : before);
        // The toast for uncollecting isn't the server's own message, and a refusal shows none.
        QCOMPARE(toasts(d->view()),
                 ok ? QStringList {add ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏")}
                    : QStringList());
        o.save(QStringLiteral("detailvideo_%1").arg(QTest::currentDataTag()).replace(' ', '_'));

        // The next tap: the opposite after a success, the same request again after a refusal.
        tap(d->btnF);
        // The requests were cleared before the first tap, so the second tap makes two.
        QVERIFY(o.stage.server->waitForCount(2));
        const QString again = ok ? (add ? kDown : kUp) : path;
        // After a success the opposite path is asked for the first time, so 1. After a refusal the
        // same path is asked again, so 2.
        QCOMPARE(o.stage.requestsTo(again), ok ? 1 : 2);
        // The second answer was held as well and must be let go before the wait for idle.
        o.stage.server->release();
        Stage::waitIdle();
    }

    // A failed page stops pull-up; a sent question asks page 1 again, and paging goes on.
    void aFailedPageBlocksPullUpUntilASend()
    {
        Opened o("5");
        o.server.pages.insert(2, LoopbackServer::envelope(1200, QStringLiteral("失败")));
        o.open();
        V3DetailVideoViewController *d = o.detail;
        pullUp(d->tabV);
        Stage::waitIdle();
        // Page 1 from the opening and page 2 from the pull.
        QCOMPARE(o.stage.requestsTo(kQuestions), 2);
        // True here means that paging is blocked: the failed page set it, and the next pull-up
        // sends nothing. The page number stays at 2, and the rows already loaded stay too.
        QVERIFY(d->canMove());
        QCOMPARE(d->page(), 2);
        QCOMPARE(ids(d->questions()), range(1, 10));
        QVERIFY(!d->refreshFooter()->isRefreshing());

        pullUp(d->tabV);
        // Waits until nothing is pending before counting, so that a request sent by mistake would
        // be in the count.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(o.stage.requestsTo(kQuestions), 2);
        QVERIFY(!d->refreshFooter()->isRefreshing());

        // Page 2 now has a good answer. It is replaced while the page is open, which works because
        // the handler looks answers up at each request.
        o.server.pages.insert(2, LoopbackServer::envelope(1204, {}, questionRows(11, 3)));
        o.stage.server->clearRequests();
        // Sending starts the list over: the block is lifted and the page number goes back to 1, so
        // the next pull asks for page 2.
        d->sendText();
        Stage::waitIdle();
        QCOMPARE(o.stage.requestsTo(kQuestions), 1);
        QCOMPARE(o.stage.requestsOf(kQuestions).first().arg("page"), QStringLiteral("1"));
        QVERIFY(!d->canMove());
        QCOMPARE(d->page(), 1);

        pullUp(d->tabV);
        Stage::waitIdle();
        QCOMPARE(o.stage.requestsOf(kQuestions).last().arg("page"), QStringLiteral("2"));
        // Ten rows from page 1 and three from page 2. The list was replaced when page 1 came
        // again, otherwise the first ten would appear twice.
        QCOMPARE(ids(d->questions()), range(1, 13));
        QCOMPARE(d->tabV->numberOfRowsInSection(0), 13);
    }

    // Turning to landscape hides the navigation bar and the tab bar and puts the player on
    // the view; upright again the navigation bar comes back and the tab bar stays hidden.
    void landscapeHidesBothBars()
    {
        Opened o;
        o.open();
        V3DetailVideoViewController *d = o.detail;
        QVERIFY(d->shouldAutorotate());
        QCOMPARE(d->preferredInterfaceOrientationForPresentation(),
                 platform::Orientation::Portrait);
        QCOMPARE(d->supportedInterfaceOrientations(), platform::OrientationMask::All);
        // Upright, the player lies inside another widget of the page; turning moves it directly
        // onto the view, as checked below.
        QVERIFY(d->player()->parentWidget() != d->view());

        // As the checks after each call show, 3 turns the page to landscape and 1 turns it upright
        // again.
        d->interfaceOrientation(3);
        Stage::settle();
        QVERIFY(platform::Screen::isLandscape());
        QVERIFY(o.navBarHidden());
        QVERIFY(o.tabBarHidden());
        QCOMPARE(d->player()->parentWidget(), d->view());
        // Read after the turn, since the view has a new width by then; the player fills it at
        // 16:9.
        const int width = d->view()->width();
        QCOMPARE(d->player()->geometry(), QRect(0, 0, width, width * 9 / 16));
        o.save("detailvideo_landscape");

        d->interfaceOrientation(1);
        Stage::settle();
        QVERIFY(!platform::Screen::isLandscape());
        QVERIFY(!o.navBarHidden());
        QVERIFY(o.tabBarHidden());
    }

    // The play button hides itself; the player has no media to start.
    void thePlayButton()
    {
        Opened o;
        o.open();
        tap(o.detail->playBtn);
        QVERIFY(o.detail->playBtn->isHidden());
        QVERIFY(!o.detail->player()->player());
    }

    // The download step hands the test file's address to the downloader.
    void theDownloadStep()
    {
        Opened o;
        o.open();
        // The address begins with the local server's, so the download stays on this machine.
        QVERIFY(o.detail->downloadUrlx().startsWith(o.stage.server->baseUrl()));
        o.stage.server->clearRequests();
        o.detail->down();
        QVERIFY(o.stage.server->waitForCount(1));
        QCOMPARE(o.stage.server->requests().first().target, QByteArray("/media/test.mp4"));
        // The transfer ends some time after the request has been seen, so the count of tasks is
        // polled until it reaches 0.
        QTRY_COMPARE(HSDownloadManager::sharedInstance().taskCount(), 0);
        // The manager is shared by the process, so the downloaded file is removed and not left for
        // later tests.
        HSDownloadManager::sharedInstance().deleteAllFile();
    }

    // Answers that come after the page has gone change nothing.
    void lateRepliesAfterThePageHasGone()
    {
        Opened o("5");
        // The details answer is held until the page has been popped, which makes the late arrival
        // certain and not a matter of timing.
        o.server.live.hold = true;
        o.open(QSize(320, 568), false);
        QVERIFY(o.stage.server->waitForCount(1));
        // A QPointer turns null when its object is destroyed, so the page's end can be checked
        // without touching freed memory.
        QPointer<V3DetailVideoViewController> gone(o.detail);
        o.stage.nav->popViewController(false);
        o.stage.server->release();
        Stage::waitIdle();
        // Runs deletions that deleteLater has queued, so the page is really gone before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        // A live page would answer good details by asking for the questions; no such request means
        // that the late answer was dropped.
        QCOMPARE(o.stage.requestsTo(kQuestions), 0);
    }
};

QTEST_MAIN(TestDetailVideo)
#include "tst_detailvideo.moc"
