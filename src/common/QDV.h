#pragma once

#include <QString>
#include <QVariant>

// The application's own text routines: the wire text of requests and replies, the error
// log, device facts, paths, files, dates and validation. Texts count UTF-16 code units.
// "No text" is the null QString; "nothing" is an invalid QVariant.
namespace QDV {

// ---- Wire text ----

// Pretty-printed JSON of `dict`; the null QString when a value cannot be written as JSON.
QString dictionaryToJson(const QVariantMap &dict);
// Request payload scrambling and its inverse (the server side and tests use the inverse).
QString jiami(const QString &text);
QString jiemi(const QString &payload);
// Standard Base64 of the UTF-8 bytes; a lone surrogate is converted lossily.
QString base64Encode(const QString &text);
// The text whose UTF-8 bytes `base64` encodes; no text for bad Base64 or bad UTF-8.
QString decodedStr(const QString &base64);
// A reply's JSON object (QVariantMap) or array (QVariantList); nothing otherwise.
QVariant QDVJSONValue(const QString &text);
// Whether a reply is taken for an HTML page.
bool isDiv(const QString &text);

// ---- Error log and device facts ----

// Appends one record about `text` to "log.txt" in Documents. Never reports a failure: a
// folder that cannot be written simply gets nothing.
void writefile(const QString &text);
QString getLogPath();
// Past this size the log moves aside to "log.1.txt" (replacing an older one) and a new log
// begins, so the log never fills the disk. About 5 MiB unless set.
void setLogRotationSize(qint64 bytes);
QString getRotatedLogPath();
// The data-network text: "无网络", "2G", "3G", "4G", "wifi" or the empty text.
QString getNetWorkStates();

} // namespace QDV
