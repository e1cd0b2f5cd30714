/*
 * Computes digests and keyed digests with OpenSSL and returns them as raw bytes or lowercase
 * hexadecimal text. The text functions turn their input into UTF-8, hash it through digest(),
 * hmac() or md5Bytes(), and format the result with stringFromBytes(). A failure inside OpenSSL
 * comes back as an empty result, which cannot be mistaken for a digest, since even empty input has
 * one of full length.
 */
#include "Hash.h"

#include <QByteArray>
#include <QIODevice>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace Hash {

namespace {

QString digest(const QString &text, const EVP_MD *md)
{
    const QByteArray bytes = textBytes(text);
    // EVP_MAX_MD_SIZE fits the largest digest OpenSSL offers; length then tells how many bytes the
    // chosen one filled.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &length, md, nullptr) != 1)
        return QString();
    return stringFromBytes(out, length);
}

QString hmac(const QString &text, const QString &key, const EVP_MD *md)
{
    // Message and key are hashed in full, zero bytes included, unlike the text in digest(), which
    // textBytes() cuts at the first one.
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

// The bytes a C string function would see: "ab", a zero byte and "cd" hash the same as "ab".
QByteArray textBytes(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QByteArray md5Bytes(const QByteArray &bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &length, EVP_md5(), nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(out), length);
}

// Hashes from the device's current position to its end and does not rewind, so a caller that has
// already read from it gets the digest of the rest.
QByteArray md5Bytes(QIODevice *device)
{
    if (!device || !device->isReadable())
        return {};
    // The smart pointer frees the context on each of the early returns below.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                      &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return {};
    // In pieces, so a large file never has to fit in memory.
    char chunk[8192];
    for (;;) {
        const qint64 got = device->read(chunk, sizeof chunk);
        // A read error discards what was hashed so far, so a digest of half a file is never
        // returned.
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), chunk, size_t(got)) != 1)
            return {};
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(out), length);
}

QString stringFromBytes(const unsigned char *bytes, qsizetype length)
{
    static const char digits[] = "0123456789abcdef";
    // Each byte becomes two digits, high half first: 0xA5 gives "a5". The buffer starts
    // uninitialized, and the loop fills all of its length * 2 characters.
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
    const QByteArray bytes = md5Bytes(textBytes(text));
    // An MD5 digest has 16 bytes, so an empty array can only mean failure.
    if (bytes.isEmpty())
        return QString();
    return stringFromBytes(reinterpret_cast<const unsigned char *>(bytes.constData()),
                           bytes.size());
}

QString sha1String(const QString &text)
{
    return digest(text, EVP_sha1());
}

QString sha256String(const QString &text)
{
    return digest(text, EVP_sha256());
}

// The longest result here: 64 bytes, written as 128 digits.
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
