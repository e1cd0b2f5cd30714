#pragma once

#include <QByteArray>
#include <QString>

// Signs payment-platform order strings with the merchant's RSA key (PKCS#8 DER as Base64,
// line breaks allowed). The key is read in memory only and its copies are wiped when the
// signer goes.
class OrderSigner
{
public:
    explicit OrderSigner(const QString &privateKey);
    ~OrderSigner();
    OrderSigner(const OrderSigner &) = delete;
    OrderSigner &operator=(const OrderSigner &) = delete;

    // The RSA-SHA1 signature of the text's UTF-8 bytes, as one line of Base64 with its
    // "+", "/" and "=" percent-escaped; null when the key is unusable or the text holds
    // U+0000 (whose bytes after it would be signed as if absent).
    QString signString(const QString &text) const;
    // The same signature, unescaped raw bytes; empty on failure.
    QByteArray signatureBytes(const QString &text) const;

    static QString algorithmName() { return QStringLiteral("RSA"); }
    // Largest key the signer takes, in bits.
    static constexpr int maxKeyBits = 4096;

private:
    QByteArray m_key; // the key text's bytes without line breaks
};
