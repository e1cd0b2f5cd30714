#pragma once

#include <QString>

// Digest texts of a text, as lower-case hexadecimal. The plain digests read the text's
// UTF-8 bytes up to a zero byte; the HMACs read the whole UTF-8 form of message and key.
namespace Hash {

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
