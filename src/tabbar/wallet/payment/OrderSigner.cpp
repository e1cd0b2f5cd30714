/*
 * Signs a text with an RSA key given as Base64 and returns the signature raw or escaped for an
 * order string. The constructor keeps the key text as bytes; each signing decodes and parses it
 * anew, checks it, and frees the parsed key on the way out. Decoded key bytes are overwritten as
 * soon as they are parsed, the stored text when the signer is destroyed. Failures reach the caller
 * as an empty or null result.
 */
#include "OrderSigner.h"

#include "PaymentLog.h"

#include <QUrl>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// Clearing alone would free the memory with the key still in it. data() detaches a shared array,
// so the caller must hold the only reference, or just a fresh copy gets overwritten.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// Ends a failed signing: OpenSSL's error queue is per thread and would otherwise be read as
// the cause of the next, unrelated failure.
QByteArray fail(QByteArray &der)
{
    ERR_clear_error();
    wipe(der);
    return QByteArray();
}

} // namespace

OrderSigner::OrderSigner(const QString &privateKey)
{
    m_key = privateKey.toUtf8();
    // Line breaks have to go here, because the strict decoding in signatureBytes() rejects them.
    m_key.removeIf([](char c) { return c == '\r' || c == '\n'; });
}

OrderSigner::~OrderSigner()
{
    wipe(m_key);
}

QByteArray OrderSigner::signatureBytes(const QString &text) const
{
    if (text.contains(QChar(0)))
        return QByteArray();

    QByteArray der;
    auto decoded = QByteArray::fromBase64Encoding(m_key, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded)
        der = std::move(*decoded);
    // d2i_AutoPrivateKey() moves the pointer it is given, hence a separate cursor. Its length is a
    // long, and an empty array never reaches it.
    const unsigned char *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<EVP_PKEY, PkeyFree> key(
        der.isEmpty() ? nullptr : d2i_AutoPrivateKey(nullptr, &cursor, long(der.size())));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        qCInfo(lcPayment, "rsa_private read error");
        return fail(der);
    }
    wipe(der);
    if (EVP_PKEY_get_bits(key.get()) > maxKeyBits)
        return fail(der);

    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> check(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    // A key can parse and still have parts that do not fit together; this tests them before
    // anything is signed. The size limit comes first because the test grows costly with large
    // keys.
    if (!check || EVP_PKEY_check(check.get()) != 1)
        return fail(der);

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    const QByteArray message = text.toUtf8();
    size_t length = 0;
    // The first EVP_DigestSign() has no output buffer and only reports the largest possible
    // length. The second one signs and sets the real length, to which the array is then cut.
    if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1
        || EVP_DigestSign(md.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()))
            != 1)
        return fail(der);
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size()))
        != 1)
        return fail(der);
    signature.truncate(qsizetype(length));
    return signature;
}

QString OrderSigner::signString(const QString &text) const
{
    const QByteArray signature = signatureBytes(text);
    if (signature.isEmpty())
        return QString();
    // Base64's "+", "/" and "=" are the only characters of it a URL does not take as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(signature.toBase64())));
}
