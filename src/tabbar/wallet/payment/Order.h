#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// A payment-platform order as the platform's order string lists it. Every field may be unset,
// which is not the same as empty: an unset field gives no pair, an empty one gives `key=""`.
class Order
{
public:
    using Text = std::optional<QString>;
    using Pairs = QList<QPair<QString, QString>>;

    static Order order() { return Order(); }

    Text partner;
    Text seller;
    Text tradeNO;
    Text productName;
    Text productDescription;
    Text amount;
    Text notifyURL;
    Text service;
    Text paymentType;
    Text inputCharset;
    Text itBPay;
    Text showUrl;
    Text rsaDate;
    Text appID;

    // Further pairs in the order they were added; absent unless the caller makes them.
    std::optional<Pairs> &extraParams() { return m_extraParams; }
    const std::optional<Pairs> &extraParams() const { return m_extraParams; }

    // The order string, values as they stand.
    QString description() const;

    // A value holding a double quote, a line break or U+0000 would end its pair early or add
    // pairs of its own once the string is signed; such an order must not be signed.
    bool holdsUnsafeValue() const;
    static bool isUnsafeValue(const QString &value);

private:
    std::optional<Pairs> m_extraParams;
};
