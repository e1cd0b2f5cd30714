/*
 * Turns loosely typed values into dates, display text, numbers and yes/no answers, and checks or
 * cleans text that users type. The date routines share one path: leadingSeconds reads a number
 * from the text, dateOf makes it a moment, and formatSeconds writes it with a pattern. The emoji
 * routines both walk the text by the lengths from composedLengths. The QVariant readers choose by
 * the stored type and fall back to false, 0 or empty text instead of reporting an error. No call
 * depends on an earlier one.
 */
#include "QDVText.h"

#include "Hash.h"
#include "platform/core/Clock.h"

#include <QByteArray>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace QDV {

namespace {

// Gives an empty text that is not null, for results where isNull must stay false.
QString emptyText()
{
    return QString(QLatin1String(""));
}

// The leading decimal number of a text, as a count of seconds; 0 when there is none.
double leadingSeconds(const QString &text)
{
    // Characters outside Latin-1 turn into "?" here, which simply ends the number.
    const QByteArray bytes = text.trimmed().toLatin1();
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    const auto digitAt = [&](qsizetype at) {
        return at < n && bytes[at] >= '0' && bytes[at] <= '9';
    };
    if (i < n && (bytes[i] == '+' || bytes[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (digitAt(i)) {
        ++i;
        ++digits;
    }
    if (i < n && bytes[i] == '.') {
        ++i;
        while (digitAt(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it: "1.5e3x" gives 1500, while "12e" stops before
    // the "e" and gives 12.
    if (i < n && (bytes[i] == 'e' || bytes[i] == 'E')) {
        qsizetype e = i + 1;
        if (e < n && (bytes[e] == '+' || bytes[e] == '-'))
            ++e;
        if (digitAt(e)) {
            while (digitAt(e))
                ++e;
            i = e;
        }
    }
    const double value = bytes.left(i).toDouble();
    // Beyond a few hundred thousand years no calendar date can be written.
    return std::isfinite(value) && std::fabs(value) < 1e13 ? value : 0;
}

QDateTime dateOf(const QString &seconds)
{
    // Fractions survive to the millisecond, so "1.5" is 1500 ms after the epoch. Text without a
    // number gives the epoch itself, not an invalid date.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(leadingSeconds(seconds) * 1000)));
}

QString formatSeconds(const QString &seconds, const QString &pattern)
{
    return QLocale().toString(dateOf(seconds), pattern);
}

QDateTime now()
{
    // Today and yesterday are judged by the platform clock, not by asking Qt for the system time
    // directly.
    return platform::Clock::instance().currentDateTime().toLocalTime();
}

bool inEmojiPlane(char32_t codePoint)
{
    return codePoint >= 0x1D000 && codePoint <= 0x1F77F;
}

// Lengths of the composed characters of a text: one character and the combining marks
// after it.
QList<qsizetype> composedLengths(const QString &text)
{
    // The lengths are in UTF-16 units, are at least 1 and add up to text.size(), so callers can
    // step through the text by adding them. "e" with a combining accent, then "a", gives 2 and 1.
    // An unpaired surrogate counts as one unit, and a mark at the very start begins a character of
    // its own.
    QList<qsizetype> lengths;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto unitsAt = [&](qsizetype at) {
        return at + 1 < n && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
    };
    const auto codePointAt = [&](qsizetype at) {
        return unitsAt(at) == 2 ? QChar::surrogateToUcs4(text[at], text[at + 1])
                                : char32_t(text[at].unicode());
    };
    while (i < n) {
        qsizetype end = i + unitsAt(i);
        while (end < n && QChar::isMark(codePointAt(end)))
            end += unitsAt(end);
        lengths.append(end - i);
        i = end;
    }
    return lengths;
}

// The whole text must match: "$" alone would let a trailing line feed through.
bool matchesWhole(const QRegularExpression &re, const QString &text)
{
    // hasMatch also accepts a match in the middle of a text, so patterns passed here must already
    // be wrapped by anchoredPattern.
    return re.match(text).hasMatch();
}

} // namespace

QString dateFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("yyyy-MM-dd"));
}

QString yuedateFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("MM-dd"));
}

QString fengzhong(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("MM-dd"));
}

QString rFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("dd"));
}

QString yFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QString::fromUtf8("MM月"));
}

QString hourDateFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("HH:mm"));
}

QString riqishijian(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("MM-dd HH:mm"));
}

QString nianyueri(const QString &seconds)
{
    return formatSeconds(seconds, QString::fromUtf8("yyyy年 MM月 dd日 HH:mm:ss"));
}

QString chuangkeshijian(const QString &seconds)
{
    // The order runs from most to least recent: a time for today, a word for yesterday, and month
    // and day for the rest, dates in the future included.
    if (isToday(seconds))
        return hourDateFrmat(seconds);
    if (isyesterday(seconds))
        return QString::fromUtf8("昨天");
    return yuedateFrmat(seconds);
}

bool isToday(const QString &seconds)
{
    // Calendar dates are compared, not ages: at 00:10, a moment from 23:50 the evening before is
    // not today.
    return dateOf(seconds).toLocalTime().date() == now().date();
}

bool isyesterday(const QString &seconds)
{
    return dateOf(seconds).toLocalTime().date() == now().addSecs(-86400).date();
}

QDateTime nyrsfm(const QString &seconds)
{
    return dateOf(seconds);
}

QDateTime cinianciyueciri(const QString &seconds)
{
    // Hour 0 is read as midnight of today.
    const QTime time = dateOf(seconds).toLocalTime().time();
    // Only the hour, minute and second come from the input; its date and milliseconds are dropped.
    // The result carries a fixed offset of 28800 seconds, UTC+8, whatever the local zone is.
    return QDateTime(now().date(), QTime(time.hour(), time.minute(), time.second()),
                     QTimeZone(8 * 3600));
}

QString getChangeStr(const QString &text)
{
    QString out = text;
    // The markers contain none of the three control characters, so the order of the replacements
    // does not matter. "\r\n" becomes "*n0X85*n0X86".
    out.replace(QLatin1Char('\n'), QLatin1String("*n0X86"));
    out.replace(QLatin1Char('\r'), QLatin1String("*n0X85"));
    out.replace(QLatin1Char('\t'), QLatin1String("*n0X84"));
    return out;
}

QString removeEmoji(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const qsizetype length : composedLengths(text)) {
        const bool pair
            = length >= 2 && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
        // The whole composed character goes, so marks attached to a removed emoji do not stay
        // behind on their own. Only surrogate pairs are tested: a single-unit symbol such as
        // U+2600 is kept, though stringContainsEmoji reports it.
        if (!(pair && inEmojiPlane(QChar::surrogateToUcs4(text[at], text[at + 1]))))
            out.append(QStringView(text).mid(at, length));
        at += length;
    }
    return out.isNull() ? emptyText() : out;
}

bool stringContainsEmoji(const QString &text)
{
    qsizetype at = 0;
    for (const qsizetype length : composedLengths(text)) {
        const char16_t first = text[at].unicode();
        bool emoji = false;
        if (first >= 0xD800 && first <= 0xDBFF) {
            // The length is checked before the next unit is read, since an unpaired high surrogate
            // may be the last unit of the text.
            emoji = length >= 2 && text[at + 1].isLowSurrogate()
                && inEmojiPlane(QChar::surrogateToUcs4(text[at], text[at + 1]));
        } else if (length >= 2) {
            // U+20E3 is the enclosing keycap mark: "1" followed directly by it counts as an emoji,
            // while a letter with an accent does not.
            emoji = text[at + 1].unicode() == 0x20E3;
        } else {
            emoji = (first >= 0x2100 && first <= 0x27FF) || (first >= 0x2B05 && first <= 0x2B07)
                || (first >= 0x2934 && first <= 0x2935) || (first >= 0x3297 && first <= 0x3299)
                || first == 0x00A9 || first == 0x00AE || first == 0x303D || first == 0x3030
                || first == 0x2B55 || first == 0x2B1C || first == 0x2B1B || first == 0x2B50;
        }
        if (emoji)
            return true;
        at += length;
    }
    return false;
}

bool isValidateEmail(const QString &text)
{
    static const QRegularExpression email(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    return matchesWhole(email, text);
}

bool checkPhoneNumInput(const QString &text)
{
    // Digits are ASCII digits only; a number in other scripts is no phone number here.
    static const QList<QRegularExpression> patterns = [] {
        // Each pattern wants 11 digits beginning with 1, split as 1+2+8 or 1+3+7. The list is
        // built once, and one match is enough.
        QList<QRegularExpression> list;
        for (const char *pattern :
             {"^1(3[0-9]|5[0-35-9]|8[025-9])[0-9]{8}$",
              "^1(34[0-8]|(3[5-9]|5[017-9]|8[278])[0-9])[0-9]{7}$",
              "^1(3[0-2]|5[256]|8[56])[0-9]{8}$", "^1((33|53|8[09])[0-9]|349)[0-9]{7}$"})
            list.append(QRegularExpression(
                QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))));
        return list;
    }();
    for (const QRegularExpression &re : patterns) {
        if (matchesWhole(re, text))
            return true;
    }
    return false;
}

QString UrlEncode(const QString &text)
{
    // "%" is among the kept characters, so text that is already escaped is not escaped twice:
    // "%20" stays, and a space becomes "%20". "&", "=" and "?" also stay, so they keep their
    // meaning as separators in an address.
    static const QByteArray kept("!$&'()*+,-./:;=?@_~%#[]");
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out = emptyText();
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || (c < 0x80 && kept.contains(char(c)));
        if (plain) {
            out += QLatin1Char(char(c));
        } else {
            // Escaping works on UTF-8 bytes, not characters: "中" is three bytes and becomes
            // "%E4%B8%AD".
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0x0F]);
        }
    }
    return out;
}

QString safeStr(const QString &text)
{
    // A null text becomes an empty one that is not null; safe, below, passes null through
    // unchanged.
    return text.isNull() ? emptyText() : text;
}

QString safe(const QString &text)
{
    return QString(text);
}

QString serverBase()
{
    QString base = qEnvironmentVariable("VELMORA_SERVER").trimmed();
    if (base.isEmpty())
        base = QString::fromLatin1(defaultServerBase);
    // The ending slash is guaranteed for an address from the environment as well as for the
    // built-in one.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

// Both parts are filled in by one arg call, so an escape such as "%20" inside either is not taken
// for a placeholder.
QString getUrlStr(const QString &relative)
{
    // The web address ends in "/" and is joined with a "/" of its own, so the path follows a
    // doubled "/", as the server's shared pages have always been addressed.
    return QStringLiteral("%1/%2").arg(serverBase(), relative);
}

bool boolValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return false;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        break;
    default:
        if (value.canConvert<double>())
            return value.toDouble() != 0;
        return false;
    }
    // Spaces, one sign and leading zeros are skipped, and the next character decides: " -007" is
    // true by its 7, "0.5" is false at the point, and "00" is false because nothing is left.
    const QString text = value.toString();
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    return QStringLiteral("YyTt123456789").contains(text.at(i));
}

int charToint(QChar c)
{
    // Only capital hex letters count. A lower-case letter or any other character gives 0, just as
    // "0" does.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return 0;
}

QString pinxCreator(const QString &first, const QString &second)
{
    // Texts of different lengths give a null text, which a caller can tell from the empty result
    // of two empty texts.
    if (first.size() != second.size())
        return QString();
    QString out = emptyText();
    out.reserve(first.size());
    // Two values from 0 to 15 XOR to another in that range, so each pair gives exactly one digit:
    // "A5" with "0F" gives "AA".
    for (qsizetype i = 0; i < first.size(); ++i)
        out.append(QString::number(charToint(first[i]) ^ charToint(second[i]), 16).toUpper());
    return out;
}

qint64 integerValue(const QVariant &value)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Clamped before the cast, because a larger unsigned value would turn negative.
        return qint64(qMin<qulonglong>(value.toULongLong(), qulonglong(most)));
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = std::trunc(value.toDouble());
        if (std::isnan(d))
            return 0;
        // 2^63 is the first double past the range; everything below it converts exactly.
        if (d >= 9223372036854775808.0)
            return most;
        if (d <= -9223372036854775808.0)
            return least;
        return qint64(d);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        break;
    default:
        return 0;
    }
    const QString text = value.toString();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulated on the negative side, which holds one more value than the positive one.
    qint64 total = 0;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = text.at(i).unicode() - '0';
        // Tests for overflow before it can happen. Division rounds toward zero, so with total at
        // -922337203685477580 a digit 8 still fits and gives the least value, while a digit 9 is
        // refused and the result is clamped.
        if (total < (least + digit) / 10)
            return negative ? least : most;
        total = total * 10 - digit;
    }
    if (negative)
        return total;
    // The least value has no positive counterpart, so negating it would overflow;
    // "9223372036854775808" gives the largest value instead.
    return total == least ? most : -total;
}

bool isIntegerType(int typeId)
{
    // Bool and the char types are not counted here, although integerValue does read the char types
    // as numbers.
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isText1(const QVariant &value)
{
    // The type must match too: the number 1 or a byte array holding "1" is false.
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("1");
}

QString textValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        // Unsigned types have their own branch so that values above the signed range are not
        // printed as negative.
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return QString(QLatin1String(""));
        // A whole number read from JSON arrives as a double: 3.0 shows as "3", 1e6 as
        // "1000000" (the shortest 'g' form would write "1e+06").
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    default:
        return QString(QLatin1String(""));
    }
}

QString md5(const QString &text)
{
    // The short form: each byte as "%x", so bytes below 16 give one digit.
    const QByteArray digest = Hash::md5Bytes(Hash::textBytes(text));
    if (digest.isEmpty())
        return QString();
    QString out;
    // Without the quint8 cast, bytes from 0x80 up could be negative where char is signed. Bytes
    // 0x0A and 0xFF give "aff", so the result can be shorter than 32 digits and need not equal a
    // zero-padded digest.
    for (const char byte : digest)
        out += QString::number(quint8(byte), 16);
    return out;
}

} // namespace QDV
