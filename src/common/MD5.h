#pragma once

#include <QString>

// MD5 texts of a text and of a file's content, 32 lower-case hexadecimal digits.
namespace MD5 {

// The text's UTF-8 bytes up to a zero byte.
QString md5(const QString &text);
// The content of the file at `path`; no text when it cannot be read (a folder included).
QString fileMd5(const QString &path);

} // namespace MD5
