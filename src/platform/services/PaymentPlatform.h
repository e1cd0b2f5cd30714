#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

namespace platform {

// The payment platform's interface: paying a signed order string and reading the results
// that its application hands back by URL. A result is a map with "resultStatus" ("9000"
// paid, "6001" cancelled, ...), "memo" and "result". GUI thread only.
class PaymentPlatform
{
public:
    using ResultHandler = std::function<void(const QVariantMap &result)>;

    virtual ~PaymentPlatform();

    // `scheme`: the application's URL scheme the payment returns to.
    virtual void payOrder(const QString &orderString, const QString &scheme, ResultHandler done)
        = 0;
    // A payment result URL (host "safepay"); `standby` gets its result. Others are ignored.
    virtual void processOrderWithPaymentResult(const QUrl &url, ResultHandler standby) = 0;
    // An authorisation result URL (host "platformapi"); `standby` gets its result.
    virtual void processAuthResult(const QUrl &url, ResultHandler standby) = 0;
};

} // namespace platform
