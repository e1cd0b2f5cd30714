#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Dates from seconds texts, text checks and clean-ups, whole numbers, and the short digest.
namespace QDV {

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
// The application's server, "http://host:port/": VELMORA_SERVER, ending in "/", or a loopback
// address, so nothing leaves the machine unless someone asks it to.
inline constexpr const char *defaultServerBase = "http://127.0.0.1:8848/";
QString serverBase();
// The product's web address (the server, ending in "/"), then "/", then `relative`.
QString getUrlStr(const QString &relative);
// "0"-"9" and "A"-"F" give 0-15; anything else gives 0.
int charToint(QChar c);
// The digit-wise XOR of two hexadecimal texts of the same length; no text otherwise.
QString pinxCreator(const QString &first, const QString &second);

// ---- Whole numbers ----

// The whole number a value stands for, as the server's clients read one: a number gives its
// integer part; a text gives its leading decimal integer after blanks and an optional sign
// ("185.7" is 185, " -3x" is -3); anything else (a truth value, a list, nothing) or a text
// without digits gives 0. Values
// past the 64-bit range are clamped to it.
qint64 integerValue(const QVariant &value);
// True for the integer types a value read from JSON or a settings file can hold (short, int,
// long, long long, signed or not); false for characters, floating point and the rest.
bool isIntegerType(int typeId);

// ---- Texts and flags of replies ----

// True only for the text "1": a number 1, "01" or " 1" is not it (Qt 6 compares
// QVariant(1) and QVariant("1") as equal, so a plain == would say yes).
bool isText1(const QVariant &value);

// A text as it is, a whole or decimal number as its shortest decimal text, anything else
// (null, a missing value, a list, a dictionary, a flag) the empty text, never "(null)".
QString textValue(const QVariant &value);

// MD5 of the text's UTF-8 bytes (up to a zero byte), each byte as "%x" (no leading zero).
QString md5(const QString &text);

} // namespace QDV
