#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Digest texts of a text, as lower-case hexadecimal. The plain digests read the text's
// UTF-8 bytes up to a zero byte; the HMACs read the whole UTF-8 form of message and key.
namespace Hash {

// The one MD5 routine; every MD5 text of the application formats its 16 bytes. Empty when
// the digest cannot be made.
QByteArray md5Bytes(const QByteArray &bytes);
// The same over what `device` reads from its position to its end; empty when a read fails.
QByteArray md5Bytes(QIODevice *device);
// The text's UTF-8 bytes up to a zero byte, the input of the plain digests.
QByteArray textBytes(const QString &text);

QString md5String(const QString &text);
QString sha1String(const QString &text);
QString sha256String(const QString &text);
QString sha512String(const QString &text);
QString hmacSHA1StringWithKey(const QString &text, const QString &key);
QString hmacSHA256StringWithKey(const QString &text, const QString &key);
QString hmacSHA512StringWithKey(const QString &text, const QString &key);
// Every byte as two lower-case hexadecimal digits.
QString stringFromBytes(const unsigned char *bytes, qsizetype length);

} // namespace Hash
