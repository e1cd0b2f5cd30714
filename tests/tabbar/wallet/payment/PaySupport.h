#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <openssl/evp.h>
#include <openssl/x509.h>

// What the payment tests share, with or without screens.
namespace paytest {

// Everything the console and the error log said since the capture began.
struct Console
{
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    static void capture(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        lines().append(message);
    }
    static void install() { qInstallMessageHandler(capture); }
    static bool has(const QString &line) { return lines().contains(line); }
    static bool hasPrefix(const QString &prefix)
    {
        return std::any_of(lines().cbegin(), lines().cend(),
                           [&](const QString &line) { return line.startsWith(prefix); });
    }
};

// A 1024-bit RSA key in PKCS#8 DER as one Base64 line, made for this run only.
inline QString runtimeRsaKey()
{
    EVP_PKEY *key = EVP_RSA_gen(1024);
    PKCS8_PRIV_KEY_INFO *info = EVP_PKEY2PKCS8(key);
    unsigned char *out = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info, &out);
    const QByteArray der(reinterpret_cast<const char *>(out), length);
    OPENSSL_free(out);
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(key);
    return QString::fromLatin1(der.toBase64());
}

} // namespace paytest
