#include "MD5.h"

#include "Hash.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <openssl/evp.h>

namespace MD5 {

QString md5(const QString &text)
{
    return Hash::md5String(text);
}

QString fileMd5(const QString &path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                      &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return QString();
    char chunk[8192];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            return QString();
        if (got == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), chunk, size_t(got)) != 1)
            return QString();
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &length) != 1)
        return QString();
    return Hash::stringFromBytes(out, length);
}

} // namespace MD5
