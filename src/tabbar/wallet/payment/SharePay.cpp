/*
 * Sends a constant pay request to the chat platform and reports whether it was taken. The single
 * instance is created on first use and holds no data. No server is asked and nothing is signed
 * here, so the values, time stamp included, are the same on each call.
 */
#include "SharePay.h"

#include "PaymentLog.h"
#include "platform/services/ChatPlatform.h"
#include "platform/services/Services.h"

SharePay &SharePay::sharePay()
{
    static SharePay shared;
    return shared;
}

bool SharePay::wxPayWithPayDic(const QVariantMap &, const QVariantMap &)
{
    platform::ChatPayRequest request;
    request.appId = QStringLiteral("wx") + QStringLiteral("0f1e2d3c4b5a6978");
    request.partnerId = QStringLiteral("9081726354");
    request.prepayId = QStringLiteral("wx") + QStringLiteral("19990909090909aa7c5391371272289575");
    request.nonceStr = QStringLiteral("Qw7TzK3sHd9RnB2vLx5MpC8gYf4JkA6e");
    request.timeStamp = 1452495785u;
    request.package = QStringLiteral("Sign=WXPay");
    request.sign = QStringLiteral("A9C1F7E3D5B2086C4E1A9F3D7C5B0E82");
    const bool taken = platform::Services::chat().sendPayRequest(request);
    qCInfo(lcPayment, taken ? "请求成功" : "请求微信失败");
    return taken;
}
