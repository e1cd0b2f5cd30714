#pragma once

#include <QVariantMap>

// Hands one fixed sample pay request to the chat platform's application, to try the hand-over
// without an order.
class SharePay
{
public:
    static SharePay &sharePay();
    // Both dictionaries are ignored; the answer is whether the application took the request.
    bool wxPayWithPayDic(const QVariantMap &payDic, const QVariantMap &orderDic);

private:
    SharePay() = default;
};
