#pragma once

#include <QDateTime>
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

// ---- Paths and files ----

QString getDocumentPath(const QString &relative);
QString getTempPath(const QString &relative);
// Anything (a file or a folder) exists at `path`.
bool folderIsHaved(const QString &path);
// A file with at least one byte is at `path`.
bool fileIsHaved(const QString &path);
// The application carries a non-empty picture resource `name` ("x.gif").
bool fileIsHaved2(const QString &name);
// Creates one folder (not its parents); false when anything is already there.
bool creatFolder(const QString &path);
void fileMoveTo(const QString &source, const QString &destination);
// Removes a file or a folder with everything in it, but only strictly inside the
// application's home: the home itself and anything outside it are never touched.
void delFile(const QString &path);
// The size of the item itself (a link is not followed); 0 when it cannot be read.
qint64 fileSize(const QString &path);
// The total size of what a folder holds, sub-folders included; 0 when it cannot be opened.
qint64 folderSize(const QString &path);
// Inflates a zlib or gzip file into `destination`. True when the whole stream was inflated
// and written; otherwise false and no destination file is left behind.
bool uncompressZipped(const QString &source, const QString &destination);

// ---- Dates from a seconds text (seconds since 1970, its leading number; else 0) ----

QString dateFrmat(const QString &seconds); // "yyyy-MM-dd"
QString yuedateFrmat(const QString &seconds); // "MM-dd"
QString fengzhong(const QString &seconds); // "MM-dd"
QString rFrmat(const QString &seconds); // "dd"
QString yFrmat(const QString &seconds); // "MM月"
QString hourDateFrmat(const QString &seconds); // "HH:mm"
QString riqishijian(const QString &seconds); // "MM-dd HH:mm"
QString nianyueri(const QString &seconds); // "yyyy年 MM月 dd日 HH:mm:ss"
// "HH:mm" today, "昨天" yesterday, else "MM-dd".
QString chuangkeshijian(const QString &seconds);
bool isToday(const QString &seconds);
bool isyesterday(const QString &seconds);
QDateTime nyrsfm(const QString &seconds);
// Today's date with the time of day of `seconds`, read in UTC+8.
QDateTime cinianciyueciri(const QString &seconds);

// ---- Text ----

// Escapes line feed, carriage return and tab of a comment for the server.
QString getChangeStr(const QString &text);
QString removeEmoji(const QString &text);
bool stringContainsEmoji(const QString &text);
bool isValidateEmail(const QString &text);
// A mainland mobile number, the whole text.
bool checkPhoneNumInput(const QString &text);
QString UrlEncode(const QString &text);
QString safeStr(const QString &text);
QString safe(const QString &text);
// A value read as a boolean, as the phone's texts and numbers read one: a number is true
// when it is not 0; a text is true when, after blanks, a sign and leading zeros, it starts
// with "Y", "y", "T", "t" or a digit 1-9 ("YES", "true", "1" are true; "NO", "0", "" are not).
bool boolValue(const QVariant &value);
// The product's web address joined with `relative`.
QString getUrlStr(const QString &relative);
// "0"-"9" and "A"-"F" give 0-15; anything else gives 0.
int charToint(QChar c);
// The digit-wise XOR of two hexadecimal texts of the same length; no text otherwise.
QString pinxCreator(const QString &first, const QString &second);

// MD5 of the text's UTF-8 bytes (up to a zero byte), each byte as "%x" (no leading zero).
QString md5(const QString &text);

} // namespace QDV
