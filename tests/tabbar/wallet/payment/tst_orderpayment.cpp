/*
 * Drives OrderPayment from the pay call to the handover, against a loopback server and local chat
 * and payment services. pay() sends an order request, the reply becomes either a chat pay request
 * or a signed order string, and the finished callback reports a Handover, or no value when the
 * reply is not usable. Before each test init builds the server, the home, the services, the
 * merchant variables and the payment object, and connects callbacks that record into members. The
 * tests then compare those records with what the server received, what the services were handed
 * and what the console said.
 */
#include "LoopbackServer.h"
#include "PaySupport.h"
#include "QueueIdle.h"
#include "TestHome.h"

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/Services.h"
#include "tabbar/wallet/payment/OrderPayment.h"
#include "tabbar/wallet/payment/OrderSigner.h"

#include <QDirIterator>
#include <QtTest>

using paytest::Console;
using paytest::runtimeRsaKey;
using testsupport::LoopbackServer;
using Handover = OrderPayment::Handover;
using Outcome = std::optional<OrderPayment::Handover>;

namespace {

// Made-up merchant values of this test only.
const char partner[] = "test-partner-0001";
const char seller[] = "seller@merchant.test";
// Ends with a slash because the notify path is joined to it directly.
const char notifyBase[] = "http://notify-host.test/";

// An order request in which only the amount varies. The telephone value contains letters, so a
// test can see that it is sent on as it is.
OrderPayment::Request activity(qint64 yuan)
{
    OrderPayment::Request request;
    request.yuan = yuan;
    request.typeStyle = QStringLiteral("activity");
    request.activityId = QStringLiteral("12");
    request.telphone = QStringLiteral("1380000abcd");
    return request;
}

// The payment details of a chat order reply. The timestamp is a variant so that a test can send it
// as text or as a number.
QVariantMap chatInfo(const QVariant &timestamp)
{
    return {{"appid", "wx4e8a1c6f2b9d3a70"},
            {"partnerid", "pid"},
            {"prepayid", "pre1"},
            {"noncestr", "n1"},
            {"timestamp", timestamp},
            {"sign", "S1"}};
}

} // namespace

class TstOrderPayment : public QObject
{
    Q_OBJECT

private:
    LoopbackServer *m_server = nullptr;
    // Handles to the installed local services, through which tests set answers and read what was
    // handed over.
    platform::LocalServices m_local;
    QString m_key;
    // A test may delete this early and set it to null; cleanup() copes with that because deleting
    // null does nothing.
    OrderPayment *m_payment = nullptr;
    // One entry per call of finished. An entry without a value is different from no entry: the
    // first is a reply that was not usable, the second an order still running.
    QList<Outcome> m_outcomes;
    QStringList m_toasts;
    int m_alerts = 0;

    // Starts a payment and waits for its outcome. Two values can come from here without finished
    // having run: Refused when pay() turns the request down at once, and NotTaken when the waiting
    // time runs out.
    Outcome payAndWait(OrderPayment::Way way, const OrderPayment::Request &request)
    {
        // Counting from the present size lets a test pay twice: the second call waits for a new
        // entry and is not satisfied by the first one.
        const qsizetype before = m_outcomes.size();
        if (!m_payment->pay(way, request))
            return Outcome(Handover::Refused);
        if (!QTest::qWaitFor([&] { return m_outcomes.size() > before; }, testsupport::kWorkWaitMs))
            return Outcome(Handover::NotTaken);
        return m_outcomes.last();
    }

private slots:
    void initTestCase()
    {
        Console::install();
        m_key = runtimeRsaKey();
    }

    void init()
    {
        m_server = new LoopbackServer(this);
        // The server comes first because the fresh home is set up with its address.
        testsupport::useFreshHome(m_server->baseUrl());
        // The signed-in user, which the order request carries as user_id.
        platform::UserDefaults::standard().setObject(QStringLiteral("77"),
                                                     QStringLiteral("vy_userid"));
        m_local = platform::Services::installLocal();
        qputenv("VELMORA_PAY_PARTNER", partner);
        qputenv("VELMORA_PAY_SELLER", seller);
        qputenv("VELMORA_PAY_NOTIFY", notifyBase);
        qputenv("VELMORA_PAY_SHOW", "m.pay.test");
        qputenv("VELMORA_PAY_KEY", m_key.toLatin1());
        m_payment = new OrderPayment(this);
        // The records are members and outlive a test, so they are emptied before the new callbacks
        // can add to them.
        m_outcomes.clear();
        m_toasts.clear();
        m_alerts = 0;
        m_payment->finished = [this](Outcome outcome) {
            m_outcomes.append(outcome);
        };
        m_payment->toast = [this](const QString &icon, const QString &text) {
            // Icon and text are joined, so one comparison such as "3:请求微信失败" checks both.
            m_toasts.append(icon + QLatin1Char(':') + text);
        };
        m_payment->configurationAlert = [this] {
            ++m_alerts;
        };
        // Working replies for both ways to pay. A test that needs another one calls setReply again
        // for the same path before it pays.
        m_server->setReply(QStringLiteral("WeiXin/CreateOrderid"),
                           LoopbackServer::json(QVariantMap {{"code", 3201},
                                                             {"order_id", "W1"},
                                                             {"info", chatInfo("1700000000")}}));
        m_server->setReply(
            QStringLiteral("ZhiFuBao/CreateOrderid"),
            LoopbackServer::envelope(
                3101, {},
                QVariantMap {{"order_id", "A1"}, {"describe", "支付宝支付30元"}, {"rmb", "30"}}));
        // Done last, so messages logged during the setup do not count as the test's own.
        Console::lines().clear();
    }

    void cleanup()
    {
        // The payment object goes before the server it talks to.
        delete m_payment;
        delete m_server;
    }

    void orderRequest_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<qint64>("yuan");
        QTest::addColumn<QString>("rmb");
        QTest::addColumn<QString>("describe");
        // The chat way counts in fen: 30 yuan * 100 = "3000". The platform way below keeps yuan,
        // so the same amount is sent as "30".
        QTest::newRow("chat 30") << true << qint64(30) << "3000"
                                 << "微信支付30元";
        QTest::newRow("platform 30") << false << qint64(30) << "30"
                                     << "支付宝支付30元";
        // A null rmb marks a row for which no request may be built at all.
        QTest::newRow("zero") << true << qint64(0) << QString() << QString();
        QTest::newRow("negative") << false << qint64(-1) << QString() << QString();
        // A tenth of the largest qint64 still fits, but times 100 it is about ten times too large.
        // The request has to be refused and not sent with a wrapped amount.
        QTest::newRow("fen overflow")
            << true << std::numeric_limits<qint64>::max() / 10 << QString() << QString();
    }

    void orderRequest()
    {
        QFETCH(bool, chat);
        QFETCH(qint64, yuan);
        QFETCH(QString, rmb);
        QFETCH(QString, describe);
        const auto way = chat ? OrderPayment::Way::Chat : OrderPayment::Way::Platform;
        const auto request = OrderPayment::orderRequest(way, activity(yuan));
        QCOMPARE(request.has_value(), !rmb.isNull());
        if (!request) {
            QVERIFY(!m_payment->pay(way, activity(yuan)));
            // Refusing is not enough by itself: the queue is allowed to run empty first, so a
            // request sent late would still be counted.
            QVERIFY(testsupport::waitForIdleQueue());
            QCOMPARE(m_server->count(), 0);
            return;
        }
        QCOMPARE(request->size(), 9);
        QCOMPARE(request->value("rmb").toString(), rmb);
        QCOMPARE(request->value("describe").toString(), describe);
        // The way to pay is told to the server as a text, "2" for chat and "1" for the platform.
        QCOMPARE(request->value("type").toString(), chat ? "2" : "1");
        QCOMPARE(request->value("user_id").toString(), QStringLiteral("77"));
        QCOMPARE(request->value("guest_id").toString(), QString(""));
    }

    void chatRoad_data()
    {
        QTest::addColumn<QVariant>("timestamp");
        // What the local chat service answers when it is handed the request. The taken column is
        // separate because a request can fail even with a willing service, as the row with the
        // time 0 shows.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<quint32>("stamp");
        QTest::newRow("taken") << QVariant("1700000000") << true << true << 1700000000u;
        // Sent with the time 0, which the chat application does not take.
        QTest::newRow("timestamp abc") << QVariant("abc") << true << false << 0u;
        // JSON numbers are accepted as well as text, and both end up as the same unsigned value.
        QTest::newRow("timestamp as number") << QVariant(1700000001) << true << true << 1700000001u;
        QTest::newRow("refused") << QVariant("1") << false << false << 1u;
    }

    void chatRoad()
    {
        QFETCH(QVariant, timestamp);
        QFETCH(bool, answer);
        QFETCH(bool, taken);
        QFETCH(quint32, stamp);
        m_server->setReply(QStringLiteral("WeiXin/CreateOrderid"),
                           LoopbackServer::json(QVariantMap {
                               {"code", 3201}, {"order_id", "W1"}, {"info", chatInfo(timestamp)}}));
        // Has to be set before paying, since the service is asked while payAndWait is waiting.
        m_local.chat->setSendAnswer(answer);
        QCOMPARE(payAndWait(OrderPayment::Way::Chat, activity(30)),
                 Outcome(taken ? Handover::Handed : Handover::NotTaken));
        const auto sent = m_server->requestsTo(QStringLiteral("WeiXin/CreateOrderid"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params.size(), 9);
        QCOMPARE(sent.first().params.value("rmb").toString(), QStringLiteral("3000"));
        QCOMPARE(sent.first().params.value("telphone").toString(), QStringLiteral("1380000abcd"));
        QCOMPARE(m_payment->orderId(), QStringLiteral("W1"));
        // The request is recorded even when it was not taken, so its fields can be checked in
        // every row.
        const auto request = m_local.chat->payRequests().last();
        QCOMPARE(request.appId, QStringLiteral("wx4e8a1c6f2b9d3a70"));
        QCOMPARE(request.prepayId, QStringLiteral("pre1"));
        QCOMPARE(request.timeStamp, stamp);
        // This text is not part of chatInfo, so it is supplied by the client and not by the reply.
        QCOMPARE(request.package, QStringLiteral("Sign=WXPay"));
        // Success writes a console line and shows no toast. Failure shows one toast and leaves
        // that line out.
        QCOMPARE(Console::lines().contains(QStringLiteral("请求成功")), taken);
        QCOMPARE(m_toasts, taken ? QStringList() : QStringList {"3:请求微信失败"});
    }

    void platformRoad()
    {
        QCOMPARE(payAndWait(OrderPayment::Way::Platform, activity(30)), Outcome(Handover::Handed));
        const auto sent = m_server->requestsTo(QStringLiteral("ZhiFuBao/CreateOrderid"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params.value("rmb").toString(), QStringLiteral("30"));
        QCOMPARE(m_local.payment->orders().size(), 1);
        const auto order = m_local.payment->orders().first();
        QCOMPARE(order.scheme, QStringLiteral("integratedAlipay"));
        // The exact text to be signed. The server's describe fills both subject and body, and the
        // amount comes from the reply's rmb.
        const QString spec
            = QStringLiteral(
                  "partner=\"%1\"&seller_id=\"%2\"&out_trade_no=\"A1\"&subject=\"支付宝支付30元\""
                  "&body=\"支付宝支付30元\"&total_fee=\"30\"&notify_url=\"%3ZhiFuBao/notify_url\""
                  "&service=\"mobile.securitypay.pay\"&payment_type=\"1\"&_input_charset=\"utf-8\""
                  "&it_b_pay=\"30m\"&show_url=\"m.pay.test\"")
                  .arg(partner, seller, notifyBase);
        // The same key over the same text always gives the same signature, so the expected one can
        // simply be computed here. The two-argument arg() fills both markers in a single pass, so
        // the percent escapes in the signature are not taken for markers.
        QCOMPARE(order.orderString,
                 QStringLiteral("%1&sign=\"%2\"&sign_type=\"RSA\"")
                     .arg(spec, OrderSigner(m_key).signString(spec)));
        // Delivers the platform's result by hand, which is what makes the result line checked next
        // appear.
        QVERIFY(m_local.payment->finishPay(QStringLiteral("9000")));
        QVERIFY(std::any_of(Console::lines().begin(), Console::lines().end(),
                            [](const QString &line) { return line.startsWith("reslut = "); }));
        QVERIFY(
            std::any_of(Console::lines().begin(), Console::lines().end(), [](const QString &line) {
                // The order may be logged, but only with partner and seller masked.
                return line.startsWith("orderSpec = partner=\"***\"&seller_id=\"***\"");
            }));
        // Neither the merchant's values nor the key reach the console, the error log or a file.
        const QString all = Console::lines().join('\n');
        for (const QString &secret :
             {QString(partner), QString(seller), QStringLiteral("notify-host"), m_key.mid(40, 40)})
            QVERIFY2(!all.contains(secret), qPrintable(secret));
        QDirIterator it(platform::Paths::home(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be opened fails the test, since its contents would otherwise go
            // unchecked.
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY(!content.contains(partner));
            QVERIFY(!content.contains(m_key.mid(40, 40).toLatin1()));
        }
    }

    void platformRefusals_data()
    {
        // An empty name means that the row leaves the merchant variables alone and differs only in
        // the server's describe.
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("describe");
        // Carried as an int and cast back to Handover where it is compared.
        QTest::addColumn<int>("outcome");
        QTest::newRow("no partner") << QByteArray("VELMORA_PAY_PARTNER") << QByteArray()
                                    << "支付宝支付30元" << int(Handover::NoMerchant);
        QTest::newRow("no seller") << QByteArray("VELMORA_PAY_SELLER") << QByteArray()
                                   << "支付宝支付30元" << int(Handover::NoMerchant);
        // A key that is present but unreadable passes the merchant check and fails only when
        // signing, so the outcome is NotSigned and not NoMerchant.
        QTest::newRow("bad key") << QByteArray("VELMORA_PAY_KEY") << QByteArray("abc")
                                 << "支付宝支付30元" << int(Handover::NotSigned);
        // The title comes from the server and is written into the order without escaping, so a
        // quote or a line break in it stops the payment.
        QTest::newRow("quote in title")
            << QByteArray() << QByteArray() << "a\"b" << int(Handover::Refused);
        QTest::newRow("line feed in title")
            << QByteArray() << QByteArray() << "a\nb" << int(Handover::Refused);
    }

    void platformRefusals()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QString, describe);
        QFETCH(int, outcome);
        // Overrides what init() has just set. The next init() writes the working value again, so
        // nothing leaks into the following row.
        if (!variable.isEmpty())
            qputenv(variable.constData(), value);
        m_server->setReply(
            QStringLiteral("ZhiFuBao/CreateOrderid"),
            LoopbackServer::envelope(
                3101, {}, QVariantMap {{"order_id", "A1"}, {"describe", describe}, {"rmb", "30"}}));
        QCOMPARE(payAndWait(OrderPayment::Way::Platform, activity(30)), Outcome(Handover(outcome)));
        // Whatever the reason for the refusal, the payment platform must not have received an
        // order.
        QCOMPARE(m_local.payment->orders().size(), 0);
        // Only missing merchant data raises the configuration alert. A bad key shows up as a
        // console line instead.
        QCOMPARE(m_alerts, outcome == int(Handover::NoMerchant) ? 1 : 0);
        QCOMPARE(Console::lines().contains(QStringLiteral("rsa_private read error")),
                 outcome == int(Handover::NotSigned));
        QVERIFY(!Console::lines().join('\n').contains(describe == "a\"b" ? "a\"b" : "\x01"));
    }

    void badReplies_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<QVariant>("reply");
        QTest::newRow("chat other code") << true << QVariant(QVariantMap {{"code", 3202}});
        // The right code without info is just as useless here as a wrong code. On the chat way
        // that case ends differently, as the Incomplete outcome further down shows.
        QTest::newRow("platform without info") << false << QVariant(QVariantMap {{"code", 3101}});
        QTest::newRow("platform other code") << false << QVariant(QVariantMap {{"code", 1}});
    }

    void badReplies()
    {
        QFETCH(bool, chat);
        QFETCH(QVariant, reply);
        m_server->setReply(chat ? QStringLiteral("WeiXin/CreateOrderid")
                                : QStringLiteral("ZhiFuBao/CreateOrderid"),
                           LoopbackServer::json(reply));
        // Expects finished to be called without a value. If it were never called, payAndWait would
        // return NotTaken, so silence cannot pass for this outcome.
        QCOMPARE(
            payAndWait(chat ? OrderPayment::Way::Chat : OrderPayment::Way::Platform, activity(30)),
            Outcome());
        QCOMPARE(m_local.chat->payRequests().size(), 0);
        QCOMPARE(m_local.payment->orders().size(), 0);
    }

    // A success that names no payable order is refused before the chat platform is handed
    // anything: the payer sees the failure, and nothing waits to be paid.
    void unpayableChatReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::newRow("without info") << QVariant(QVariantMap {{"code", 3201}, {"order_id", "W1"}});
        // Here info is present but is a text and not a map, so there are no payment details to
        // read from it.
        QTest::newRow("info a text")
            << QVariant(QVariantMap {{"code", 3201}, {"order_id", "W1"}, {"info", "x"}});
        QTest::newRow("without order_id")
            << QVariant(QVariantMap {{"code", 3201}, {"info", chatInfo("1700000000")}});
        // An empty order number is treated like a missing one, although the payment details are
        // complete.
        QTest::newRow("order_id empty") << QVariant(
            QVariantMap {{"code", 3201}, {"order_id", ""}, {"info", chatInfo("1700000000")}});
    }

    void unpayableChatReplies()
    {
        QFETCH(QVariant, reply);
        m_server->setReply(QStringLiteral("WeiXin/CreateOrderid"), LoopbackServer::json(reply));
        QCOMPARE(payAndWait(OrderPayment::Way::Chat, activity(30)), Outcome(Handover::Incomplete));
        QCOMPARE(m_local.chat->payRequests().size(), 0);
        QVERIFY(!m_local.chat->isPending());
        // This toast differs in icon and text from the one shown when the chat application
        // declines, "3:请求微信失败".
        QCOMPARE(m_toasts, QStringList {"2:支付失败"});
        QVERIFY(!Console::lines().contains(QStringLiteral("请求微信失败")));
    }

    // The platform's answer through the pay call reaches the payer only while it exists.
    void platformResultOnlyWhileAlive()
    {
        QList<QVariantMap> results;
        m_payment->platformResult = [&results](const QVariantMap &result) {
            results << result;
        };
        QCOMPARE(payAndWait(OrderPayment::Way::Platform, activity(30)), Outcome(Handover::Handed));
        QVERIFY(m_local.payment->finishPay(QStringLiteral("6001")));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().value("resultStatus").toString(), QStringLiteral("6001"));

        QCOMPARE(payAndWait(OrderPayment::Way::Platform, activity(30)), Outcome(Handover::Handed));
        // The second order is already with the platform when the payment object goes away, so its
        // result arrives with nobody left to receive it.
        delete m_payment;
        // Without this, cleanup() would delete the same object a second time.
        m_payment = nullptr;
        // The first order has already logged a result line. Clearing it makes sure that the line
        // found below belongs to the second.
        Console::lines().clear();
        QVERIFY(m_local.payment->finishPay(QStringLiteral("9000")));
        // Still one: the late result did not reach the callback, yet it is logged all the same.
        QCOMPARE(results.size(), 1);
        QVERIFY(std::any_of(Console::lines().begin(), Console::lines().end(),
                            [](const QString &line) { return line.startsWith("reslut = "); }));
    }

    // A server may send numbers where texts are usual. 991 and 30 must appear in the order as
    // plain digits, exactly as their text forms would.
    void numbersForTexts()
    {
        m_server->setReply(
            QStringLiteral("ZhiFuBao/CreateOrderid"),
            LoopbackServer::envelope(
                3101, {},
                QVariantMap {{"order_id", 991}, {"describe", "支付宝支付30元"}, {"rmb", 30}}));
        QCOMPARE(payAndWait(OrderPayment::Way::Platform, activity(30)), Outcome(Handover::Handed));
        QVERIFY(m_local.payment->orders().first().orderString.contains(
            "out_trade_no=\"991\"&subject=\"支付宝支付30元\"&body=\"支付宝支付30元\"&total_fee="
            "\"30\""));
    }

    // A second press while the order request runs sends nothing.
    void oneOrderAtATime()
    {
        LoopbackServer::Reply held = LoopbackServer::envelope(
            3101, {}, QVariantMap {{"order_id", "A1"}, {"describe", "x"}, {"rmb", "30"}});
        // The server keeps this answer back until release(), which holds the first order open for
        // as long as the checks need.
        held.hold = true;
        m_server->setReply(QStringLiteral("ZhiFuBao/CreateOrderid"), held);
        QVERIFY(m_payment->pay(OrderPayment::Way::Platform, activity(30)));
        QVERIFY(m_payment->isBusy());
        QVERIFY(!m_payment->pay(OrderPayment::Way::Platform, activity(30)));
        // The block covers both ways to pay, so a chat order cannot slip in beside a running
        // platform order.
        QVERIFY(!m_payment->pay(OrderPayment::Way::Chat, activity(30)));
        QVERIFY(m_server->waitForCount(1));
        // Waits until the request is really being held, because releasing earlier would leave
        // nothing to let go.
        QTRY_COMPARE(m_server->heldCount(), 1);
        m_server->release();
        QTRY_COMPARE(m_outcomes.size(), 1);
        QVERIFY(!m_payment->isBusy());
        // Checked after the order has finished, so a refused press that was merely postponed would
        // show up as a second request.
        QCOMPARE(m_server->count(), 1);
    }
};

// A core application is enough: the network and the callbacks need an event loop but no screen.
QTEST_GUILESS_MAIN(TstOrderPayment)
#include "tst_orderpayment.moc"
