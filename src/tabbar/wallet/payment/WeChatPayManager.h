#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>

// Creates the chat platform's prepay order straight with its unified-order interface (an
// MD5-signed XML body) and gives the signed pay parameters for the chat platform's
// application. The POST runs in the background; its answer comes on the GUI thread.
class WeChatPayManager : public QObject
{
    Q_OBJECT
public:
    using Pairs = QList<QPair<QString, QString>>;
    using PrepayDone = std::function<void(const QString &prepayId)>; // null: none
    using PayDone = std::function<void(const QVariantMap &payParameters)>; // empty: none

    // The chat platform's unified-order address: VELMORA_CHAT_PAY when set, else the one
    // under the server address, which the demo server answers.
    static QString unifiedOrderUrl();
    // `payUrl` is VELMORA_CHAT_PAY when set, else the local demo server's interface.
    WeChatPayManager(const QString &appId, const QString &mchId, const QString &spKey,
                     QObject *parent = nullptr);

    QString payUrl() const { return m_payUrl; }
    QString appId() const { return m_appId; }
    QString mchId() const { return m_mchId; }
    qint64 lastErrCode() const { return m_lastErrCode; }

    // The trace of the operations so far; reading it empties it.
    QString getDebugInfo();

    // The pairs with a value, but "sign" and "key", sorted with numbers in keys compared as
    // numbers, joined as "k=v&", then "key=" and the merchant key; its MD5 in upper case.
    QString createMd5Sign(const Pairs &pairs);
    // The XML body: every pair in its own order, values escaped, the signature last.
    QString genPackage(const Pairs &pairs);
    void sendPrepay(const Pairs &pairs, PrepayDone done);
    // `order` gives `productName`, `orderCode` and `total_fee` (fen, a positive whole
    // number); `pay` gives `notify_url`.
    void getPrepayWithPayDic(const QVariantMap &pay, const QVariantMap &order, PayDone done);

    // How long the unified-order interface has to answer.
    static constexpr int timeoutMs = 5000;
    // Element name to element text of a flat XML reply.
    static QVariantMap parseXml(const QByteArray &xml);
    // Sorts as the platform's signature rule wants: digit runs compare by their value.
    static bool numericLess(const QString &a, const QString &b);
    // 32 letters and digits from the system's random source.
    static QString nonceString();
    // The device's address the payer pays from: Wi-Fi IPv4 first, then IPv6; else 0.0.0.0.
    static QString deviceIPAddress();

private:
    QString m_payUrl;
    QString m_appId;
    QString m_mchId;
    QString m_spKey;
    QString m_debugInfo;
    qint64 m_lastErrCode = 0;
};
