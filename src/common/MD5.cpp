/*
 * Hands MD5 hashing and hexadecimal formatting to Hash, giving a null string for a file that
 * yields no digest.
 */
#include "MD5.h"

#include "Hash.h"

#include <QFile>
#include <QFileInfo>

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
    const QByteArray digest = Hash::md5Bytes(&file);
    // An empty file still has 16 digest bytes; none means hashing failed.
    if (digest.isEmpty())
        return QString();
    return Hash::stringFromBytes(reinterpret_cast<const unsigned char *>(digest.constData()),
                                 digest.size());
}

} // namespace MD5
