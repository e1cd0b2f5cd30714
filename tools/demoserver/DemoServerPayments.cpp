// Payments: the two platforms' orders, their payment notifications that settle them, and the
// chat platform's own payment host (unified orders and the payer's confirmation).

#include "DemoServer.h"

#include "DemoReplies.h"

#include "app/AppKeys.h"
#include "common/QDVText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace demo {

using namespace replies;

namespace {

// The chat platform's XML: one element per key under <xml>, texts in CDATA or plain.
QVariantMap readXml(const QByteArray &body)
{
    // The depth tells the parts of the document apart: the root is 1 and its direct children are
    // 2, the only level whose names and texts are kept. `<xml><a>1</a></xml>` yields `a` = "1". A
    // child without text gets no entry.
    QVariantMap map;
    QXmlStreamReader xml(body);
    int depth = 0;
    QString key;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2)
                key = xml.name().toString();
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, so each is added to what the key
            // already has. Blanks between the children arrive at depth 1 and are left out. A child
            // that appears twice has its texts joined.
            if (depth == 2)
                map.insert(key, map.value(key).toString() + xml.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // What was read before the error is thrown away, so a broken body looks like an empty one.
    // chatNotification and unifiedOrder test for exactly that.
    if (xml.hasError())
        return {};
    return map;
}

// The chat platform's signature: the non-empty pairs but `sign` in key order, then the
// merchant key, MD5 in upper-case hex.
QString chatSign(const QVariantMap &pairs)
{
    QString text;
    // The map iterates in ascending key order, which the signature requires; a hash would break
    // it. With a=1, b=2 and an empty c the text is `a=1&b=2&key=` followed by the merchant key.
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const QString value = it.value().toString();
        // A pair named `key` is left out as well, so that the only `key=` in the signed text is
        // the merchant's, added last.
        if (value.isEmpty() || it.key() == QLatin1String("sign")
            || it.key() == QLatin1String("key"))
            continue;
        text += it.key() + QLatin1Char('=') + value + QLatin1Char('&');
    }
    text += QStringLiteral("key=") + QLatin1String(DemoServer::chatMerchantKey);
    // The text is hashed as UTF-8. Signatures are compared as plain strings, so the upper case
    // counts.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Takes the pairs by value, so the signature is added to a copy and the caller's map stays
// unsigned. Empty values are written out although chatSign passes over them; the receiver skips
// them likewise, and the signature still matches.
QByteArray writeXml(QVariantMap pairs)
{
    pairs.insert(QStringLiteral("sign"), chatSign(pairs));
    QByteArray xml = "<xml>";
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const QByteArray key = it.key().toUtf8();
        xml += "<" + key + "><![CDATA[" + it.value().toString().toUtf8() + "]]></" + key + ">";
    }
    return xml + "</xml>";
}

HttpResponse xmlReply(const QVariantMap &pairs)
{
    return HttpResponse::text(writeXml(pairs), "text/xml; charset=utf-8");
}

// Carries no signature, unlike xmlReply, and needs nothing from the request, so it can answer a
// body that could not be read at all.
HttpResponse xmlFailure(const QString &message)
{
    return HttpResponse::text(
        "<xml><return_code><![CDATA[FAIL]]></return_code><return_msg><![CDATA[" + message.toUtf8()
            + "]]></return_msg></xml>",
        "text/xml; charset=utf-8");
}

// Each byte gives two characters: 16 bytes make 32 and 14 make 28. The array starts uninitialised,
// which is fine because the loop fills every byte before it is read.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

} // namespace

HttpResponse DemoServer::createOrder(const WireRequest &r, bool chat)
{
    const int failCode = chat ? 3202 : 3102;
    // An amount is a positive whole number of the way's unit, nothing else.
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,11}$"));
    // Twelve digits at most, so the conversion below cannot overflow. "0", "05", "1.5" and "-3"
    // are refused.
    const QString rmb = r.arg(QStringLiteral("rmb"));
    if (!whole.match(rmb).hasMatch())
        return fail(failCode, QStringLiteral("金额错误"));
    DemoStore::PayOrder order;
    order.user = signedIn(r);
    if (!order.user)
        return fail(failCode, QStringLiteral("请先登录"));
    order.way = chat ? QStringLiteral("chat") : QStringLiteral("platform");
    order.describe = r.arg(QStringLiteral("describe"));
    order.rmb = rmb.toLongLong();
    order.typeStyle = r.arg(QStringLiteral("type_style"));
    order.activityId = r.arg(QStringLiteral("activity_id"));
    order.telphone = r.arg(QStringLiteral("telphone"));
    // The amount sent must still pass the pattern above, even though the activity's price then
    // replaces it.
    if (order.typeStyle == QLatin1String("activity")) {
        // An activity costs its own price, whatever amount the client names.
        const std::optional<QVariantMap> record
            = order.activityId.isEmpty() ? std::nullopt : activityRecord(order.activityId, base(r));
        if (!record)
            return fail(failCode, QStringLiteral("活动不存在"));
        // The price is in yuan, while chat orders count in hundredths: a cost of 68 is stored as
        // 6800 for the chat platform and as 68 for the other. settle later compares the
        // notification with this stored figure.
        const qint64 yuan = QDV::integerValue(record->value(QStringLiteral("cost")));
        order.rmb = chat ? yuan * 100 : yuan;
    }
    // Stored before anything is answered, because the order number the client and the platform
    // will use is made from the id.
    const qint64 id = m_store->addOrder(order);
    if (id == 0)
        return fail(failCode, QStringLiteral("下单失败"));
    const QString orderId = orderNumber(id);
    if (!chat) {
        return ok(3101, QString(),
                  QVariantMap {{"order_id", orderId},
                               {"describe", order.describe},
                               {"rmb", QString::number(order.rmb)}});
    }
    // The chat platform's prepay order, made as its unified-order interface makes one, with
    // this server's notification address; then its pay parameters for the application.
    const QString prepayId = QStringLiteral("demo-prepay-") + orderId;
    // The entry chatPayConfirm looks for when the payer confirms: the address to notify, the order
    // number and the fee. The fee is kept as text, the form in which settle compares it. The
    // prefix keeps these ids apart from addPrepay's, which begin with `wx`.
    m_prepays.insert(
        prepayId,
        {base(r) + QStringLiteral("WeiXin/notify_url"), orderId, QString::number(order.rmb)});
    const QString stamp = QString::number(QDateTime::currentSecsSinceEpoch());
    // The nonce is the order id's digits in hex, so id 12 gives "3132"; it differs from order to
    // order without being random.
    const QVariantMap info {{"appid", QString(AppKeys::wxAppId)},
                            {"partnerid", QString(chatMerchantId)},
                            {"prepayid", prepayId},
                            {"noncestr", QString::fromLatin1(QByteArray::number(id).toHex())},
                            {"timestamp", stamp},
                            {"sign", QStringLiteral("demo-sign")}};
    // Built directly because `order_id` stands beside `info`, not inside it.
    return HttpResponse::json(QVariantMap {
        {"code", 3201}, {"message", QString()}, {"order_id", orderId}, {"info", info}});
}

QString DemoServer::orderNumber(qint64 id)
{
    // Padded to eight digits: 42 becomes VM00000042. Longer ids are not cut. orderOf must go on
    // accepting whatever is produced here.
    return QStringLiteral("VM%1").arg(id, 8, 10, QLatin1Char('0'));
}

std::optional<qint64> DemoServer::orderOf(const QString &number)
{
    // The inverse of orderNumber: VM00000042 gives 42, while VM42 is too short and gives nothing.
    // Eighteen digits is the upper bound because any such number still fits the 64-bit id.
    static const QRegularExpression form(QStringLiteral("^VM([0-9]{8,18})$"));
    const QRegularExpressionMatch match = form.match(number);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

QString DemoServer::addPrepay(const Prepay &prepay)
{
    // The entry lives in memory until chatPayConfirm takes it out.
    const QString id = QStringLiteral("wx") + randomHex(16);
    m_prepays.insert(id, prepay);
    return id;
}

// Both platforms' notifications end here. The way is compared as well as the fee because the two
// count in different units, so equal figures need not mean equal amounts.
bool DemoServer::settle(const QString &number, const QString &way, const QString &totalFee)
{
    // Only an unpaid order of this way, for exactly its amount, is settled.
    const std::optional<qint64> id = orderOf(number);
    const std::optional<DemoStore::PayOrder> order
        = id ? m_store->order(*id) : std::optional<DemoStore::PayOrder>();
    // The fee is compared as text, with no conversion: for an order of 6800 only "6800" fits, not
    // "6800.00" or "06800".
    if (!order || order->way != way || totalFee != QString::number(order->rmb))
        return false;
    return m_store->settleOrder(*id);
}

HttpResponse DemoServer::platformNotification(const WireRequest &r)
{
    const QString status = r.field(QStringLiteral("trade_status"));
    // Either status means the money has arrived. With any other the `||` below stops before
    // settle, and the order is left untouched.
    const bool paid
        = status == QLatin1String("TRADE_SUCCESS") || status == QLatin1String("TRADE_FINISHED");
    if (!paid
        || !settle(r.field(QStringLiteral("out_trade_no")), QStringLiteral("platform"),
                   r.field(QStringLiteral("total_fee"))))
        return HttpResponse::text("fail", "text/plain");
    return HttpResponse::text("success", "text/plain");
}

HttpResponse DemoServer::chatNotification(const WireRequest &r)
{
    const QVariantMap note = readXml(r.body);
    // The signature is computed again over the pairs received and tested before any of them is
    // used. An empty map, from a broken body, is refused in the same way.
    if (note.isEmpty() || note.value(QStringLiteral("sign")).toString() != chatSign(note))
        return xmlFailure(QStringLiteral("签名错误"));
    // settle stands last on purpose: it changes the order, so it may run only once both codes say
    // SUCCESS.
    if (note.value(QStringLiteral("return_code")).toString() != QLatin1String("SUCCESS")
        || note.value(QStringLiteral("result_code")).toString() != QLatin1String("SUCCESS")
        || !settle(note.value(QStringLiteral("out_trade_no")).toString(), QStringLiteral("chat"),
                   note.value(QStringLiteral("total_fee")).toString()))
        return xmlFailure(QStringLiteral("订单不符"));
    return HttpResponse::text("<xml><return_code><![CDATA[SUCCESS]]></return_code>"
                              "<return_msg><![CDATA[OK]]></return_msg></xml>",
                              "text/xml; charset=utf-8");
}

// Refusals come at two levels. A body that cannot be read or whose signature differs gets the bare
// failure; a well-signed order with wrong parameters gets a signed reply whose `return_code` is
// SUCCESS and whose `result_code` is FAIL.
HttpResponse DemoServer::unifiedOrder(const WireRequest &r)
{
    const QVariantMap order = readXml(r.body);
    if (order.isEmpty())
        return xmlFailure(QStringLiteral("XML格式错误"));
    if (order.value(QStringLiteral("sign")).toString() != chatSign(order))
        return xmlFailure(QStringLiteral("签名错误"));
    // The part common to both outcomes; the result fields are added below. The ids are echoed from
    // the order, and the nonce is new.
    QVariantMap reply {{"return_code", "SUCCESS"},
                       {"return_msg", "OK"},
                       {"appid", order.value(QStringLiteral("appid"))},
                       {"mch_id", order.value(QStringLiteral("mch_id"))},
                       {"nonce_str", randomHex(16)}};
    // The same pattern as in createOrder, so an amount accepted there is accepted here too.
    static const QRegularExpression fee(QStringLiteral("^[1-9][0-9]{0,11}$"));
    const QString notify = order.value(QStringLiteral("notify_url")).toString();
    const QString tradeNo = order.value(QStringLiteral("out_trade_no")).toString();
    const QString total = order.value(QStringLiteral("total_fee")).toString();
    // Strict mode makes a malformed address invalid instead of repairing it. A relative one has no
    // scheme and fails the test for http or https.
    const QUrl notifyUrl(notify, QUrl::StrictMode);
    const bool valid = !tradeNo.isEmpty() && fee.match(total).hasMatch()
        && order.value(QStringLiteral("trade_type")).toString() == QLatin1String("APP")
        && !order.value(QStringLiteral("body")).toString().isEmpty() && notifyUrl.isValid()
        && (notifyUrl.scheme() == QLatin1String("http")
            || notifyUrl.scheme() == QLatin1String("https"));
    if (!valid) {
        reply.insert(QStringLiteral("result_code"), QStringLiteral("FAIL"));
        reply.insert(QStringLiteral("err_code"), QStringLiteral("PARAM_ERROR"));
        reply.insert(QStringLiteral("err_code_des"), QStringLiteral("参数错误"));
        return xmlReply(reply);
    }
    reply.insert(QStringLiteral("result_code"), QStringLiteral("SUCCESS"));
    reply.insert(QStringLiteral("trade_type"), QStringLiteral("APP"));
    // The order's own address is kept, so the later notification goes to whoever placed the order.
    // The values are given by position: address, order number, fee.
    reply.insert(QStringLiteral("prepay_id"), addPrepay({notify, tradeNo, total}));
    return xmlReply(reply);
}

HttpResponse DemoServer::chatPayConfirm(const WireRequest &r)
{
    // The payer confirmed in the chat application: the prepay order is paid once, and its
    // notification goes to the address the order carries.
    const QVariantMap confirm = readXml(r.body);
    const auto it = m_prepays.constFind(confirm.value(QStringLiteral("prepay_id")).toString());
    if (it == m_prepays.constEnd())
        return xmlFailure(QStringLiteral("订单不存在"));
    // Copied first, because erasing the entry ends the iterator's use. The erasure precedes the
    // notification, so a second confirmation finds no order and is refused.
    const Prepay prepay = it.value();
    m_prepays.erase(it);
    // Holds what chatNotification asks for: both codes, and the order number and fee exactly as
    // kept in the prepay entry, since settle compares them as text. The signature is added by
    // writeXml.
    const QVariantMap note {{"return_code", "SUCCESS"},
                            {"result_code", "SUCCESS"},
                            {"appid", confirm.value(QStringLiteral("appid"))},
                            {"mch_id", QString(chatMerchantId)},
                            {"nonce_str", randomHex(16)},
                            {"trade_type", "APP"},
                            {"out_trade_no", prepay.outTradeNo},
                            {"total_fee", prepay.totalFee},
                            {"transaction_id", randomHex(14)},
                            {"time_end", QDateTime::currentDateTime().toString("yyyyMMddHHmmss")}};
    // Created on first use and kept for later notifications; the server owns it as its parent.
    if (!m_notifier)
        m_notifier = new QNetworkAccessManager(this);
    QNetworkRequest request {QUrl(prepay.notifyUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml"));
    // Posting returns at once, so the payer is answered without waiting for the notification's
    // outcome, and a failed one is not sent again here. The reply object deletes itself once
    // finished; without that, each payment would leave one behind.
    QNetworkReply *reply = m_notifier->post(request, writeXml(note));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return HttpResponse::text("<xml><return_code><![CDATA[SUCCESS]]></return_code></xml>",
                              "text/xml; charset=utf-8");
}

} // namespace demo
