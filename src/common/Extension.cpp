/*
 * Turns colour text into a QColor by trimming and upper-casing it, stripping the prefixes and
 * reading three pairs of digits. Only the length decides validity: a wrong digit ends its pair
 * early instead of giving the clear colour.
 */
#include "Extension.h"

namespace Extension {

namespace {

// Takes capitals only, which is enough because the caller upper-cases the text first.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A pair read as a hexadecimal number up to its first non-digit; 0 when it starts with one.
int pairValue(QStringView pair)
{
    int value = 0;
    for (const QChar c : pair) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

QColor colorWithHexString(const QString &text)
{
    const QColor clear(0, 0, 0, 0);
    QString s = text.trimmed().toUpper();
    if (s.size() < 6)
        return clear;
    // "0X" goes before "#", so "0X#F25771" works but "#0XF25771" does not.
    if (s.startsWith(QLatin1String("0X")))
        s.remove(0, 2);
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6)
        return clear;
    const QStringView v(s);
    // "#f25771" gives F2, 57 and 71, that is QColor(242, 87, 113).
    return QColor(pairValue(v.mid(0, 2)), pairValue(v.mid(2, 2)), pairValue(v.mid(4, 2)));
}

QColor hex(const char *text)
{
    return colorWithHexString(QString::fromLatin1(text));
}

} // namespace Extension
