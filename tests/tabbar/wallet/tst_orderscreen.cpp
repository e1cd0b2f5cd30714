#include "PayFixture.h"

#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/LocalShareService.h"
#include "platform/services/ServiceJournal.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PaymentPanel.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/wallet/V3OrderViewController.h"
#include "tabbar/wallet/payment/OrderPayment.h"
#include "tabbar/wallet/payment/OrderSigner.h"

#include <QLineEdit>

using namespace paytest;
using platform::Screen;
using testsupport::LoopbackServer;

namespace {

// The same path serves setReply() and requestsOf(), so a reply and the count of its requests
// always refer to one endpoint.
const QString kChatOrder = QStringLiteral("WeiXin/CreateOrderid");
const QString kPlatformOrder = QStringLiteral("ZhiFuBao/CreateOrderid");

// The values come back in later checks: appid must reach the chat request unchanged, and prepayid
// is the number the panel shows as "订单 pre-77".
QVariantMap chatInfo()
{
    return {{"appid", "wx4e8a1c6f2b9d3a70"}, {"partnerid", "pid"},
            {"prepayid", "pre-77"},          {"noncestr", "n1"},
            {"timestamp", "1700000000"},     {"sign", "S1"}};
}

// The order screen on the stage, with the local platforms' panel over its window.
struct Order : testsupport::ScreenStage
{
    V3OrderViewController *screen = nullptr;
    platform::PaymentPanel *panel = nullptr;

    Order()
    {
        DBModel::reload();
        platform::DeviceFacts::instance().reset();
        // This id is the user_id that the wire test expects in both order requests.
        signIn(QStringLiteral("77"));
        // The two replies differ in shape: here order_id and info sit at the top level, while the
        // platform's fields go through envelope(). The ids W9 and A9 differ too, so a check can
        // tell which reply was used.
        server->setReply(kChatOrder,
                         LoopbackServer::json(QVariantMap {
                             {"code", 3201}, {"order_id", "W9"}, {"info", chatInfo()}}));
        server->setReply(
            kPlatformOrder,
            LoopbackServer::envelope(
                3101, {}, QVariantMap {{"order_id", "A9"}, {"describe", "x"}, {"rmb", "29"}}));
    }
    // The portrait size is static and open() changes it, so a test at 320 points would otherwise
    // leave its size to the next one.
    ~Order() { platform::Screen::setPortraitSize(QSize(375, 667)); }

    // Builds the window, panel, screen and navigation in that order. A test that does not call
    // this, such as tabBarHidesWhileShown, leaves screen and panel null and must not use toasts(),
    // text() or pay().
    void open(const QVariantMap &record, const QSize &size = QSize(320, 568))
    {
        platform::Screen::setPortraitSize(size);
        window = std::make_unique<platform::PhoneWindow>(size);
        panel = platform::PaymentPanel::attach(window.get(), services.payment, services.chat);
        screen = new V3OrderViewController;
        // The record has to be set before the navigation controller shows the screen, which fills
        // its labels and head strip from it.
        screen->setResultDic(record);
        nav = new platform::NavigationController(screen);
        window->setRootViewController(nav);
        window->show();
        settle();
    }

    // Gives one text per HUD over the screen's view, so an empty list means that no toast is up.
    // The screen must still exist.
    QStringList toasts() const
    {
        QStringList out;
        for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(screen->view()))
            out << hud->labelText();
        return out;
    }

    QString text(const char *name) const
    {
        auto *label = screen->view()->findChild<platform::Label *>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Types the number and presses the chat (or payment-platform) button.
    void pay(bool chat, const QString &phone = QStringLiteral("13800138000"))
    {
        screen->phone()->setText(phone);
        QTest::mouseClick(chat ? screen->weixinButton() : screen->aliPayButton(), Qt::LeftButton);
    }
};

} // namespace

// Each test slot builds its own Order, and those that loop over both buttons build one per pass,
// so request counts, toasts and payments start from nothing.
class TestOrderScreen : public QObject
{
    Q_OBJECT
private:
    // Fetched once and used twice: as the merchant's key for the screen, and to recompute the
    // signature that the order string should carry.
    QString m_key;

private Q_SLOTS:
    void initTestCase()
    {
        Console::install();
        m_key = runtimeRsaKey();
    }

    // Qt Test calls this before each data row. Setting the merchant again matters because
    // refusalsTheScreenShows overwrites environment variables, which would otherwise stay changed
    // for the rows after it.
    void init()
    {
        Console::lines().clear();
        setMerchant(m_key);
    }

    void screenShowsTheActivity_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("chatApp");
        QTest::addColumn<int>("people");
        QTest::newRow("320, both ways, three heads") << QSize(320, 568) << true << 3;
        QTest::newRow("375, no chat app, nobody") << QSize(375, 667) << false << 0;
        // Eleven heads overrun the strip: the last one starts at 10 + 45 * 10 = 460 in a strip 320
        // wide, where seven would just fit (10 + 45 * 6 + 40 = 320).
        QTest::newRow("320, eleven heads") << QSize(320, 568) << true << 11;
    }
    void screenShowsTheActivity()
    {
        QFETCH(QSize, size);
        QFETCH(bool, chatApp);
        QFETCH(int, people);
        Order o;
        // The list lacks "wxsession", the entry whose presence chatButtonIsDecidedOnce uses for
        // the chat application. It has to be replaced before open(), since the button is not
        // decided again later.
        if (!chatApp)
            o.services.share->setPlatformList({"sina", "qq"});
        QVariantList heads;
        for (int i = 0; i < people; ++i)
            heads.append(QVariantMap {{"headportrait", QString()}});
        // With nobody signed up the field is an empty text rather than an empty list, so the
        // screen has to accept both types.
        o.open(activity("29.9", people ? QVariant(heads) : QVariant(QString())), size);
        V3OrderViewController *screen = o.screen;

        auto *title = qobject_cast<platform::Label *>(screen->navigationItem()->titleView());
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("订单结算"));
        QCOMPARE(o.text("titleLab"), QStringLiteral("周末观影会"));
        QCOMPARE(o.text("timeLab"), QStringLiteral("12月20日-12月27日"));
        QCOMPARE(o.text("addressLab"), QStringLiteral("北京市朝阳区"));
        QCOMPARE(o.text("numberLab"), QStringLiteral("30人"));
        // The cost "29.9" is cut to whole yuan, giving 29; rounding would give 30.
        QCOMPARE(screen->jinge(), qint64(29));
        QCOMPARE(screen->activity_id(), QStringLiteral("12"));
        QCOMPARE(screen->phone()->placeholderText(), QStringLiteral("请输入您的手机号"));
        // The expected frames go through Screen::rect(), so one set of numbers serves both phone
        // sizes.
        QCOMPARE(screen->phone()->geometry(), Screen::rect(25, 45, 270, 38));
        QCOMPARE(screen->aliPayButton()->geometry(), Screen::rect(10, 385, 300, 40));
        QCOMPARE(screen->weixinButton()->geometry(), Screen::rect(10, 440, 300, 40));
        QCOMPARE(screen->headScroll()->geometry(), Screen::rect(0, 295, 320, 40));
        // Without the chat platform's application only the payment platform is offered.
        QVERIFY(!screen->aliPayButton()->isHidden());
        QCOMPARE(screen->weixinButton()->isHidden(), !chatApp);

        const auto shown = screen->headScroll()->findChildren<platform::ImageView *>();
        QCOMPARE(shown.size(), people);
        for (platform::ImageView *head : shown) {
            // The index comes from the object name, not from the position in the search result:
            // "head10" gives 10, hence x = 460 before scaling. That keeps the check independent of
            // the order in which findChildren() returns the pictures.
            const int index = head->objectName().mid(4).toInt();
            QCOMPARE(head->geometry(), Screen::rect(10 + 45 * index, 0, 40, 40));
            QVERIFY(!head->image().isNull()); // the placeholder, as no picture arrives
        }
        // The name tells the rows apart, for example order_375x667_0heads_nochat for the second
        // one, so no picture overwrites another.
        testsupport::saveScreen(o.window.get(),
                                QStringLiteral("order_%1x%2_%3heads%4")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(people)
                                    .arg(chatApp ? "" : "_nochat"));
    }

    // Installing the chat application while the screen is open shows nothing more.
    void chatButtonIsDecidedOnce()
    {
        Order o;
        o.services.share->setPlatformList({});
        o.open(activity("30"));
        o.services.share->setPlatformList({"wxsession"});
        // Covering and uncovering the screen makes it appear a second time. A decision taken on
        // each appearance would now find "wxsession" and show the button.
        o.nav->pushViewController(new platform::ViewController, false);
        settle();
        o.nav->popViewController(false);
        settle();
        QCOMPARE(o.nav->topViewController(), o.screen);
        QVERIFY(o.screen->weixinButton()->isHidden());
    }

    // Needs the real tab bar as the window's root, so it builds the window itself instead of
    // calling open(). The bar must vanish with the push and come back with the pop.
    void tabBarHidesWhileShown()
    {
        Order o;
        platform::Screen::setPortraitSize(QSize(320, 568));
        o.window = std::make_unique<platform::PhoneWindow>(QSize(320, 568));
        auto *bar = new TabbarViewController;
        o.window->setRootViewController(bar);
        o.window->show();
        // Lets the work started by the tab bar's own screens finish before the order screen is
        // pushed.
        waitIdle();
        auto *screen = new V3OrderViewController;
        screen->setResultDic(activity("30"));
        bar->controllers().at(0)->pushViewController(screen, false);
        settle();
        QVERIFY(bar->tabBar()->isHidden());
        // The item's custom view receives the click, so the way back is tested as a user takes it
        // and not through a direct pop.
        auto *back = screen->navigationItem()->leftBarButtonItem()->customView();
        QTest::mouseClick(back, Qt::LeftButton);
        settle();
        QCOMPARE(bar->controllers().at(0)->viewControllers().size(), 1);
        QVERIFY(!bar->tabBar()->isHidden());
        waitIdle();
    }

    void headStrip_data()
    {
        QTest::addColumn<QVariant>("people");
        QTest::addColumn<QStringList>("heads");
        QTest::newRow("empty text") << QVariant(QString()) << QStringList();
        QTest::newRow("missing") << QVariant() << QStringList();
        QTest::newRow("a map, not a list")
            << QVariant(QVariantMap {{"headportrait", "x"}}) << QStringList();
        // Names follow the position in the list, not the number of pictures shown. Entries 0 and 2
        // are no maps and are skipped without closing the gap, which leaves head1 and head3.
        QTest::newRow("a text entry among maps") << QVariant(QVariantList {
            "x", QVariantMap {{"headportrait", ""}}, 7, QVariantMap {{"headportrait", ""}}})
                                                 << QStringList {"head1", "head3"};
    }
    void headStrip()
    {
        QFETCH(QVariant, people);
        QFETCH(QStringList, heads);
        Order o;
        QVariantMap record = activity("30", people);
        // Removes the key itself, so that this row tests an absent field and not one holding an
        // invalid value.
        if (!people.isValid())
            record.remove("activity_user_info");
        o.open(record);
        QStringList names;
        for (auto *head : o.screen->headScroll()->findChildren<platform::ImageView *>())
            names << head->objectName();
        // Sorting is by text, which suits these single-digit names; "head10" would come before
        // "head2".
        names.sort();
        QCOMPARE(names, heads);
    }

    // The rule is a length of exactly eleven, with no look at the characters, which is why eleven
    // letters are sent too. Nine digits and an emoji make 9 + 2 = 11 and pass; ten and an emoji
    // make 12 and are refused.
    void phoneRule_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("sent");
        QTest::newRow("eleven digits") << "13800138000" << true;
        QTest::newRow("eleven letters") << "abcdefghijk" << true;
        QTest::newRow("ten") << "1380013800" << false;
        QTest::newRow("twelve") << "138001380001" << false;
        QTest::newRow("empty") << "" << false;
        // Counted in UTF-16 units: an emoji counts two.
        QTest::newRow("nine and an emoji") << QStringLiteral("138001380\U0001F600") << true;
        QTest::newRow("ten and an emoji") << QStringLiteral("1380013800\U0001F600") << false;
    }
    void phoneRule()
    {
        QFETCH(QString, phone);
        QFETCH(bool, sent);
        for (const bool chat : {true, false}) {
            Order o;
            o.open(activity("30"));
            o.pay(chat, phone);
            // Waiting for the queue gives the refused rows their meaning: without it, a count of
            // zero could just mean that the request had not arrived yet.
            QVERIFY(testsupport::waitForIdleQueue());
            const auto requests = o.requestsOf(chat ? kChatOrder : kPlatformOrder);
            QCOMPARE(requests.size(), sent ? 1 : 0);
            QCOMPARE(o.toasts(), sent ? QStringList() : QStringList {"请输入正确手机号"});
            if (sent)
                QCOMPARE(requests.first().params.value("telphone").toString(), phone);
            if (!sent && chat)
                testsupport::saveScreen(o.window.get(), "order_phone_refused");
        }
    }

    // The cost is cut to whole yuan first, and the chat road then sends it in fen: "29.9" becomes
    // 29 and then "2900", not "2990". The platform road sends the yuan themselves, "29". The
    // describe text names whole yuan on both roads.
    void bothRoadsOnTheWireAndAtTheStandIns_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("rmb");
        QTest::addColumn<QString>("describe");
        QTest::newRow("chat, 29.9, confirmed") << true << QVariant("29.9") << true << "2900"
                                               << "微信支付29元";
        // The cost comes as an integer here and as text in the other rows; both types must give
        // the same kind of request.
        QTest::newRow("chat, 30 as a number, cancelled") << true << QVariant(30) << false << "3000"
                                                         << "微信支付30元";
        QTest::newRow("platform, 29.9, confirmed") << false << QVariant("29.9") << true << "29"
                                                   << "支付宝支付29元";
        QTest::newRow("platform, 30, cancelled") << false << QVariant("30") << false << "30"
                                                 << "支付宝支付30元";
    }
    void bothRoadsOnTheWireAndAtTheStandIns()
    {
        QFETCH(bool, chat);
        QFETCH(QVariant, cost);
        QFETCH(bool, confirm);
        QFETCH(QString, rmb);
        QFETCH(QString, describe);
        Order o;
        o.open(activity(cost));
        o.pay(chat);
        QVERIFY(testsupport::waitForIdleQueue());

        const auto sent = o.requestsOf(chat ? kChatOrder : kPlatformOrder);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(o.requestsOf(chat ? kPlatformOrder : kChatOrder).size(), 0);
        const QVariantMap params = sent.first().params;
        // guest_id and demand_id are expected as empty texts, not left out. The type is "2" for
        // the chat road and "1" for the platform road.
        const QVariantMap expected {
            {"user_id", "77"},          {"describe", describe}, {"rmb", rmb},
            {"guest_id", ""},           {"demand_id", ""},      {"type", chat ? "2" : "1"},
            {"type_style", "activity"}, {"activity_id", "12"},  {"telphone", "13800138000"}};
        // Comparing the key lists catches a parameter too many as well as one too few, which the
        // loop over the expected values would miss. Both maps are sorted by key, so the sending
        // order plays no part.
        QCOMPARE(params.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(params.value(it.key()).toString(), it.value().toString());

        // The stand-in holds the payment and the panel shows it.
        QVERIFY(o.panel->isShowing());
        if (chat) {
            QCOMPARE(o.services.chat->payRequests().size(), 1);
            const platform::ChatPayRequest request = o.services.chat->payRequests().first();
            QCOMPARE(request.appId, QStringLiteral("wx4e8a1c6f2b9d3a70"));
            QCOMPARE(request.package, QStringLiteral("Sign=WXPay"));
            // Two ids are in play: the screen's payment keeps the server's order_id, W9, while the
            // panel shows the prepayid from info.
            QCOMPARE(o.screen->payment()->orderId(), QStringLiteral("W9"));
            QCOMPARE(o.panel->platformText(), QStringLiteral("微信支付"));
            QCOMPARE(o.panel->detailText(), QStringLiteral("订单 pre-77"));
            QVERIFY(Console::has("请求成功"));
        } else {
            QCOMPARE(o.services.payment->orders().size(), 1);
            const auto order = o.services.payment->orders().first();
            QCOMPARE(order.scheme, QStringLiteral("integratedAlipay"));
            // Twelve pairs, the server's amount and title, then the signature pairs.
            const QString spec = order.orderString.section(QStringLiteral("&sign="), 0, 0);
            QCOMPARE(spec.count(QStringLiteral("=\"")), 12);
            // The server's reply is fixed at 29, so in the row with cost 30 the request says 30
            // and the order still says 29. The amount to pay therefore comes from the reply. The
            // closing quote and ampersand keep a value such as 290 from matching.
            QVERIFY(spec.contains(QStringLiteral("&total_fee=\"29\"&")));
            // Subject and body both repeat the reply's describe, "x", and not the longer text that
            // the request carried.
            QVERIFY(spec.contains(QStringLiteral("&out_trade_no=\"A9\"&subject=\"x\"&body=\"x\"")));
            // Signs the same text again with the same key and compares whole strings, which works
            // because signing it twice gives the same result.
            QCOMPARE(order.orderString,
                     QStringLiteral("%1&sign=\"%2\"&sign_type=\"RSA\"")
                         .arg(spec, OrderSigner(m_key).signString(spec)));
            QCOMPARE(o.panel->platformText(), QStringLiteral("支付宝"));
            QCOMPARE(o.panel->amountText(), QStringLiteral("29元"));
            QCOMPARE(o.panel->detailText(), QStringLiteral("订单 A9"));
        }
        testsupport::saveScreen(o.window.get(),
                                QStringLiteral("order_panel_%1").arg(chat ? "chat" : "platform"));

        // One tap answers: by URL, as the platform's application returns.
        platform::ServiceJournal::shared().clear();
        QTest::mouseClick(confirm ? o.panel->confirmButton() : o.panel->cancelButton(),
                          Qt::LeftButton);
        QVERIFY(!o.panel->isShowing());
        // The journal was emptied just before the tap, so the last finishPay is the one this tap
        // caused. Confirming answers 0 on the chat road and "9000" on the other; cancelling
        // answers -2 and "6001".
        const platform::ServiceCall finish
            = platform::ServiceJournal::shared().last(chat ? "chat" : "payment", "finishPay");
        if (chat)
            QCOMPARE(finish.args, QVariantList {confirm ? 0 : -2});
        else
            QCOMPARE(finish.args, (QVariantList {confirm ? "9000" : "6001", true}));
        QVERIFY(!(chat ? o.services.chat->isPending() : o.services.payment->isPending()));
        // The screen itself shows nothing of the outcome.
        QCOMPARE(o.toasts(), QStringList());
    }

    // A payment the platform ends on its own (or a test through finishPay) takes the panel
    // away too, and a tap after it answers nothing.
    void panelLeavesWhenThePaymentEnds()
    {
        Order o;
        o.open(activity("30"));
        o.pay(false);
        QVERIFY(testsupport::waitForIdleQueue());
        QVERIFY(o.panel->isShowing());
        QVERIFY(o.services.payment->finishPay(QStringLiteral("9000")));
        QVERIFY(!o.panel->isShowing());
        // Drops the finishPay recorded above, so the count of zero below speaks for the late click
        // alone.
        platform::ServiceJournal::shared().clear();
        // click() reaches the button although its panel is hidden, whereas a simulated mouse press
        // depends on a visible widget. The panel itself has to ignore it.
        o.panel->confirmButton()->click();
        QCOMPARE(platform::ServiceJournal::shared().count("payment", "finishPay"), 0);
        // The prefix is matched as the log writes it, spelling included.
        QVERIFY(Console::hasPrefix("reslut = "));
    }

    void unusableAmountSendsNothing_data()
    {
        QTest::addColumn<QVariant>("cost");
        QTest::newRow("zero") << QVariant("0");
        // Cutting to whole yuan turns 0.5 into 0, so this row ends like "zero".
        QTest::newRow("below one yuan") << QVariant("0.5");
        QTest::newRow("negative") << QVariant("-5");
        QTest::newRow("not a number") << QVariant("abc");
        QTest::newRow("missing") << QVariant();
        // The smallest whole amount whose fen no longer fit in 64 signed bits: times 100 it is
        // 9223372036854775900, above the limit of 9223372036854775807. One yuan less gives ...5800
        // and fits. The platform road refuses it as well, although it sends yuan.
        QTest::newRow("fen overflow") << QVariant("92233720368547759");
    }
    void unusableAmountSendsNothing()
    {
        QFETCH(QVariant, cost);
        for (const bool chat : {true, false}) {
            Order o;
            QVariantMap record = activity(cost);
            if (!cost.isValid())
                record.remove("cost");
            o.open(record);
            o.pay(chat);
            QVERIFY(testsupport::waitForIdleQueue());
            // Counts requests to any path, so an order sent by the wrong road would show up here
            // too.
            QCOMPARE(o.server->count(), 0);
            QVERIFY(!o.panel->isShowing());
        }
    }

    void refusalsTheScreenShows_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<QByteArray>("emptied");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("chat application refuses")
            << true << QByteArray() << QString() << QStringList {"请求微信失败"};
        QTest::newRow("no partner") << false << QByteArray("VELMORA_PAY_PARTNER")
                                    << "缺少partner或者seller。" << QStringList();
        QTest::newRow("no seller") << false << QByteArray("VELMORA_PAY_SELLER")
                                   << "缺少partner或者seller。" << QStringList();
        // An unreadable key gives neither an alert nor a toast; its trace is the console line
        // checked at the end of the test.
        QTest::newRow("unreadable key")
            << false << QByteArray("VELMORA_PAY_KEY") << QString() << QStringList();
    }
    void refusalsTheScreenShows()
    {
        QFETCH(bool, chat);
        QFETCH(QByteArray, emptied);
        QFETCH(QString, alert);
        QFETCH(QStringList, toasts);
        Order o;
        // The column holds the name of the variable to spoil. Partner and seller are blanked,
        // while the key becomes a text that cannot be read as one. An empty name leaves the
        // environment alone.
        if (!emptied.isEmpty())
            qputenv(emptied.constData(), emptied == "VELMORA_PAY_KEY" ? "abc" : "");
        o.services.chat->setSendAnswer(false);
        o.open(activity("30"));
        o.pay(chat);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(o.toasts(), toasts);
        const auto alerts = platform::AlertView::visibleAlerts(o.screen->view());
        QCOMPARE(alerts.size(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty()) {
            QCOMPARE(alerts.first()->title(), QStringLiteral("提示"));
            QCOMPARE(alerts.first()->message(), alert);
            QCOMPARE(alerts.first()->numberOfButtons(), 1);
            QCOMPARE(alerts.first()->buttonTitleAtIndex(0), QStringLiteral("确定"));
            testsupport::saveScreen(o.window.get(), "order_configuration_alert");
            QTest::mouseClick(alerts.first()->buttonAtIndex(0), Qt::LeftButton);
            QVERIFY(platform::AlertView::visibleAlerts(o.screen->view()).isEmpty());
        }
        if (chat)
            testsupport::saveScreen(o.window.get(), "order_chat_refused");
        // Nothing was handed over, so nothing waits for the user.
        QVERIFY(!o.panel->isShowing());
        QCOMPARE(o.services.payment->orders().size(), 0);
        // Works in both directions: the line must be there for the unreadable key and must be
        // absent in the other rows. The console was cleared before this row.
        QCOMPARE(Console::has("rsa_private read error"), emptied == "VELMORA_PAY_KEY");
    }

    // Presses while the order request runs are ignored, whichever button.
    void oneOrderAtATime()
    {
        Order o;
        LoopbackServer::Reply held = LoopbackServer::envelope(
            3101, {}, QVariantMap {{"order_id", "A1"}, {"describe", "x"}, {"rmb", "30"}});
        // The server keeps the reply until release(), so the following presses surely fall while
        // the first request is still running.
        held.hold = true;
        o.server->setReply(kPlatformOrder, held);
        o.open(activity("30"));
        o.pay(false);
        QVERIFY(o.server->waitForCount(1));
        o.pay(false);
        o.pay(true);
        QTRY_COMPARE(o.server->heldCount(), 1);
        o.server->release();
        QVERIFY(testsupport::waitForIdleQueue());
        // The total over all paths is one, so neither the second platform press nor the chat press
        // got through.
        QCOMPARE(o.server->count(), 1);
        QCOMPARE(o.services.payment->orders().size(), 1);
        // Once it has reported, the next press orders again.
        o.services.payment->finishPay(QStringLiteral("6001"));
        // Pressing the other button shows that both share one lock, and that a cancelled payment
        // frees it as well.
        o.pay(true);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(o.requestsOf(kChatOrder).size(), 1);
    }

    // A screen popped while its order request runs is gone when the answer comes: nothing is
    // handed to a platform behind the user's back.
    void leavingWhileTheOrderRunsHandsNothingOver()
    {
        Order o;
        LoopbackServer::Reply held = LoopbackServer::envelope(
            3101, {}, QVariantMap {{"order_id", "A1"}, {"describe", "x"}, {"rmb", "30"}});
        held.hold = true;
        o.server->setReply(kPlatformOrder, held);
        platform::ViewController *root = new platform::ViewController;
        o.open(activity("30"));
        // Puts a plain controller below the order screen, since a pop needs something to return
        // to.
        o.nav->setViewControllers({root, o.screen}, false);
        settle();
        // Becomes null when the screen is deleted. From then on o.screen dangles, so the checks
        // below use the services and the panel, which belong to the stage.
        QPointer<V3OrderViewController> screen = o.screen;
        o.pay(false);
        QTRY_COMPARE(o.server->heldCount(), 1);
        o.nav->popViewController(false);
        settle();
        // Deletion may come a little after the pop, so this waits for it. Releasing the reply
        // earlier could let it reach a living screen and miss the case under test.
        QTRY_VERIFY(!screen);
        o.server->release();
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(o.services.payment->orders().size(), 0);
        QVERIFY(!o.panel->isShowing());
    }

    void aTouchOutsideTheFieldEndsEditing()
    {
        Order o;
        o.open(activity("30"));
        // Qt reports keyboard focus only in an active window, so without this hasFocus() would
        // fail before the touch is even made.
        o.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(o.window.get()));
        o.screen->phone()->setFocus();
        QVERIFY(o.screen->phone()->hasFocus());
        QTest::mouseClick(o.screen->view(), Qt::LeftButton, {}, QPoint(160, 140));
        QVERIFY(!o.screen->phone()->hasFocus());
    }

    // "1" and "2" pass in silence, while "0" and an absent object both bring the failure toast.
    void payResultNotice_data()
    {
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("1") << QVariant("1") << QStringList();
        QTest::newRow("2") << QVariant("2") << QStringList();
        QTest::newRow("0") << QVariant("0") << QStringList {"支付失败"};
        QTest::newRow("none") << QVariant() << QStringList {"支付失败"};
    }
    void payResultNotice()
    {
        QFETCH(QVariant, object);
        QFETCH(QStringList, toasts);
        Order o;
        o.open(activity("30"));
        // Called directly, with no order or payment before it, so a toast can only come from this
        // notice.
        o.screen->weixinEcho(object);
        QCOMPARE(o.toasts(), toasts);
    }
};

// Supplies a main() that creates the application and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOrderScreen)
#include "tst_orderscreen.moc"
