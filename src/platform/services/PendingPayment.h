#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

// A payment a local stand-in holds until the user answers it, as the platform's own
// application would show it: which platform, what it is handed, and the two answers.
struct PendingPayment
{
    QString platform; // "支付宝" or "微信支付"
    QString amount; // as handed over, with its unit; empty when the hand-over names none
    QString detail; // the order the platform was handed
    std::function<void()> confirm;
    std::function<void()> cancel;
};

// Told when a payment starts waiting (with it) and when it ends (with nullptr).
using PendingObserver = std::function<void(const PendingPayment *pending)>;

// Posts a platform's message about a payment (its notification to the merchant, its
// application's confirmation to its own server) and forgets it: the merchant's server
// answers the platform, not the payer. Does nothing for an address that is not http(s).
void postPaymentMessage(const QUrl &url, const QByteArray &body, const QByteArray &contentType);

} // namespace platform
