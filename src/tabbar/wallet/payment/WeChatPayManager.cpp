/*
 * Obtains a prepay id from the order service and turns it into the signed parameters an
 * application needs to open the payment. getPrepayWithPayDic() checks the amount and the values,
 * sendPrepay() posts the signed XML and verifies the signature of the reply, and a second
 * signature then covers the final parameters. The same createMd5Sign() serves all three
 * signatures, so a change to its sorting or skipping affects requests, replies and results
 * together. The steps append to m_debugInfo, which getDebugInfo() empties.
 */
#include "WeChatPayManager.h"

#include "Order.h"
#include "PaymentLog.h"
#include "common/Hash.h"
#include "common/QDVText.h"
#include "network/HttpFetch.h"
#include "network/ServerAddress.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

QString upperMd5(const QString &text)
{
    return QString::fromLatin1(Hash::md5Bytes(text.toUtf8()).toHex().toUpper());
}

QString xmlEscaped(const QString &value)
{
    // The apostrophe comes second on purpose: replaced first, the "&" of its entity would itself
    // be escaped and yield "&amp;apos;".
    QString out = value.toHtmlEscaped(); // &, <, >, "
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
}

// The console is no place for the merchant's id or notification address.
QString masked(QString text)
{
    // Two patterns are needed because the trace holds the same values twice: as elements in the
    // XML sent and as name=value pairs in the text that was signed. The second one stops at "&" or
    // a line break, so "mch_id=12&body=x" becomes "mch_id=***&body=x".
    static const QRegularExpression element(
        QStringLiteral("<(mch_id|notify_url)>[^<]*</(mch_id|notify_url)>"));
    static const QRegularExpression pair(QStringLiteral("\\b(mch_id|notify_url)=[^&\\n]*"));
    text.replace(element, QStringLiteral("<\\1>***</\\2>"));
    text.replace(pair, QStringLiteral("\\1=***"));
    return text;
}

bool holdsUnsafe(const WeChatPayManager::Pairs &pairs)
{
    return std::any_of(pairs.begin(), pairs.end(), [](const auto &pair) {
        return Order::isUnsafeValue(pair.first) || Order::isUnsafeValue(pair.second);
    });
}

} // namespace

WeChatPayManager::WeChatPayManager(const QString &appId, const QString &mchId, const QString &spKey,
                                   QObject *parent)
    : QObject(parent)
    , m_appId(appId)
    , m_mchId(mchId)
    , m_spKey(spKey)
{
    m_payUrl = unifiedOrderUrl();
}

// A non-empty VELMORA_CHAT_PAY replaces the whole address. Otherwise the path is joined to the
// server's base without a separator, so the base has to end in a slash.
QString WeChatPayManager::unifiedOrderUrl()
{
    const QString url = qEnvironmentVariable("VELMORA_CHAT_PAY");
    return url.isEmpty() ? ServerAddress::base() + QStringLiteral("pay/unifiedorder") : url;
}

QString WeChatPayManager::getDebugInfo()
{
    QString info = m_debugInfo;
    m_debugInfo.clear();
    return info;
}

// Orders names with digit runs compared as numbers: "a2" comes before "a10", where a plain text
// comparison would reverse them. The runs are compared as text after stripping zeros, so their
// length cannot overflow anything. Other characters compare by code unit, which puts capitals
// before small letters.
bool WeChatPayManager::numericLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare the runs by value: strip leading zeros, then length, then digits.
            QStringView ra = QStringView(a).mid(i, ei - i), rb = QStringView(b).mid(j, ej - j);
            // The last digit is kept even when it is a zero, so "000" is compared as "0" and not
            // as an empty run.
            while (ra.size() > 1 && ra.front() == QLatin1Char('0'))
                ra = ra.mid(1);
            while (rb.size() > 1 && rb.front() == QLatin1Char('0'))
                rb = rb.mid(1);
            if (ra.size() != rb.size())
                return ra.size() < rb.size();
            if (const int c = ra.compare(rb); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // Here one text is used up, so the one with less left comes first: "time" before "timestamp".
    // "a02" and "a2" both end here with nothing left and count as equal.
    return a.size() - i < b.size() - j;
}

// Pairs b=2, a=1 and an empty c give "a=1&b=2&", followed by "key=" and the merchant's key; the
// signature is the upper-case MD5 of that. Skipping "sign" lets a reply be passed in whole.
QString WeChatPayManager::createMd5Sign(const Pairs &pairs)
{
    Pairs sorted = pairs;
    // Names that count as equal keep the order they were given in, so the signed text is the same
    // on each run.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &x, const auto &y) { return numericLess(x.first, y.first); });
    QString text;
    for (const auto &pair : sorted) {
        if (pair.second.isEmpty() || pair.first == QLatin1String("sign")
            || pair.first == QLatin1String("key"))
            continue;
        text += pair.first + QLatin1Char('=') + pair.second + QLatin1Char('&');
    }
    // The trace keeps the rule readable without the merchant's key.
    m_debugInfo += QStringLiteral("MD5签名字符串：\n") + text + QStringLiteral("key=***\n\n");
    return upperMd5(text + QStringLiteral("key=") + m_spKey);
}

// The signature is taken over the raw values, while the XML carries them escaped; a reader that
// decodes the XML gets back the signed values. Escaping before signing would make the two differ
// for a value such as "A&B". Element names are written as they are, so they must be valid XML
// names.
QString WeChatPayManager::genPackage(const Pairs &pairs)
{
    const QString sign = createMd5Sign(pairs);
    QString xml = QStringLiteral("<xml>\n");
    for (const auto &pair : pairs)
        xml += QStringLiteral("<%1>%2</%1>\n").arg(pair.first, xmlEscaped(pair.second));
    xml += QStringLiteral("<sign>%1</sign>\n</xml>").arg(sign);
    return xml;
}

// Reads a flat document: the root's name is ignored and its children become entries, the last of
// several with one name winning. Malformed input ends the loop with what was read so far, so
// callers have to check the contents.
QVariantMap WeChatPayManager::parseXml(const QByteArray &xml)
{
    QVariantMap map;
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0) {
                depth = 1;
                continue;
            }
            const QString name = reader.name().toString();
            // This also consumes the child's end tag, so the only end tag the loop itself meets is
            // the root's.
            map.insert(name, reader.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (token == QXmlStreamReader::EndElement) {
            depth = 0;
        }
    }
    return map;
}

// `done` gets the prepay id, or an empty text on failure. The reply is tested in a fixed order:
// return_code, then signature, then result_code, so the business result counts only once the
// signature has matched.
void WeChatPayManager::sendPrepay(const Pairs &pairs, PrepayDone done)
{
    const QString body = genPackage(pairs);
    m_debugInfo += QStringLiteral("API链接:%1\n").arg(m_payUrl);
    m_debugInfo += QStringLiteral("发送的xml:%1\n").arg(body);
    HttpFetch::Options options;
    options.timeoutMs = timeoutMs;
    options.deadline = HttpFetch::Deadline::Total;
    options.maxBytes = 1024 * 1024;
    const HttpFetch::Headers headers = {{"Content-Type", "text/xml"}, {"charset", "UTF-8"}};
    HttpFetch::post(
        m_payUrl, body.toUtf8(), headers, options, this,
        [this, done = std::move(done)](const HttpFetch::Result &result) {
            m_debugInfo += QStringLiteral("服务器返回：\n") + QString::fromUtf8(result.body)
                + QStringLiteral("\n\n");
            const QVariantMap reply = parseXml(result.body);
            // An empty body ends here too, since its map has no return_code.
            if (reply.value(QStringLiteral("return_code")).toString() != QLatin1String("SUCCESS")) {
                m_lastErrCode = 2;
                m_debugInfo += QStringLiteral("接口返回错误！！！\n");
                done(QString());
                return;
            }
            Pairs replyPairs;
            for (auto it = reply.cbegin(); it != reply.cend(); ++it)
                replyPairs.append({it.key(), it.value().toString()});
            // Each element of the reply takes part, including names this code does not use,
            // because the sender signed them as well. The comparison is exact, so the given
            // signature has to be in upper-case hexadecimal.
            const QString computed = createMd5Sign(replyPairs);
            const QString given = reply.value(QStringLiteral("sign")).toString();
            if (computed != given) {
                m_lastErrCode = 1;
                m_debugInfo += QStringLiteral("gen_sign=%1\n   _sign=%2\n").arg(computed, given);
                m_debugInfo += QStringLiteral("服务器返回签名验证错误！！！\n");
                done(QString());
                return;
            }
            if (reply.value(QStringLiteral("result_code")).toString() != QLatin1String("SUCCESS")) {
                done(QString());
                return;
            }
            m_debugInfo += QStringLiteral("获取预支付交易标示成功！\n");
            done(reply.value(QStringLiteral("prepay_id")).toString());
        });
}

QString WeChatPayManager::nonceString()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString nonce;
    // bounded(62) yields 0 to 61, the 26 + 26 + 10 characters of the alphabet without its closing
    // zero byte.
    for (int i = 0; i < 32; ++i)
        nonce += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return nonce;
}

// The first IPv4 address of a running, non-loopback interface wins at once. An IPv6 address is
// only remembered, in case no interface has an IPv4 one; link-local ones are passed over.
QString WeChatPayManager::deviceIPAddress()
{
    QString v6;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return address.toString();
            if (v6.isEmpty() && address.protocol() == QAbstractSocket::IPv6Protocol
                && !address.isLinkLocal())
                v6 = address.toString();
        }
    }
    return v6.isEmpty() ? QStringLiteral("0.0.0.0") : v6;
}

// `done` receives the signed parameters, or an empty map on any failure, so callers test for
// emptiness. The amount is read from "total_fee" of `order` and the notification address from
// `pay`.
void WeChatPayManager::getPrepayWithPayDic(const QVariantMap &pay, const QVariantMap &order,
                                           PayDone done)
{
    // Posted so that the answer never comes from inside this call, whatever the outcome.
    auto answerLater = [this](PayDone d, QVariantMap value) {
        // The manager is the context object, so an answer still queued when it is destroyed is
        // dropped.
        QMetaObject::invokeMethod(
            this, [d = std::move(d), value = std::move(value)] { d(value); }, Qt::QueuedConnection);
    };
    const QVariant fee = order.value(QStringLiteral("total_fee"));
    const QString feeText = fee.toString().trimmed();
    bool whole = false;
    const qint64 fen = feeText.toLongLong(&whole);
    // The amount must be a positive whole number of fen: " 100 " passes after trimming, while
    // "12.50" is refused rather than cut to 12. The second reading through QDV::integerValue() has
    // to agree with the first.
    if (!whole || fen <= 0 || QDV::integerValue(fee) != fen) {
        m_debugInfo += QStringLiteral("获取prepayid失败！\n");
        answerLater(std::move(done), {});
        return;
    }
    const Pairs request = {
        {QStringLiteral("appid"), m_appId},
        {QStringLiteral("mch_id"), m_mchId},
        {QStringLiteral("device_info"), platform::DeviceFacts::instance().vendorIdentifier()},
        {QStringLiteral("nonce_str"), nonceString()},
        {QStringLiteral("trade_type"), QStringLiteral("APP")},
        {QStringLiteral("body"), order.value(QStringLiteral("productName")).toString()},
        {QStringLiteral("notify_url"), pay.value(QStringLiteral("notify_url")).toString()},
        {QStringLiteral("out_trade_no"), order.value(QStringLiteral("orderCode")).toString()},
        {QStringLiteral("spbill_create_ip"), deviceIPAddress()},
        {QStringLiteral("total_fee"), QString::number(fen)},
    };
    // Tested before sendPrepay(), which signs at once; a line break or quote in a product name
    // stops the order here.
    if (holdsUnsafe(request)) {
        qCInfo(lcPayment, "订单的值含有引号或换行，不签名");
        m_debugInfo += QStringLiteral("获取prepayid失败！\n");
        answerLater(std::move(done), {});
        return;
    }
    sendPrepay(request, [this, done = std::move(done)](const QString &prepayId) {
        if (prepayId.isEmpty()) {
            m_debugInfo += QStringLiteral("获取prepayid失败！\n");
            qCInfo(lcPayment, "获取预支付订单失败+++++++++++");
            qCInfo(lcPayment).noquote() << QStringLiteral("debug = %1").arg(masked(m_debugInfo));
            done({});
            return;
        }
        // Whole seconds, kept in one variable because the same text must appear in the signed
        // parameters and in the result.
        const QString timestamp
            = QString::number(qint64(platform::Clock::instance().timeIntervalSince1970()));
        // These names are spelled without underscores, unlike those of the request above
        // ("noncestr", not "nonce_str"). The names are part of the signed text, so changing one
        // changes the signature.
        Pairs parameters = {
            {QStringLiteral("appid"), m_appId},
            {QStringLiteral("noncestr"), upperMd5(timestamp)},
            {QStringLiteral("package"), QStringLiteral("Sign=WXPay")},
            {QStringLiteral("partnerid"), m_mchId},
            {QStringLiteral("prepayid"), prepayId},
            {QStringLiteral("timestamp"), timestamp},
        };
        qCInfo(lcPayment).noquote()
            << QStringLiteral("========%1 %2 %3============").arg(m_appId, "***", prepayId);
        const QString sign = createMd5Sign(parameters);
        m_debugInfo += QStringLiteral("第二步签名成功，sign＝%1\n").arg(sign);
        QVariantMap result;
        for (const auto &pair : parameters)
            result.insert(pair.first, pair.second);
        // Added after signing, so the map holds the six signed parameters and their signature.
        result.insert(QStringLiteral("sign"), sign);
        done(result);
    });
}
