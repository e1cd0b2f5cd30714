/*
 * Checks the wallet's payment builders against results worked out a second time in the test:
 * signing strings, order XML, the Alipay order string and the trade number. Before each test a
 * loopback server, a fresh home and local payment services are set up, and the order address is
 * passed through an environment variable, so it must be in place before a manager is used. The
 * chat orders answer through a callback that arrives later from the event loop, which is why those
 * tests wait before reading the result. An empty map in that callback means there is nothing to
 * pay with, and lastErrCode then tells some of the failures apart.
 */
#include "LoopbackServer.h"
#include "PaySupport.h"
#include "TestHome.h"

#include "common/Hash.h"
#include "demoserver/DemoServer.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/Services.h"
#include "tabbar/wallet/payment/AlipayRequestConfig.h"
#include "tabbar/wallet/payment/AlipayToolKit.h"
#include "tabbar/wallet/payment/OrderSigner.h"
#include "tabbar/wallet/payment/SharePay.h"
#include "tabbar/wallet/payment/WeChatPayManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using paytest::runtimeRsaKey;
using testsupport::LoopbackServer;

namespace {

// Only for this run; the merchant key of a real account never appears in a test.
const QString spKey = QStringLiteral("test-merchant-key-made-up");

// Computes the expected signature apart from the manager's own code: the text as UTF-8, its MD5 as
// hex, in capitals.
QString upperMd5(const QString &text)
{
    return QString::fromLatin1(Hash::md5Bytes(text.toUtf8()).toHex().toUpper());
}

// The chat platform's answer to a unified order, signed with the merchant key as it signs.
QByteArray unifiedReply(const QString &returnCode, const QString &resultCode, bool badSign)
{
    // The signer needs the same key as the manager that will read the reply; with another key
    // every reply would count as badly signed.
    WeChatPayManager signer(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
    // The pairs need no sorting here, because createMd5Sign orders them itself.
    const WeChatPayManager::Pairs pairs = {{"return_code", returnCode},
                                           {"result_code", resultCode},
                                           {"appid", "wxapp"},
                                           {"prepay_id", "wx2026prepay"},
                                           {"nonce_str", "n1"}};
    QString sign = signer.createMd5Sign(pairs);
    // Changes one character to another capital hex digit, so length and alphabet stay right and
    // only the comparison can reject it. An A becomes B and anything else becomes A, so the result
    // always differs from the true signature.
    if (badSign)
        sign[0] = sign[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QString xml = QStringLiteral("<xml>");
    for (const auto &pair : pairs)
        xml += QStringLiteral("<%1><![CDATA[%2]]></%1>").arg(pair.first, pair.second);
    // The signature goes in last and apart from the loop, since it is computed over the pairs and
    // cannot be one of them.
    xml += QStringLiteral("<sign><![CDATA[%1]]></sign></xml>").arg(sign);
    return xml.toUtf8();
}

} // namespace

class TstPayBuilders : public QObject
{
    Q_OBJECT

private:
    LoopbackServer *m_server = nullptr;
    // Replaced before each test and data row, so a count of recorded orders concerns the current
    // row alone.
    platform::LocalServices m_local;

    std::optional<QVariantMap> pay(WeChatPayManager &manager, const QVariantMap &order)
    {
        std::optional<QVariantMap> result;
        manager.getPrepayWithPayDic({{"notify_url", "http://notify.test/wx"}}, order,
                                    [&](const QVariantMap &parameters) { result = parameters; });
        return result;
    }

private slots:
    // Qt Test runs this before every test function and again for each data row.
    void init()
    {
        m_server = new LoopbackServer(this);
        // The server has to exist first, since the home is set up with its address.
        testsupport::useFreshHome(m_server->baseUrl());
        qputenv("VELMORA_CHAT_PAY", (m_server->baseUrl() + "pay/unifiedorder").toUtf8());
        m_local = platform::Services::installLocal();
        // The clock is shared by the whole process, so each test begins with it running by itself.
        platform::Clock::instance().setManual(false);
    }

    void cleanup()
    {
        // Runs after a failed test too, where a check has returned early and left the clock in
        // manual mode.
        platform::Clock::instance().setManual(false);
        delete m_server;
        m_server = nullptr;
    }

    // Without an address of its own, the unified order goes to whichever server the
    // application talks to, so the demo server on any port answers it.
    void payAddressFollowsServer()
    {
        // Removes the address that init has set, to reach the fallback; the next init sets it
        // again.
        qunsetenv("VELMORA_CHAT_PAY");
        QCOMPARE(WeChatPayManager("app", "mch", "key").payUrl(),
                 m_server->baseUrl() + "pay/unifiedorder");
    }

    void md5Rule()
    {
        WeChatPayManager manager(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
        // Five pairs go in and two count. The names sign and key are left out, c is dropped for
        // its empty value, and b and a are put in order, which gives a=1&b=2 with the key appended
        // at the end.
        const QString sign = manager.createMd5Sign(
            {{"b", "2"}, {"a", "1"}, {"sign", "x"}, {"key", "y"}, {"c", ""}});
        QCOMPARE(sign, upperMd5(QStringLiteral("a=1&b=2&key=") + spKey));
        QCOMPARE(sign, sign.toUpper());
        // Keep the trace in a variable: reading it also clears it, as the last check here shows,
        // so a second call could not be searched for the key.
        const QString trace = manager.getDebugInfo();
        QVERIFY(trace.contains(QStringLiteral("a=1&b=2&key=***")));
        QVERIFY(!trace.contains(spKey));
        QVERIFY(manager.getDebugInfo().isEmpty());
    }

    void numericOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Plain character order would put item10 first, because 1 sorts before 9. Here the digits
        // are compared as the numbers 9 and 10.
        QTest::newRow("item9 before item10") << "item9"
                                             << "item10";
        QTest::newRow("plain text") << "appid"
                                    << "body";
        // When one name is the beginning of the other, the shorter one comes first.
        QTest::newRow("prefix first") << "nonce"
                                      << "nonce_str";
    }

    void numericOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY(WeChatPayManager::numericLess(a, b));
        // The reverse must be false as well; a comparison that always said yes would pass the
        // first check alone.
        QVERIFY(!WeChatPayManager::numericLess(b, a));
    }

    void xmlForm()
    {
        WeChatPayManager manager(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
        // zeta stands before body on purpose: the XML keeps the order given, while the signature
        // sorts. The empty value still gets an element although it is not signed.
        const WeChatPayManager::Pairs pairs = {{"zeta", "1"}, {"body", "a<b&c"}, {"empty", ""}};
        const QString xml = manager.genPackage(pairs);
        // The signature covers the raw text a<b&c, not the escaped form in the XML. Signing after
        // escaping would give a different value.
        const QString sign = upperMd5(QStringLiteral("body=a<b&c&zeta=1&key=") + spKey);
        QCOMPARE(xml,
                 QStringLiteral("<xml>\n<zeta>1</zeta>\n<body>a&lt;b&amp;c</body>\n"
                                "<empty></empty>\n<sign>%1</sign>\n</xml>")
                     .arg(sign));
        // Parsing undoes the escaping, so a receiver can recompute the signature from the values
        // it reads.
        QCOMPARE(WeChatPayManager::parseXml(xml.toUtf8()).value("body").toString(),
                 QStringLiteral("a<b&c"));
    }

    void unifiedOrder_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<qint64>("errCode");
        QTest::newRow("success") << unifiedReply("SUCCESS", "SUCCESS", false) << true << qint64(0);
        // This reply is correctly signed, so the code 2 comes from return_code and not from the
        // signature.
        QTest::newRow("FAIL") << unifiedReply("FAIL", "FAIL", false) << false << qint64(2);
        QTest::newRow("bad signature")
            << unifiedReply("SUCCESS", "SUCCESS", true) << false << qint64(1);
        // The exchange itself succeeded and the signature holds, so the code stays 0 although
        // nothing can be paid. A caller has to look at the empty map and cannot rely on
        // lastErrCode alone.
        QTest::newRow("result not success")
            << unifiedReply("SUCCESS", "FAIL", false) << false << qint64(0);
    }

    void unifiedOrder()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, paid);
        QFETCH(qint64, errCode);
        m_server->setDefaultReply(LoopbackServer::raw(reply, "text/xml"));
        WeChatPayManager manager(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
        QCOMPARE(manager.payUrl(), m_server->baseUrl() + "pay/unifiedorder");
        std::optional<QVariantMap> result;
        manager.getPrepayWithPayDic(
            {{"notify_url", "http://notify.test/wx"}},
            {{"productName", "活动"}, {"orderCode", "T1"}, {"total_fee", "2900"}},
            [&](const QVariantMap &parameters) { result = parameters; });
        QVERIFY(!result); // never from inside the call
        // Runs the event loop until the callback has been called, since the reply cannot arrive
        // without it.
        QTRY_VERIFY(result.has_value());

        QCOMPARE(m_server->count(), 1);
        const auto request = m_server->last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("pay/unifiedorder"));
        QVERIFY(request.header("Content-Type").startsWith("text/xml"));
        const QVariantMap sent = WeChatPayManager::parseXml(request.body);
        QCOMPARE(sent.value("total_fee").toString(), QStringLiteral("2900"));
        QCOMPARE(sent.value("body").toString(), QStringLiteral("活动"));
        QCOMPARE(sent.value("out_trade_no").toString(), QStringLiteral("T1"));
        QCOMPARE(sent.value("trade_type").toString(), QStringLiteral("APP"));
        // The device is named by the same identifier that DeviceFacts keeps, not by one made for
        // the order.
        QCOMPARE(sent.value("device_info").toString(),
                 platform::DeviceFacts::instance().vendorIdentifier());
        QVERIFY(!sent.contains("openid"));
        const QString nonce = sent.value("nonce_str").toString();
        QCOMPARE(nonce.size(), 32);
        QVERIFY(QRegularExpression("^[A-Za-z0-9]{32}$").match(nonce).hasMatch());
        // The body's signature follows the rule over the other elements.
        WeChatPayManager::Pairs others;
        // The sign element is copied along with the rest; createMd5Sign skips it by name, so it
        // need not be filtered here.
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            others.append({it.key(), it.value().toString()});
        // A second manager does the checking, because signing writes to a manager's trace and the
        // trace of the one under test is examined at the end.
        WeChatPayManager check(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
        QCOMPARE(sent.value("sign").toString(), check.createMd5Sign(others));

        QCOMPARE(manager.lastErrCode(), errCode);
        // Payment parameters are handed over exactly when the order can be paid.
        QCOMPARE(!result->isEmpty(), paid);
        if (paid) {
            QCOMPARE(result->value("prepayid").toString(), QStringLiteral("wx2026prepay"));
            QCOMPARE(result->value("package").toString(), QStringLiteral("Sign=WXPay"));
            QCOMPARE(result->value("partnerid").toString(), QStringLiteral("mch"));
            // The parameters for the app carry a signature of their own, made over this map by the
            // same rule and key as the order.
            WeChatPayManager::Pairs signedPairs;
            for (auto it = result->cbegin(); it != result->cend(); ++it)
                signedPairs.append({it.key(), it.value().toString()});
            QCOMPARE(result->value("sign").toString(), check.createMd5Sign(signedPairs));
            // This nonce is derived from the timestamp, unlike the 32 letters and digits sent in
            // the order.
            QCOMPARE(result->value("noncestr").toString(),
                     upperMd5(result->value("timestamp").toString()));
        }
        // Checked for every row, so the key stays out of the trace on success and on each kind of
        // failure.
        QVERIFY(!manager.getDebugInfo().contains(spKey));
    }

    // The demo server answers the unified-order address as the chat platform does: an XML
    // reply signed with the merchant's key, with a prepay id; a request signed with another
    // key gets a failure.
    void unifiedOrderAtTheDemoServer()
    {
        // Declared before the server so that it is destroyed after it, and the server keeps its
        // directory for as long as it lives.
        QTemporaryDir dir;
        demo::DemoServer server(dir.path());
        // Port 0 lets the system choose a free port, so the base address can be read only after
        // this call.
        QVERIFY(server.listenOnLoopback(0));
        qputenv("VELMORA_CHAT_PAY", (server.baseUrl() + "pay/unifiedorder").toUtf8());
        const QString key = QString::fromLatin1(demo::DemoServer::chatMerchantKey);
        // Merchant id and key are the server's own; it checks the request's signature with that
        // key.
        WeChatPayManager manager(QStringLiteral("wxapp"),
                                 QString::fromLatin1(demo::DemoServer::chatMerchantId), key);
        QCOMPARE(manager.payUrl(), server.baseUrl() + "pay/unifiedorder");
        std::optional<QVariantMap> result;
        manager.getPrepayWithPayDic(
            {{"notify_url", server.baseUrl() + "WeiXin/notify_url"}},
            {{"productName", "活动"}, {"orderCode", "T1"}, {"total_fee", "2000"}},
            [&](const QVariantMap &parameters) { result = parameters; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(manager.lastErrCode(), qint64(0));
        QVERIFY(!result->isEmpty());
        QVERIFY(result->value("prepayid").toString().startsWith("wx"));
        QCOMPARE(result->value("partnerid").toString(),
                 QString::fromLatin1(demo::DemoServer::chatMerchantId));
        const QString trace = manager.getDebugInfo();
        QVERIFY(trace.contains(QStringLiteral("<return_code><![CDATA[SUCCESS]]></return_code>")));
        QVERIFY(trace.contains(QStringLiteral("获取预支付交易标示成功！")));

        WeChatPayManager stranger(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
        // Without this the wait below would end at once on the first order's result.
        result.reset();
        stranger.getPrepayWithPayDic(
            {{"notify_url", server.baseUrl() + "WeiXin/notify_url"}},
            {{"productName", "活动"}, {"orderCode", "T2"}, {"total_fee", "2000"}},
            [&](const QVariantMap &parameters) { result = parameters; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isEmpty());
        QCOMPARE(stranger.lastErrCode(), qint64(2));
    }

    // A failed order writes its trace to the console without the merchant's id or address.
    void failureTraceHidesMerchant()
    {
        m_server->setDefaultReply(
            LoopbackServer::raw(unifiedReply("FAIL", "FAIL", false), "text/xml"));
        QStringList lines;
        // A message handler is a plain function pointer, so its lambda can capture nothing and
        // reaches the list through this static pointer.
        static QStringList *sink = nullptr;
        sink = &lines;
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                        const QString &message) { sink->append(message); });
        // The id is long and distinctive on purpose. A short one such as mch would also be found
        // in the tag name mch_id and fail the search below.
        WeChatPayManager manager(QStringLiteral("wxapp"), QStringLiteral("merchant-4711"), spKey);
        std::optional<QVariantMap> result;
        manager.getPrepayWithPayDic({{"notify_url", "http://notify-secret.test/wx"}},
                                    {{"productName", "x"}, {"total_fee", "1"}},
                                    [&](const QVariantMap &p) { result = p; });
        QTRY_VERIFY(result.has_value());
        // Put back before the checks, so that their own messages go to the usual output and not
        // into the list.
        qInstallMessageHandler(previous);
        const QString all = lines.join(QLatin1Char('\n'));
        // Shows that the trace was really captured; on an empty console the checks for absent
        // values would pass without proving anything.
        QVERIFY(all.contains(QStringLiteral("获取预支付订单失败")));
        QVERIFY(all.contains(QStringLiteral("<mch_id>***</mch_id>")));
        QVERIFY(!all.contains(QStringLiteral("merchant-4711")));
        QVERIFY(!all.contains(QStringLiteral("notify-secret")));
        QVERIFY(!all.contains(spKey));
    }

    void badAmountSendsNothing_data()
    {
        QTest::addColumn<QVariant>("fee");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("zero") << QVariant("0");
        QTest::newRow("negative") << QVariant("-5");
        // The amount must be a whole number; 29.9 is refused, neither rounded nor cut to 29.
        QTest::newRow("fraction") << QVariant("29.9");
        QTest::newRow("letters") << QVariant("abc");
    }

    void badAmountSendsNothing()
    {
        QFETCH(QVariant, fee);
        WeChatPayManager manager(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
        std::optional<QVariantMap> result;
        QVariantMap order {{"productName", "活动"}, {"orderCode", "T1"}};
        // The row with no value leaves the entry out altogether instead of inserting an invalid
        // one.
        if (fee.isValid())
            order.insert("total_fee", fee);
        manager.getPrepayWithPayDic({}, order, [&](const QVariantMap &p) { result = p; });
        // A refused order still calls back, with an empty map, so a caller waiting for an answer
        // is not left hanging.
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isEmpty());
        QCOMPARE(m_server->count(), 0);
    }

    // A double quote in the product name stops the order before anything is sent, with the same
    // empty result as a bad amount.
    void quoteInValueSendsNothing()
    {
        WeChatPayManager manager(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
        std::optional<QVariantMap> result;
        manager.getPrepayWithPayDic(
            {}, {{"productName", "a\"b"}, {"orderCode", "T1"}, {"total_fee", "100"}},
            [&](const QVariantMap &p) { result = p; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isEmpty());
        QCOMPARE(m_server->count(), 0);
    }

    // A server that never answers ends the order after five seconds of the application's clock.
    void stallEndsAfterFiveSeconds()
    {
        LoopbackServer::Reply stall;
        stall.stall = true;
        m_server->setDefaultReply(stall);
        // Switched before the order is placed, so that its time limit is measured on the clock the
        // test moves by hand.
        platform::Clock::instance().setManual(true);
        WeChatPayManager manager(QStringLiteral("wxapp"), QStringLiteral("mch"), spKey);
        std::optional<QVariantMap> result;
        manager.getPrepayWithPayDic({}, {{"productName", "x"}, {"total_fee", "1"}},
                                    [&](const QVariantMap &p) { result = p; });
        // Makes sure the request has reached the server, so what ends the order later is the
        // missing answer.
        QVERIFY(m_server->waitForCount(1));
        // One millisecond short of the limit. The events are then processed to give a callback
        // that came too early its chance to show.
        platform::Clock::instance().advance(WeChatPayManager::timeoutMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(!result);
        // Together with the first step this is one millisecond past the limit.
        platform::Clock::instance().advance(2);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isEmpty());
        // A timeout gives the same code as a FAIL reply, so the two cannot be told apart by it.
        QCOMPARE(manager.lastErrCode(), qint64(2));
    }

    void alipayBuilder_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("handed");
        QTest::newRow("signed") << true << QStringLiteral("活动") << true;
        QTest::newRow("no key") << false << QStringLiteral("活动") << false;
        // Values stand between double quotes in the order string, so a quote inside the title
        // would end its field early. The order is refused, not escaped.
        QTest::newRow("quote in title") << true << QStringLiteral("a\"b") << false;
        QTest::newRow("line feed in title") << true << QStringLiteral("a\nb") << false;
    }

    void alipayBuilder()
    {
        QFETCH(bool, withKey);
        QFETCH(QString, title);
        QFETCH(bool, handed);
        const QString key = withKey ? runtimeRsaKey() : QString();
        // The title is passed twice, as subject and as body, so a bad one reaches both fields.
        const bool result = AlipayRequestConfig::alipayWithPartner(
            "P", "S", "T9", title, title, "29", "http://n.test/", "mobile.securitypay.pay", "1",
            "UTF-8", "30m", key, AlipayRequestConfig::appScheme());
        QCOMPARE(result, handed);
        // A refused order must not reach the payment platform at all; a false return alone would
        // not show that.
        QCOMPARE(m_local.payment->orders().size(), handed ? 1 : 0);
        if (!handed)
            return;
        const auto order = m_local.payment->orders().first();
        QCOMPARE(order.scheme, QStringLiteral("integratedAlipay"));
        const QString spec = QStringLiteral(
            "partner=\"P\"&seller_id=\"S\"&out_trade_no=\"T9\"&subject=\"活动\"&body=\"活动\""
            "&total_fee=\"29\"&notify_url=\"http://n.test/\"&service=\"mobile.securitypay.pay\""
            "&payment_type=\"1\"&_input_charset=\"UTF-8\"&it_b_pay=\"30m\"");
        // The signature is made over the text before it, and sign and sign_type are appended
        // afterwards, outside the signed part. Comparing whole strings works because signing the
        // same text with the same key gives the same signature here.
        QCOMPARE(order.orderString,
                 QStringLiteral("%1&sign=\"%2\"&sign_type=\"RSA\"")
                     .arg(spec, OrderSigner(key).signString(spec)));
    }

    void samplePayRequest()
    {
        m_local.chat->setSendAnswer(true);
        // Both maps are empty, so the fields checked below come from the sample request itself.
        // The return value follows the answer set on the local chat platform, as the second call
        // shows.
        QVERIFY(SharePay::sharePay().wxPayWithPayDic({}, {}));
        QCOMPARE(&SharePay::sharePay(), &SharePay::sharePay());
        const auto request = m_local.chat->payRequests().last();
        QCOMPARE(request.appId.size(), 18);
        QCOMPARE(request.package, QStringLiteral("Sign=WXPay"));
        QCOMPARE(request.timeStamp, 1452495785u);
        m_local.chat->setSendAnswer(false);
        QVERIFY(!SharePay::sharePay().wxPayWithPayDic({}, {}));
    }

    void tradeNumber()
    {
        // With the clock held still the number is predictable: the thirteen digits of the
        // milliseconds followed by a 0, fourteen in all.
        platform::Clock::instance().setManual(true, 1765555200123);
        QCOMPARE(AlipayToolKit::genTradeNoWithTime(), QStringLiteral("17655552001230"));
        QCOMPARE(AlipayToolKit::genTradeNoWithTime().size(), 14);
        // Two calls at the same clock time give the same number, so different numbers depend on
        // the clock having moved.
        QCOMPARE(AlipayToolKit::genTradeNoWithTime(), AlipayToolKit::genTradeNoWithTime());
    }

    void vendorIdentifierIsKept()
    {
        const QString id = platform::DeviceFacts::instance().vendorIdentifier();
        // Text that is not a UUID parses to a null one, so this checks the form as well as the
        // presence.
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(platform::DeviceFacts::instance().vendorIdentifier(), id);
    }
};

// No window is needed here, so the tests run on a core application with an event loop and without
// a display.
QTEST_GUILESS_MAIN(TstPayBuilders)
#include "tst_paybuilders.moc"
