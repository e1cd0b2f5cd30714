#pragma once

#include "PaymentPlatform.h"
#include "PendingPayment.h"

#include <QList>

namespace platform {

// The payment platform without its application: orders and URLs go to the service journal;
// a test (or the user) ends the pending payment with the status it chooses, either straight
// through the pay completion or by URL, as the platform's application would.
class LocalPaymentPlatform : public PaymentPlatform
{
public:
    struct Order
    {
        QString orderString;
        QString scheme;
    };

    void payOrder(const QString &orderString, const QString &scheme, ResultHandler done) override;
    void processOrderWithPaymentResult(const QUrl &url, ResultHandler standby) override;
    void processAuthResult(const QUrl &url, ResultHandler standby) override;

    // The URL the platform's application returns with: <scheme>://safepay/?<result as JSON>.
    static QUrl resultURL(const QString &scheme, const QString &resultStatus,
                          const QString &host = "safepay");
    // Ends the pending payment. Straight: its completion gets the result. By URL: the
    // application is opened with resultURL() through Services::openURL. False when no
    // payment was pending.
    bool finishPay(const QString &resultStatus, bool byURL = false);

    // Whoever shows the pending payment to the user (the application's panel). Confirming
    // notifies the merchant and ends it as paid ("9000"), cancelling as cancelled ("6001")
    // with nothing paid, both by URL, as the platform's application returns.
    void setPendingObserver(PendingObserver observer);
    bool isPending() const { return m_waiting; }

    QList<Order> orders() const { return m_orders; }
    QList<QUrl> processedURLs() const { return m_urls; }

    // Sends the payment notification of a paid order to its `notify_url`, as the platform's
    // server does; confirming a pending payment does it before returning.
    void notifyPaid(const QString &orderString);

private:
    static QVariantMap resultOf(const QUrl &url);

    QList<Order> m_orders;
    QList<QUrl> m_urls;
    ResultHandler m_pending;
    PendingObserver m_observer;
    bool m_waiting = false;
};

} // namespace platform
