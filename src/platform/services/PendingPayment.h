#pragma once

#include <QString>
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

} // namespace platform
