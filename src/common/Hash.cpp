#include "Hash.h"

#include <QByteArray>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace Hash {

namespace {

QByteArray untilZero(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QString digest(const QString &text, const EVP_MD *md)
{
    const QByteArray bytes = untilZero(text);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &length, md, nullptr) != 1)
        return QString();
    return stringFromBytes(out, length);
}

QString hmac(const QString &text, const QString &key, const EVP_MD *md)
{
    const QByteArray message = text.toUtf8();
    const QByteArray secret = key.toUtf8();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty key is a valid key of zero bytes; OpenSSL wants a non-null pointer for it.
    static const unsigned char none = 0;
    const void *keyData = secret.isEmpty() ? static_cast<const void *>(&none) : secret.constData();
    const auto *data = reinterpret_cast<const unsigned char *>(message.constData());
    if (!HMAC(md, keyData, int(secret.size()), message.isEmpty() ? &none : data,
              size_t(message.size()), out, &length))
        return QString();
    return stringFromBytes(out, length);
}

} // namespace

QString stringFromBytes(const unsigned char *bytes, qsizetype length)
{
    static const char digits[] = "0123456789abcdef";
    QString out(length * 2, Qt::Uninitialized);
    QChar *p = out.data();
    for (qsizetype i = 0; i < length; ++i) {
        *p++ = QLatin1Char(digits[bytes[i] >> 4]);
        *p++ = QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return out;
}

QString md5String(const QString &text)
{
    return digest(text, EVP_md5());
}

QString sha1String(const QString &text)
{
    return digest(text, EVP_sha1());
}

QString sha256String(const QString &text)
{
    return digest(text, EVP_sha256());
}

QString sha512String(const QString &text)
{
    return digest(text, EVP_sha512());
}

QString hmacSHA1StringWithKey(const QString &text, const QString &key)
{
    return hmac(text, key, EVP_sha1());
}

QString hmacSHA256StringWithKey(const QString &text, const QString &key)
{
    return hmac(text, key, EVP_sha256());
}

QString hmacSHA512StringWithKey(const QString &text, const QString &key)
{
    return hmac(text, key, EVP_sha512());
}

} // namespace Hash
