#include "QDVValues.h"

#include <QLocale>
#include <cmath>

namespace QDV {

bool isText1(const QVariant &value)
{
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

} // namespace QDV
