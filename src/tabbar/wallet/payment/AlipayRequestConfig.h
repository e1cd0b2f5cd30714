#pragma once

#include <QString>

// Fills, signs and hands over a payment-platform order in one call.
class AlipayRequestConfig
{
public:
    // With the platform's usual service, type and character set, the application's scheme
    // and the merchant key of the payment configuration. False when nothing was handed over.
    static bool alipayWithPartner(const QString &partner, const QString &seller,
                                  const QString &tradeNO, const QString &productName,
                                  const QString &productDescription, const QString &amount,
                                  const QString &notifyURL, const QString &itBPay);
    static bool alipayWithPartner(const QString &partner, const QString &seller,
                                  const QString &tradeNO, const QString &productName,
                                  const QString &productDescription, const QString &amount,
                                  const QString &notifyURL, const QString &service,
                                  const QString &paymentType, const QString &inputCharset,
                                  const QString &itBPay, const QString &privateKey,
                                  const QString &appScheme);
    // The escaped signature of the order string, or null.
    static QString genSignedStringWithPrivateKey(const QString &privateKey,
                                                 const QString &orderSpec);
    // Hands `orderSpec` with its signature to the payment platform; nothing when the signature
    // is null.
    static bool payWithAppScheme(const QString &appScheme, const QString &orderSpec,
                                 const QString &signedString);

    // The URL scheme the payment platform returns to.
    static QString appScheme() { return QStringLiteral("integratedAlipay"); }
};
