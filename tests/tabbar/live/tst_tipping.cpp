/*
 * Drives tipping on the live tab from the tip button through the amount panel and the payment
 * sheet to an order on the chat or the payment platform. Most tests build a Tip, which signs a
 * viewer in, shows the screen and answers its requests from a loopback server; the last one runs
 * the same path against the demo server. An amount is a button tag, 100 plus the yuan, and the
 * echoed order numbers carry it through to the platform. Replies can be replaced or held back,
 * which is how refusals, double taps and a screen destroyed in mid-order are staged. Animations
 * and toasts run on a clock moved by hand, so the order of taps, settling and checks matters.
 */
#include "LiveFixture.h"

#include "../wallet/PayFixture.h"
#include "DemoHome.h"
#include "demoserver/DemoCatalog.h"
#include "demoserver/DemoStore.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/LocalShareService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PaymentPanel.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "tabbar/wallet/payment/OrderPayment.h"
#include "tabbar/wallet/payment/OrderSigner.h"
#include "usercentre/V3LoginViewController.h"

using namespace livetest;
using paytest::Console;
using platform::Screen;

namespace {

// Request paths that answer() matches and the tests count, so one spelling serves both.
const QString kChatOrder = QStringLiteral("WeiXin/CreateOrderid");
const QString kPlatformOrder = QStringLiteral("ZhiFuBao/CreateOrderid");

// The timestamp is a QVariant defaulting to numeric text; refusal() passes "soon" to get an order
// whose time cannot be read as a number.
QVariantMap chatInfo(const QString &prepay, const QVariant &timestamp = "1700000000")
{
    return {{"appid", "wx4e8a1c6f2b9d3a70"},
            {"partnerid", "pid"},
            {"prepayid", prepay},
            {"noncestr", "n1"},
            {"timestamp", timestamp},
            {"sign", "S1"}};
}

// The live tab of a signed-in viewer (or a guest) with the local platforms' panel over its
// window. The order calls echo what they were asked: the chat platform's prepay order and the
// payment platform's order number are named after the amount sent.
struct Tip
{
    // Declared first and so destroyed last: the server and services it owns outlive the reply data
    // below. The request handler captures this Tip's address, so a Tip has to stay where it was
    // built.
    Stage stage;
    livetest::Server lists;
    TabbarViewController *bar = nullptr;
    V3PlayerViewController *live = nullptr;
    platform::PaymentPanel *panel = nullptr;
    // While empty, answer() echoes the order it was asked for. Once set, the same reply goes out
    // for each order on that path until the test changes it.
    std::optional<LoopbackServer::Reply> chatReply;
    std::optional<LoopbackServer::Reply> platformReply;

    // Everything the screen reads while loading is settled before the tab bar is made: the user,
    // the installed apps, the details reply and the orientation. Setting chatApp to false drops
    // the chat application from the share list, which leaves the sheet with a single row. With
    // holdDetails the screen is up but its details are still on their way.
    explicit Tip(const QString &user = QStringLiteral("77"), bool chatApp = true,
                 bool holdDetails = false, const QVariantMap &details = livetest::details())
    {
        Stage::signIn(user);
        if (!chatApp)
            stage.services.share->setPlatformList({"sina", "qq"});
        lists.live = LoopbackServer::envelope(1801, {}, details);
        lists.live.hold = holdDetails;
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        stage.server->setHandler([this](const wire::WireRequest &r) { return answer(r); });
        stage.makeWindow(QSize(320, 568));
        // The panel listens to the same payment and chat services that the tests inspect later
        // through stage.services.
        panel = platform::PaymentPanel::attach(stage.window.get(), stage.services.payment,
                                               stage.services.chat);
        bar = new TabbarViewController;
        bar->setIndex(1);
        stage.window->setRootViewController(bar);
        stage.window->show();
        auto *nav = qobject_cast<platform::NavigationController *>(bar->viewControllers().at(1));
        live = qobject_cast<V3PlayerViewController *>(nav->viewControllers().first());
        // With the details held, loading cannot come to an end, so the wait is for the server to
        // be holding that one reply instead.
        if (holdDetails)
            QTRY_COMPARE(stage.server->heldCount(), 1);
        else
            Stage::waitIdle();
    }

    // Picks a reply by path. Pages that lists does not contain get a refusal code, and an unknown
    // path gets code 0, so a request nobody planned for still receives an answer.
    LoopbackServer::Reply answer(const wire::WireRequest &r)
    {
        const int page = r.arg("page").toInt();
        if (r.path == kChatOrder) {
            if (chatReply)
                return *chatReply;
            // The amount is woven into both names: rmb "500" gives order "W500" and prepay order
            // "pre-500". A test can thus tell from the platform's side which amount was sent. Here
            // order_id and info sit beside the code, while the payment platform's fields travel
            // inside an envelope.
            return LoopbackServer::json(QVariantMap {{"code", 3201},
                                                     {"order_id", "W" + r.arg("rmb")},
                                                     {"info", chatInfo("pre-" + r.arg("rmb"))}});
        }
        if (r.path == kPlatformOrder) {
            if (platformReply)
                return *platformReply;
            return LoopbackServer::envelope(3101, {},
                                            QVariantMap {{"order_id", "A" + r.arg("rmb")},
                                                         {"describe", r.arg("describe")},
                                                         {"rmb", r.arg("rmb")}});
        }
        if (r.path == kDetails)
            return lists.live;
        if (r.path == kEpisodes)
            return lists.past;
        if (r.path == kQuestions)
            return lists.questionPages.value(page, LoopbackServer::envelope(1205, "暂无提问"));
        if (r.path == kGuests)
            return lists.guestPages.value(page, LoopbackServer::envelope(2705, "失败"));
        return LoopbackServer::envelope(0, "unknown");
    }

    QWidget *xuanView() const { return live->xuanView(); }
    QWidget *zhifuView() const { return live->zhifuView(); }
    // Visible is not the same as fully opaque: this is already true at the start of the fade-in
    // and stays true until the fade-out has ended.
    bool panelShown() const { return xuanView()->isVisible(); }
    bool sheetShown() const { return zhifuView()->isVisible(); }

    // Searches below one header only, because each of the three headers has its own button of this
    // name.
    platform::Button *tipButton(QWidget *head) const
    {
        return head->findChild<platform::Button *>("shangBtn");
    }
    // Finds an amount by its tag, for example 105 for five yuan. The result is null if the panel
    // has no such view, which click() reports as a failure.
    platform::Button *amountButton(int tag) const
    {
        return qobject_cast<platform::Button *>(
            platform::ViewHelpers::viewWithTag(xuanView(), tag));
    }
    // Null for the chat row when the sheet was built without the chat platform;
    // sheetWithoutTheChatPlatform() relies on that.
    platform::Button *row(bool chat) const
    {
        return zhifuView()->findChild<platform::Button *>(chat ? "weixinRow" : "aliPayRow");
    }

    // Settles after the tap, so an animation it starts is over on return. Tests that look at the
    // moment in between use QTest::mouseClick directly.
    void click(QWidget *button) const
    {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Stage::settle();
    }

    // Opens the panel from the "问答" page's header and chooses the amount of `tag`.
    void choose(int tag)
    {
        click(tipButton(live->foot2()));
        QVERIFY(panelShown());
        // Choosing an amount closes the panel and brings up the payment sheet, so the caller can
        // go straight on to row().
        click(amountButton(tag));
    }

    // Collects the texts of the HUDs now on the live view; an empty list means that no toast is
    // showing.
    QStringList toasts() const
    {
        QStringList out;
        for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(live->view()))
            out << hud->labelText();
        return out;
    }

    // Settles first so that the picture shows the final state and not a frame of an animation.
    void save(const QString &name) const
    {
        Stage::settle();
        testsupport::saveScreen(stage.window.get(), name);
    }
};

} // namespace

// Each test builds its own screen and services, so orders and toasts do not carry over. The key
// and the console log are what the tests share: the key is obtained once, and the log is emptied
// before each test.
class tst_Tipping : public QObject
{
    Q_OBJECT
    QString m_key;

private Q_SLOTS:
    void initTestCase()
    {
        Console::install();
        m_key = paytest::runtimeRsaKey();
    }

    void init()
    {
        // The log outlives a single test. A "请求成功" left by an earlier tip would break refusal(),
        // which checks that this line is absent.
        Console::lines().clear();
        paytest::setMerchant(m_key);
    }

    // Every tip button of a guest leads to sign-in; no panel opens and nothing is ordered.
    void aGuestSignsInFirst()
    {
        Tip t(QStringLiteral("0"));
        QVERIFY(!t.live->demand_id().isEmpty());
        for (QWidget *head :
             {t.live->foot(), t.live->foot2(), t.live->JBTable()->tableHeaderView()}) {
            if (head == t.live->JBTable()->tableHeaderView())
                t.live->jiajiang();
            t.click(t.tipButton(head));
            // The live screen plus the sign-in screen make two. The pop below brings the stack
            // back to one, so the next header starts from the same state.
            QCOMPARE(t.live->navigationController()->viewControllers().size(), 2);
            QVERIFY(qobject_cast<V3LoginViewController *>(
                t.live->navigationController()->topViewController()));
            QVERIFY(t.xuanView()->isHidden());
            t.live->navigationController()->popViewController(false);
            Stage::settle();
        }
        // Any order call would have been sent and counted once the queue is idle; counting earlier
        // could miss one.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(t.stage.requestsTo(kChatOrder) + t.stage.requestsTo(kPlatformOrder), 0);
    }

    // The panel: its four amounts, the close button, and each header's tip button.
    void panelOpensAndCloses()
    {
        Tip t;
        QVERIFY(t.xuanView()->isHidden());
        QCOMPARE(t.xuanView()->geometry(), Screen::rect(10, 140, 300, 175));
        // The buttons stand 70 apart: x is 15, 85, 155 and 225 for the tags in this order.
        const int tags[] = {101, 105, 110, 130};
        for (int i = 0; i < 4; ++i) {
            platform::Button *amount = t.amountButton(tags[i]);
            QVERIFY(amount);
            QCOMPARE(amount->geometry(), Screen::rect(15 + 70 * i, 70, 50, 50));
        }
        QStringList captions;
        for (auto *label : t.xuanView()->findChildren<platform::Label *>())
            captions << label->text();
        // The captions are compared in the order the labels are found, title first. The last one
        // reads ¥29.9, while the amount that goes with tag 130 is 30.
        QCOMPARE(captions, (QStringList {"悬赏羊毛", "¥1", "¥5", "¥10", "¥29.9"}));

        for (QWidget *head :
             {t.live->foot(), t.live->foot2(), t.live->JBTable()->tableHeaderView()}) {
            // A direct click, as Tip::click() would settle and skip the first instant of the fade
            // that is checked next.
            QTest::mouseClick(t.tipButton(head), Qt::LeftButton);
            // Shown at once, fading in over 0.4 s.
            QVERIFY(t.panelShown());
            platform::Clock::instance().advance(400);
            QCOMPARE(platform::ViewHelpers::alpha(t.xuanView()), 1.0);
            if (head == t.live->foot2())
                t.save("tip_panel");
            // Closing fades as well: the panel still counts as shown right after the tap and is
            // hidden only when 400 ms have passed.
            QTest::mouseClick(t.xuanView()->findChild<platform::Button *>("cancleBtn"),
                              Qt::LeftButton);
            QVERIFY(t.panelShown());
            platform::Clock::instance().advance(400);
            QVERIFY(t.xuanView()->isHidden());
        }
        QVERIFY(!t.sheetShown());
    }

    // Every amount on both rows: the sheet's line, the nine fields in the way's unit, and
    // what reaches the way's platform.
    void everyAmountOnBothRows_data()
    {
        // Two rows for each amount, eight in all. The chat platform is paid in hundredths of a
        // yuan and the payment platform in yuan, so tag 105 expects rmb "500" in the chat row and
        // "5" in the platform row; the sheet's line says 5元 in both.
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("chat");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("describe");
        QTest::addColumn<QString>("rmb");
        struct Amount
        {
            int tag;
            int yuan;
        };
        for (const Amount a :
             {Amount {101, 1}, Amount {105, 5}, Amount {110, 10}, Amount {130, 30}}) {
            const QString line = QStringLiteral("本次交易金额%1元").arg(a.yuan);
            QTest::addRow("%d chat", a.tag)
                << a.tag << true << line << QStringLiteral("微信支付%1元").arg(a.yuan)
                << QString::number(a.yuan * 100);
            QTest::addRow("%d platform", a.tag)
                << a.tag << false << line << QStringLiteral("支付宝支付%1元").arg(a.yuan)
                << QString::number(a.yuan);
        }
    }
    void everyAmountOnBothRows()
    {
        QFETCH(int, tag);
        QFETCH(bool, chat);
        QFETCH(QString, line);
        QFETCH(QString, describe);
        QFETCH(QString, rmb);
        Tip t;
        // The text the sheet is built with; it is replaced as soon as an amount is chosen.
        QCOMPARE(t.live->zhifuLab()->text(), QStringLiteral("本次交易金额1.00元"));
        t.choose(tag);
        QVERIFY(t.xuanView()->isHidden());
        QVERIFY(t.sheetShown());
        QCOMPARE(t.live->zhifuLab()->text(), line);
        // The chosen amount in yuan, whichever row follows: tag 130 gives 30. The conversion for
        // the chat platform shows only in the order's rmb.
        QCOMPARE(t.live->jinge(), qint64(tag - 100));
        if (tag == 130 && chat)
            t.save("tip_sheet");

        t.click(t.row(chat));
        Stage::waitIdle();
        const auto sent = t.stage.requestsOf(chat ? kChatOrder : kPlatformOrder);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(t.stage.requestsTo(chat ? kPlatformOrder : kChatOrder), 0);
        // The whole map is compared, so an extra field fails as surely as a missing one. Guest 42
        // is the host and demand 7 the show from the fixture's details; activity_id and telphone
        // are sent empty and may not be left out.
        const QVariantMap expected {
            {"user_id", "77"},      {"describe", describe}, {"rmb", rmb},
            {"guest_id", "42"},     {"demand_id", "7"},     {"type", chat ? "2" : "1"},
            {"type_style", "wool"}, {"activity_id", ""},    {"telphone", ""},
        };
        QCOMPARE(sent.first().params, expected);

        // The order went to the platform and the sheet was dismissed.
        Stage::settle();
        QVERIFY(!t.sheetShown());
        QVERIFY(t.panel->isShowing());
        if (chat) {
            QCOMPARE(t.stage.services.chat->payRequests().size(), 1);
            const platform::ChatPayRequest request = t.stage.services.chat->payRequests().first();
            // For one yuan this is "pre-100", which shows that the server's prepay order, and not
            // a locally made one, was handed over.
            QCOMPARE(request.prepayId, "pre-" + rmb);
            // The reply carries the time as text, and the request must hold it as a number.
            QCOMPARE(request.timeStamp, 1700000000u);
            QCOMPARE(request.package, QStringLiteral("Sign=WXPay"));
            QCOMPARE(t.live->orderid(), "W" + rmb);
            QVERIFY(Console::has(QStringLiteral("请求成功")));
            QCOMPARE(t.stage.services.payment->orders().size(), 0);
        } else {
            QCOMPARE(t.stage.services.payment->orders().size(), 1);
            const QString order = t.stage.services.payment->orders().first().orderString;
            // Both values are filled in by one arg() call. For five yuan the order string must
            // hold out_trade_no "A5", the describe text as subject and as body, and total_fee "5",
            // in this order.
            QVERIFY(order.contains(QStringLiteral("&out_trade_no=\"A%1\"&subject=\"%2\"&body=\"%2\""
                                                  "&total_fee=\"%1\"")
                                       .arg(rmb, describe)));
            QCOMPARE(t.stage.services.payment->orders().first().scheme,
                     QStringLiteral("integratedAlipay"));
            QCOMPARE(t.panel->amountText(), rmb + QStringLiteral("元"));
            QCOMPARE(t.stage.services.chat->payRequests().size(), 0);
        }
        QVERIFY(t.toasts().isEmpty());
    }

    // The sheet's form is decided at load: without the chat platform it has one row, and the
    // platform appearing later changes nothing.
    void sheetWithoutTheChatPlatform()
    {
        Tip t(QStringLiteral("77"), false);
        QVERIFY(!t.row(true));
        QCOMPARE(t.row(false)->geometry(), Screen::rect(0, 55, 280, 55));
        // The sheet holds the whole "取消" button, which the design lets hang below it.
        QCOMPARE(t.zhifuView()->size(), Screen::rect(0, 0, 280, 180).size());
        // The cancel button begins 10 below the card: 115 + 10 = 125, and 125 + 55 gives the
        // sheet's height of 180.
        QCOMPARE(t.zhifuView()->findChild<QWidget *>("zhifuCard")->geometry(),
                 Screen::rect(0, 0, 280, 115));
        QCOMPARE(t.zhifuView()->findChild<QWidget *>("cancleXBtn")->geometry(),
                 Screen::rect(0, 125, 280, 55));
        t.choose(105);
        t.save("tip_sheet_no_chat");
        t.click(t.zhifuView()->findChild<QWidget *>("cancleXBtn"));
        QVERIFY(!t.sheetShown());

        // The chat application turns up only after the screen has loaded. The next presentation
        // must still have one row, because the sheet is not rebuilt.
        t.stage.services.share->setPlatformList({"wxsession", "sina", "qq"});
        t.choose(110);
        QVERIFY(t.sheetShown());
        QVERIFY(!t.row(true));
        QCOMPARE(t.zhifuView()->size(), Screen::rect(0, 0, 280, 180).size());
        QCOMPARE(t.live->zhifuLab()->text(), QStringLiteral("本次交易金额10元"));
        t.click(t.row(false));
        Stage::waitIdle();
        QCOMPARE(t.stage.requestsOf(kPlatformOrder).first().params.value("rmb").toString(),
                 QStringLiteral("10"));
    }

    void sheetWithTheChatPlatform()
    {
        Tip t;
        QCOMPARE(t.zhifuView()->size(), Screen::rect(0, 0, 280, 240).size());
        QCOMPARE(t.row(true)->geometry(), Screen::rect(0, 55, 280, 55));
        QCOMPARE(t.row(true)->title(), QStringLiteral("微信支付  "));
        // The second row starts where the first ends, 55 + 55 = 110. It runs to 165, and the
        // cancel button follows 10 below, at 175.
        QCOMPARE(t.row(false)->geometry(), Screen::rect(0, 110, 280, 55));
        QCOMPARE(t.row(false)->title(), QStringLiteral("支付宝支付 "));
        QCOMPARE(t.zhifuView()->findChild<QWidget *>("cancleXBtn")->geometry(),
                 Screen::rect(0, 175, 280, 55));
    }

    // Replies the chat platform cannot pay: it refuses them, the toast says so, nothing waits
    // to be paid; the sheet went with the server's success.
    void refusal_data()
    {
        // The column is a whole reply, so a row can leave out a key entirely. appTakes is what the
        // chat platform answers when a payment is sent to it; only the first row has it refuse a
        // well-formed order.
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("appTakes");
        QTest::newRow("app refuses") << QVariant(
            QVariantMap {{"code", 3201}, {"order_id", "W1"}, {"info", chatInfo("pre-1")}})
                                     << false;
        QTest::newRow("without info")
            << QVariant(QVariantMap {{"code", 3201}, {"order_id", "W1"}}) << true;
        QTest::newRow("without order_id")
            << QVariant(QVariantMap {{"code", 3201}, {"info", chatInfo("pre-1")}}) << true;
        QTest::newRow("timestamp not a number") << QVariant(
            QVariantMap {{"code", 3201}, {"order_id", "W1"}, {"info", chatInfo("pre-1", "soon")}})
                                                << true;
    }
    void refusal()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, appTakes);
        Tip t;
        t.chatReply = LoopbackServer::json(reply);
        t.stage.services.chat->setSendAnswer(appTakes);
        t.choose(101);
        t.click(t.row(true));
        Stage::waitIdle();
        // A reply that names no payable order is refused before the chat platform is handed
        // anything; one the chat application refuses says so.
        const bool incomplete
            = !reply.toMap().contains("info") || !reply.toMap().contains("order_id");
        // "without info" and "without order_id" never reach the platform, so nothing is recorded.
        // "app refuses" and the unreadable timestamp do reach it: one request is recorded, and it
        // is turned down there.
        QCOMPARE(t.stage.services.chat->payRequests().size(), incomplete ? 0 : 1);
        QVERIFY(!t.stage.services.chat->isPending());
        QVERIFY(!t.panel->isShowing());
        QCOMPARE(
            t.toasts(),
            QStringList {incomplete ? QStringLiteral("支付失败") : QStringLiteral("请求微信失败")});
        // The log line belongs to refusals by the chat platform only, so the two incomplete
        // replies are exempt from it.
        QVERIFY(incomplete || Console::has(QStringLiteral("请求微信失败")));
        QVERIFY(!Console::has(QStringLiteral("请求成功")));
        Stage::settle();
        QVERIFY(!t.sheetShown());
        if (QByteArray(QTest::currentDataTag()) == "without info")
            t.save("tip_refused");
        // The toast is gone after its two seconds.
        Stage::settle(2000);
        QVERIFY(t.toasts().isEmpty());
    }

    // A server that refuses the order: nothing shown, the sheet stays for another try.
    void failedOrderKeepsTheSheet_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::newRow("chat") << true;
        QTest::newRow("platform") << false;
    }
    void failedOrderKeepsTheSheet()
    {
        QFETCH(bool, chat);
        Tip t;
        // Both ways are set to fail, and the row under test decides which reply is used: a refusal
        // code for chat, and a page that is not JSON for the payment platform.
        t.chatReply = LoopbackServer::envelope(3202, "金额错误");
        t.platformReply = LoopbackServer::html("<div>500</div>");
        t.choose(110);
        t.click(t.row(chat));
        Stage::waitIdle();
        Stage::settle();
        QVERIFY(t.sheetShown());
        QVERIFY(t.toasts().isEmpty());
        QVERIFY(!t.panel->isShowing());
        // A failed order must free the row again. The second tap therefore sends a request of its
        // own, unlike a tap made while an order is still on its way.
        t.click(t.row(chat));
        Stage::waitIdle();
        QCOMPARE(t.stage.requestsTo(chat ? kChatOrder : kPlatformOrder), 2);
    }

    // "取消" twice, and the payment platform answering after the sheet went: one dismissal,
    // the sheet stays gone, and it can still be presented afresh.
    void secondDismissal()
    {
        Tip t;
        // Nothing to dismiss before the first presentation.
        t.live->cancleX();
        Stage::settle();
        QVERIFY(!t.sheetShown());
        t.choose(101);
        // Guards against the sheet being deleted: dismissal only hides it, and the same widget has
        // to be there for the presentations further down.
        QPointer<QWidget> sheet = t.zhifuView();
        QWidget *cancel = sheet->findChild<QWidget *>("cancleXBtn");
        // No settling here, since the second call has to arrive while the first dismissal is still
        // moving.
        QTest::mouseClick(cancel, Qt::LeftButton);
        platform::Clock::instance().advance(100);
        // The second "取消" neither restarts nor lengthens the first one's spring.
        t.live->cancleX();
        QVERIFY(t.sheetShown());
        // 100 + 416 = 516 ms after the first tap the sheet is gone. Had the second call restarted
        // the spring, it would have run for only 416 ms at this point.
        platform::Clock::instance().advance(416);
        QVERIFY(!t.sheetShown());
        // Dismissing a sheet that is already hidden must change nothing.
        t.live->cancleX();
        Stage::settle();
        QVERIFY(sheet);
        QVERIFY(!t.sheetShown());

        // The payment platform calls back through the pay call after the sheet went.
        t.choose(105);
        t.click(t.row(false));
        Stage::waitIdle();
        Stage::settle();
        QVERIFY(!t.sheetShown());
        // Delivers the platform's result by hand; the log line checked below proves that the
        // callback ran, and the sheet must not come back because of it.
        QVERIFY(t.stage.services.payment->finishPay(QStringLiteral("9000")));
        Stage::settle();
        QVERIFY(Console::hasPrefix(QStringLiteral("reslut = ")));
        QVERIFY(sheet);
        QVERIFY(!t.sheetShown());

        t.choose(130);
        QVERIFY(t.sheetShown());
        QCOMPARE(t.live->zhifuLab()->text(), QStringLiteral("本次交易金额30元"));
        // Centred on the screen once the spring has come to rest.
        QVERIFY(qAbs(sheet->geometry().center().y() - t.live->view()->rect().center().y()) <= 1);
    }

    // The payment platform's callback, and late order replies, after the screen went.
    void answersAfterTheScreenWent()
    {
        {
            // Each half has its own scope, so the first screen, server and services are gone
            // before the second set is made.
            Tip t;
            t.choose(101);
            t.click(t.row(false));
            Stage::waitIdle();
            QCOMPARE(t.stage.services.payment->orders().size(), 1);
            QPointer<V3PlayerViewController> screen(t.live);
            t.stage.window.reset();
            // Destroying the window may leave objects queued for deletion. They are deleted here,
            // and the null pointer below proves that the screen is gone before the callback comes.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!screen);
            // The callback has to run without its screen: it still returns true and logs its line.
            QVERIFY(t.stage.services.payment->finishPay(QStringLiteral("9000")));
            QVERIFY(Console::hasPrefix(QStringLiteral("reslut = ")));
        }
        {
            Tip t;
            LoopbackServer::Reply held = LoopbackServer::json(
                QVariantMap {{"code", 3201}, {"order_id", "W1"}, {"info", chatInfo("pre-1")}});
            held.hold = true;
            t.chatReply = held;
            t.choose(101);
            t.click(t.row(true));
            // Makes sure the order is on its way before the screen is destroyed; otherwise there
            // would be no late reply to test.
            QTRY_COMPARE(t.stage.server->heldCount(), 1);
            QPointer<V3PlayerViewController> screen(t.live);
            t.stage.window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!screen);
            t.stage.server->release();
            QVERIFY(testsupport::waitForIdleQueue());
            // The reply is a complete order that would normally be passed on. With the screen
            // gone, nothing may be paid.
            QCOMPARE(t.stage.services.chat->payRequests().size(), 0);
        }
    }

    // Before the live details a signed-in viewer's tip button does nothing; once they have
    // come it opens the panel.
    void tipBeforeTheDetails()
    {
        Tip t(QStringLiteral("77"), true, true);
        // Null means that the details have not come yet; detailsWithoutHostOrShow() tells this
        // apart from details that came without an id.
        QVERIFY(t.live->demand_id().isNull());
        t.click(t.tipButton(t.live->foot()));
        QVERIFY(t.xuanView()->isHidden());
        // Still one screen: a signed-in viewer is not sent to sign-in, the tap just has no effect.
        QCOMPARE(t.live->navigationController()->viewControllers().size(), 1);
        // Called directly because the sheet cannot be opened yet. Both pay calls have to refuse by
        // themselves when there is no show to pay for.
        t.live->weixinMoney();
        t.live->aliPayMoney();

        t.stage.server->release();
        Stage::waitIdle();
        // Counted after the details have arrived, so an order that was merely put off until then
        // would be noticed too.
        QCOMPARE(t.stage.requestsTo(kChatOrder) + t.stage.requestsTo(kPlatformOrder), 0);
        QCOMPARE(t.live->demand_id(), QStringLiteral("7"));
        t.click(t.tipButton(t.live->foot()));
        QVERIFY(t.panelShown());
    }

    // Details without the host or the show name no tip either.
    void detailsWithoutHostOrShow_data()
    {
        // The key taken out of the details: user_id supplies the order's guest_id, and id its
        // demand_id.
        QTest::addColumn<QString>("missing");
        QTest::newRow("host") << "user_id";
        QTest::newRow("show") << "id";
    }
    void detailsWithoutHostOrShow()
    {
        QFETCH(QString, missing);
        QVariantMap details = livetest::details();
        details.remove(missing);
        Tip t(QStringLiteral("77"), true, false, details);
        // Not null even in the row without an id, which shows that the details were received and
        // that the refusal below is not just an early tap.
        QVERIFY(!t.live->demand_id().isNull());
        t.click(t.tipButton(t.live->foot()));
        QVERIFY(t.xuanView()->isHidden());
        // Goes past the panel to the pay call itself, which must also send nothing when half of
        // the order's target is unknown.
        t.live->aliPayMoney();
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(t.stage.requestsTo(kPlatformOrder), 0);
    }

    // A second tap on a row while its order is on its way sends nothing more, on either row.
    void doubleTapOnARow_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::newRow("chat") << true;
        QTest::newRow("platform") << false;
    }
    void doubleTapOnARow()
    {
        QFETCH(bool, chat);
        Tip t;
        LoopbackServer::Reply held = chat
            ? LoopbackServer::json(
                QVariantMap {{"code", 3201}, {"order_id", "W1"}, {"info", chatInfo("pre-1")}})
            : LoopbackServer::envelope(
                3101, {},
                QVariantMap {{"order_id", "A1"}, {"describe", "支付宝支付1元"}, {"rmb", "1"}});
        held.hold = true;
        (chat ? t.chatReply : t.platformReply) = held;
        t.choose(101);
        // Three taps with no settling between them, so the later two fall while the first order is
        // unanswered.
        QTest::mouseClick(t.row(chat), Qt::LeftButton);
        QTest::mouseClick(t.row(chat), Qt::LeftButton);
        // Nor does the other row.
        QTest::mouseClick(t.row(!chat), Qt::LeftButton);
        // Only the tapped way's reply is held. An order that slipped out on the other row would be
        // answered at once and push the total below to 2.
        QTRY_COMPARE(t.stage.server->heldCount(), 1);
        QVERIFY(t.sheetShown());
        t.stage.server->release();
        Stage::waitIdle();
        QCOMPARE(t.stage.requestsTo(kChatOrder) + t.stage.requestsTo(kPlatformOrder), 1);
        // One order in all, whichever platform it went to: the ignored taps must not be made up
        // for after the reply.
        QCOMPARE(t.stage.services.chat->payRequests().size()
                     + t.stage.services.payment->orders().size(),
                 1);
    }

    // A notification handler nothing registers: only "1" and "2" pass without a toast.
    void weixinEcho_data()
    {
        // A QVariant column keeps the type of the object, which matters here: the text "1" passes
        // quietly while the number 1 brings up the toast.
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<bool>("toast");
        QTest::newRow("1") << QVariant("1") << false;
        QTest::newRow("2") << QVariant("2") << false;
        QTest::newRow("0") << QVariant("0") << true;
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("none") << QVariant() << true;
    }
    void weixinEcho()
    {
        QFETCH(QVariant, object);
        QFETCH(bool, toast);
        Tip t;
        t.live->weixinEcho(object);
        QCOMPARE(t.toasts(), toast ? QStringList {QStringLiteral("支付失败")} : QStringList());
    }

    // Against the demo server, a tip on each row reaches its platform with the right order.
    void demoServerTipReachesEachPlatform()
    {
        // Takes the place of Tip's loopback server, so the environment Tip would prepare is set up
        // by hand: local services, clock, orientation, screen size and sign-in, all before the tab
        // bar is made.
        testsupport::DemoHome demo;
        QVERIFY(demo.isListening());
        DBModel::reload();
        platform::LocalServices services = platform::Services::installLocal();
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        platform::Screen::setPortraitSize(QSize(320, 568));
        const qint64 user = demo.server().store().createUser("13900000003", "secret3", "看客", "");
        QVERIFY(user > 0);
        Stage::signIn(QString::number(user));

        auto window = std::make_unique<platform::PhoneWindow>(QSize(320, 568));
        auto *panel = platform::PaymentPanel::attach(window.get(), services.payment, services.chat);
        auto *bar = new TabbarViewController;
        bar->setIndex(1);
        window->setRootViewController(bar);
        window->show();
        auto *nav = qobject_cast<platform::NavigationController *>(bar->viewControllers().at(1));
        auto *live = qobject_cast<V3PlayerViewController *>(nav->viewControllers().first());
        QVERIFY(testsupport::waitForIdleQueue());
        // The live tab is expected to show the catalogue's first video, and the tips below are
        // made for it.
        const demo::DemoCatalog::Video &show = demo::DemoCatalog::videos().first();
        QCOMPARE(live->demand_id(), QString::number(show.id));
        QVERIFY(!live->anchorid().isEmpty());

        // Both ways run on one screen, one after the other. Each platform keeps its own list of
        // orders, so each is expected to hold exactly one.
        for (const bool chat : {true, false}) {
            QTest::mouseClick(live->foot2()->findChild<platform::Button *>("shangBtn"),
                              Qt::LeftButton);
            Stage::settle();
            QTest::mouseClick(qobject_cast<platform::Button *>(
                                  platform::ViewHelpers::viewWithTag(live->xuanView(), 130)),
                              Qt::LeftButton);
            Stage::settle();
            QTest::mouseClick(
                live->zhifuView()->findChild<platform::Button *>(chat ? "weixinRow" : "aliPayRow"),
                Qt::LeftButton);
            QVERIFY(testsupport::waitForIdleQueue());
            Stage::settle();
            QVERIFY(!live->zhifuView()->isVisible());
            QVERIFY(panel->isShowing());
            if (chat) {
                QCOMPARE(services.chat->payRequests().size(), 1);
                const QString prepay = services.chat->payRequests().first().prepayId;
                QVERIFY2(prepay.startsWith(QStringLiteral("demo-prepay-VM")), qPrintable(prepay));
                // "demo-prepay-" is 12 characters long, so what remains is the order number
                // beginning with VM. It must match the one the screen keeps.
                QCOMPARE(live->orderid(), prepay.mid(12));
                QVERIFY(services.chat->payRequests().first().timeStamp > 0);
            } else {
                QCOMPARE(services.payment->orders().size(), 1);
                const QString order = services.payment->orders().first().orderString;
                QVERIFY2(
                    order.contains(QStringLiteral(
                        "&subject=\"支付宝支付30元\"&body=\"支付宝支付30元\"&total_fee=\"30\"")),
                    qPrintable(order));
                QVERIFY(order.contains(QStringLiteral("out_trade_no=\"VM")));
                QCOMPARE(panel->amountText(), QStringLiteral("30元"));
                testsupport::saveScreen(window.get(), "tip_demo_platform");
            }
            // The payment panel has to be closed before the next round, which begins with a tap on
            // the header behind it.
            QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
            Stage::settle();
            QVERIFY(!panel->isShowing());
        }
        // One stored order for each row; cancelling on the panel does not take an order back.
        QCOMPARE(demo.server().store().rowCount(QStringLiteral("orders")), 2);

        // The window is destroyed while the demo server is still alive, and the deferred deletions
        // are carried out before the clock runs by itself again.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Clock::instance().setManual(false);
    }
};

QTEST_MAIN(tst_Tipping)
#include "tst_tipping.moc"
