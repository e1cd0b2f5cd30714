/*
 * Fills an Order, turns it into one text, signs that text and hands both to the payment service.
 * The short alipayWithPartner() adds fixed service values, the configured key and the app scheme,
 * then calls the long one, which signs and sends through the two helpers below. False means that
 * nothing was handed over; true says nothing about the payment's outcome, which goes to a callback
 * that only logs it.
 */
#include "AlipayRequestConfig.h"

#include "Order.h"
#include "OrderSigner.h"
#include "PaymentConfig.h"
#include "PaymentLog.h"
#include "platform/services/PaymentPlatform.h"
#include "platform/services/Services.h"

#include <QJsonDocument>

// The configuration is loaded on each call, so no key is held here between payments.
bool AlipayRequestConfig::alipayWithPartner(const QString &partner, const QString &seller,
                                            const QString &tradeNO, const QString &productName,
                                            const QString &productDescription,
                                            const QString &amount, const QString &notifyURL,
                                            const QString &itBPay)
{
    // The key comes from the merchant's configuration: an empty one could sign nothing.
    return alipayWithPartner(partner, seller, tradeNO, productName, productDescription, amount,
                             notifyURL, QStringLiteral("mobile.securitypay.pay"),
                             QStringLiteral("1"), QStringLiteral("UTF-8"), itBPay,
                             PaymentConfig::load().privateKey, appScheme());
}

bool AlipayRequestConfig::alipayWithPartner(const QString &partner, const QString &seller,
                                            const QString &tradeNO, const QString &productName,
                                            const QString &productDescription,
                                            const QString &amount, const QString &notifyURL,
                                            const QString &service, const QString &paymentType,
                                            const QString &inputCharset, const QString &itBPay,
                                            const QString &privateKey, const QString &appScheme)
{
    Order order = Order::order();
    order.partner = partner;
    order.seller = seller;
    order.tradeNO = tradeNO;
    order.productName = productName;
    order.productDescription = productDescription;
    order.amount = amount;
    order.notifyURL = notifyURL;
    order.service = service;
    order.paymentType = paymentType;
    order.inputCharset = inputCharset;
    order.itBPay = itBPay;
    // Has to come before description() joins the values: a quote or line break inside one could
    // end it early and change what the signed text says.
    if (order.holdsUnsafeValue()) {
        qCInfo(lcPayment, "订单的值含有引号或换行，不签名");
        return false;
    }
    // The same string is signed and sent; any change to it after signing would make the signature
    // fail to match.
    const QString spec = order.description();
    return payWithAppScheme(appScheme, spec, genSignedStringWithPrivateKey(privateKey, spec));
}

QString AlipayRequestConfig::genSignedStringWithPrivateKey(const QString &privateKey,
                                                           const QString &orderSpec)
{
    return OrderSigner(privateKey).signString(orderSpec);
}

bool AlipayRequestConfig::payWithAppScheme(const QString &appScheme, const QString &orderSpec,
                                           const QString &signedString)
{
    // A null signature ends the attempt before the service is called.
    if (signedString.isNull())
        return false;
    // All three values go into one arg() call. Chained calls would take a "%2F" inside the order
    // text for place marker 2 and damage the signed text.
    const QString orderString = QStringLiteral("%1&sign=\"%2\"&sign_type=\"%3\"")
                                    .arg(orderSpec, signedString, OrderSigner::algorithmName());
    // The lambda captures nothing, so it can run after this call has returned.
    platform::Services::payment().payOrder(orderString, appScheme, [](const QVariantMap &result) {
        qCInfo(lcPayment).noquote()
            << QStringLiteral("reslut = %1")
                   .arg(QString::fromUtf8(
                       QJsonDocument::fromVariant(result).toJson(QJsonDocument::Compact)));
    });
    return true;
}
