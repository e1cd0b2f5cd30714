/*
 * Takes one order at a time from the server's order request to the hand-over. pay() builds the
 * form and sends it; the answer goes to wechatPay(), which copies parameters the server has
 * already signed, or to bizPay2(), which builds and signs the order string here with the
 * merchant's key. All the answer paths end in finish(), which frees the object for the next order
 * and reports the outcome. A payment platform result comes later and separately, through
 * platformResult.
 */
#include "OrderPayment.h"

#include "Order.h"
#include "OrderSigner.h"
#include "PaymentConfig.h"
#include "PaymentLog.h"
#include "app/state/DefaultsKeys.h"
#include "common/QDVText.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/ChatPlatform.h"
#include "platform/services/PaymentPlatform.h"
#include "platform/services/Services.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <limits>

namespace {

// The console shows the order's texts, but not the merchant's account values.
QString maskedAccount(QString text)
{
    // Only the quoted value is replaced, so the trace still shows which pairs were there:
    // partner="123" becomes partner="***". The match ends at the next double quote, which holds
    // because orders with quotes in their values are refused before they are traced.
    static const QRegularExpression pairs(
        QStringLiteral("\\b(partner|seller_id|notify_url)=\"[^\"]*\""));
    return text.replace(pairs, QStringLiteral("\\1=\"***\""));
}

} // namespace

OrderPayment::OrderPayment(QObject *parent)
    : QObject(parent)
{ }

std::optional<QVariantMap> OrderPayment::orderRequest(Way way, const Request &request)
{
    // The bound is the largest qint64 divided by 100, so the multiplication to fen below cannot
    // overflow. It applies to both ways, though only the chat way multiplies.
    if (request.yuan <= 0 || request.yuan > std::numeric_limits<qint64>::max() / 100)
        return std::nullopt;
    const bool chat = way == Way::Chat;
    const QString title = chat ? QStringLiteral("微信支付%1元") : QStringLiteral("支付宝支付%1元");
    // The two ways count "rmb" in different units: 5 yuan is sent as "500" fen for chat and as "5"
    // for the payment platform.
    return QVariantMap {
        {QStringLiteral("user_id"),
         platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid)},
        {QStringLiteral("describe"), title.arg(request.yuan)},
        {QStringLiteral("rmb"), QString::number(chat ? request.yuan * 100 : request.yuan)},
        {QStringLiteral("guest_id"), request.guestId},
        {QStringLiteral("demand_id"), request.demandId},
        {QStringLiteral("type"), chat ? QStringLiteral("2") : QStringLiteral("1")},
        {QStringLiteral("type_style"), request.typeStyle},
        {QStringLiteral("activity_id"), request.activityId},
        {QStringLiteral("telphone"), request.telphone},
    };
}

// True means only that the request went out; how the order ended comes through finished(). After a
// false return finished() is not called for this attempt, so the caller has to react to the return
// value itself.
bool OrderPayment::pay(Way way, const Request &request)
{
    if (m_busy)
        return false;
    const std::optional<QVariantMap> parameters = orderRequest(way, request);
    if (!parameters)
        return false;
    // Set before the request is sent, so that finish() has the last word on the flag even if an
    // answer came at once.
    m_busy = true;
    QDVNetworkManager *manager = QDVNetworkManager::share();
    if (way == Way::Chat) {
        manager->V3Weixin(
            QDV::dataForm(*parameters),
            [this](const QVariant &result, bool success) {
                if (!success) {
                    finish(std::nullopt);
                    return;
                }
                const QVariantMap reply = result.toMap();
                const QVariant info = reply.value(QStringLiteral("info"));
                // Stored before the answer is checked, so an incomplete answer also replaces the
                // number of the earlier order.
                m_orderId = QDV::textValue(reply.value(QStringLiteral("order_id")));
                // An answer without its order number or its pay parameters names no payable
                // order: nothing is handed to the chat platform, and the payer is told.
                if (info.metaType().id() != QMetaType::QVariantMap || m_orderId.isEmpty()) {
                    qCInfo(lcPayment, "订单不完整，不支付");
                    if (toast)
                        toast(QStringLiteral("2"), QStringLiteral("支付失败"));
                    finish(Handover::Incomplete);
                    return;
                }
                finish(wechatPay(info.toMap()));
            },
            this);
    } else {
        manager->V3Alipay(
            QDV::dataForm(*parameters),
            [this](const QVariant &result, bool success) {
                if (!success || result.metaType().id() != QMetaType::QVariantMap) {
                    finish(std::nullopt);
                    return;
                }
                finish(bizPay2(result.toMap()));
            },
            this);
    }
    return true;
}

// The flag is cleared before the callback runs, so a screen may start its next order from inside
// finished(). Nothing here touches the object after the callback.
void OrderPayment::finish(std::optional<Handover> outcome)
{
    m_busy = false;
    if (finished)
        finished(outcome);
}

// The values under "info" are passed on as they came; a missing one becomes an empty text and is
// left for the chat platform to judge. Only the time stamp is range-checked and only the package
// text is fixed here.
OrderPayment::Handover OrderPayment::wechatPay(const QVariantMap &info)
{
    platform::ChatPayRequest request;
    request.appId = info.value(QStringLiteral("appid")).toString();
    request.partnerId = info.value(QStringLiteral("partnerid")).toString();
    request.prepayId = info.value(QStringLiteral("prepayid")).toString();
    request.nonceStr = info.value(QStringLiteral("noncestr")).toString();
    const qint64 stamp = QDV::integerValue(info.value(QStringLiteral("timestamp")));
    // A stamp that does not fit 32 unsigned bits becomes 0 instead of being cut: 4294967297 would
    // otherwise turn into 1, a plausible but wrong time.
    request.timeStamp
        = stamp < 0 || stamp > qint64(std::numeric_limits<quint32>::max()) ? 0 : quint32(stamp);
    request.package = QStringLiteral("Sign=WXPay");
    request.sign = info.value(QStringLiteral("sign")).toString();
    if (platform::Services::chat().sendPayRequest(request)) {
        qCInfo(lcPayment, "请求成功");
        return Handover::Handed;
    }
    qCInfo(lcPayment, "请求微信失败");
    if (toast)
        toast(QStringLiteral("3"), QStringLiteral("请求微信失败"));
    return Handover::NotTaken;
}

// The order of steps matters: merchant check, filling, value check, order string, signature,
// hand-over. Each early return leaves before payOrder(), so any outcome but Handed means the
// payment platform saw nothing.
OrderPayment::Handover OrderPayment::bizPay2(const QVariantMap &info)
{
    const PaymentConfig config = PaymentConfig::load();
    if (!config.hasMerchant()) {
        if (configurationAlert)
            configurationAlert();
        return Handover::NoMerchant;
    }
    Order order = Order::order();
    order.partner = config.partner;
    order.seller = config.seller;
    order.tradeNO = info.value(QStringLiteral("order_id")).toString();
    order.productName = info.value(QStringLiteral("describe")).toString();
    order.productDescription = info.value(QStringLiteral("describe")).toString();
    order.amount = info.value(QStringLiteral("rmb")).toString();
    // Without a notification base this is a null string, yet the optional counts as set, so the
    // order carries notify_url="" rather than no pair.
    order.notifyURL = config.notifyURL();
    order.service = QStringLiteral("mobile.securitypay.pay");
    order.paymentType = QStringLiteral("1");
    order.inputCharset = QStringLiteral("utf-8");
    order.itBPay = QStringLiteral("30m");
    order.showUrl = config.showUrl;
    if (order.holdsUnsafeValue()) {
        qCInfo(lcPayment, "订单的值含有引号或换行，不签名");
        return Handover::Refused;
    }
    const QString spec = order.description();
    qCInfo(lcPayment).noquote() << QStringLiteral("orderSpec = %1").arg(maskedAccount(spec));
    const QString sign = OrderSigner(config.privateKey).signString(spec);
    if (sign.isNull())
        return Handover::NotSigned;
    // The signature covers `spec` alone, so these two pairs are appended after signing and `spec`
    // must not change in between. Passing the three texts in one arg() call replaces the markers
    // in a single pass: a "%2" inside a product name stays text.
    const QString orderString = QStringLiteral("%1&sign=\"%2\"&sign_type=\"%3\"")
                                    .arg(spec, sign, OrderSigner::algorithmName());
    qCInfo(lcPayment).noquote()
        << QStringLiteral("my  Order String:%1").arg(maskedAccount(orderString));
    // The platform may answer long after this object (and its screen) went.
    QPointer<OrderPayment> guard(this);
    platform::Services::payment().payOrder(
        orderString, QStringLiteral("integratedAlipay"), [guard](const QVariantMap &result) {
            qCInfo(lcPayment).noquote()
                << QStringLiteral("reslut = %1")
                       .arg(QString::fromUtf8(
                           QJsonDocument::fromVariant(result).toJson(QJsonDocument::Compact)));
            if (guard && guard->platformResult)
                guard->platformResult(result);
        });
    return Handover::Handed;
}
