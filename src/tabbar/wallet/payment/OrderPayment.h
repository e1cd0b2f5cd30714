#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// Paying an order through the chat platform or the payment platform: the order request to the
// server, then the hand-over of its answer to the chosen platform. Screens that take payments
// (the order screen, the tipping panel) own one and show what it reports; it holds no widget.
class OrderPayment : public QObject
{
    Q_OBJECT
public:
    enum class Way { Chat, Platform };

    // What the paying screen knows of the order.
    struct Request
    {
        qint64 yuan = 0;
        QString guestId;
        QString demandId;
        QString typeStyle; // "activity" or "wool"
        QString activityId;
        QString telphone;
    };

    enum class Handover {
        Handed, // the platform took the order
        NotTaken, // the chat platform's application refused it
        NoMerchant, // partner or seller missing from the configuration
        Refused, // a value that cannot be signed safely
        NotSigned, // the key could not sign
        Incomplete, // the server's answer named no payable order; nothing was handed over
    };

    explicit OrderPayment(QObject *parent = nullptr);

    // The nine texts of the order request; none when the amount is not positive or its fen
    // would overflow.
    static std::optional<QVariantMap> orderRequest(Way way, const Request &request);

    // Sends the order request and hands its answer over. False, and nothing sent, while an
    // earlier order has not reported or when the amount is unusable.
    bool pay(Way way, const Request &request);
    bool isBusy() const { return m_busy; }
    // The server's number of the last chat-platform order.
    QString orderId() const { return m_orderId; }

    Handover wechatPay(const QVariantMap &info);
    Handover bizPay2(const QVariantMap &info);

    // What the screen shows: the missing-configuration alert, a failure toast (icon, text).
    std::function<void()> configurationAlert;
    std::function<void(const QString &icon, const QString &text)> toast;
    // Each order's end: the hand-over's outcome, or none when the server refused the order.
    std::function<void(std::optional<Handover>)> finished;
    // The payment platform's answer to a handed order, when it comes through the pay call
    // (never after this object is gone).
    std::function<void(const QVariantMap &result)> platformResult;

private:
    void finish(std::optional<Handover> outcome);

    bool m_busy = false;
    QString m_orderId;
};
