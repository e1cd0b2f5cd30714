/*
 * Answers layout questions from one screen size kept in DeviceFacts and one process-wide landscape
 * flag. The size is put in portrait order when read, so the design scale and the device class stay
 * the same when the interface turns; only bounds() swaps the sides.
 */
#include "Screen.h"

#include "platform/core/DeviceFacts.h"

#include <QtMath>

namespace platform {

namespace {
bool g_landscape = false;
} // namespace

QSize Screen::portraitSize()
{
    // The device facts hold the one screen size every part of the application reads.
    const QSize size = DeviceFacts::instance().screenSize();
    if (!size.isValid() || size.isEmpty())
        return QSize(375, 667);
    return QSize(qMin(size.width(), size.height()), qMax(size.width(), size.height()));
}

void Screen::setPortraitSize(const QSize &size)
{
    if (size.isValid() && !size.isEmpty())
        DeviceFacts::instance().setScreenSize(size);
}

QRect Screen::bounds()
{
    return g_landscape ? QRect(0, 0, portraitSize().height(), portraitSize().width())
                       : QRect(QPoint(0, 0), portraitSize());
}

qreal Screen::scale()
{
    return 2.0;
}

qreal Screen::designScale()
{
    return portraitSize().width() / 320.0;
}

QRect Screen::rect(qreal x, qreal y, qreal width, qreal height)
{
    // At 375 points wide k is 1.171875. The four values round separately: x 3 and width 3 both
    // become 4, so the right edge lands on 8 although 6 * k rounds to 7.
    const qreal k = designScale();
    return QRect(qRound(x * k), qRound(y * k), qRound(width * k), qRound(height * k));
}

Screen::DeviceClass Screen::deviceClass()
{
    // Asked first, so a tablet whose longer side is 667 or 736 still counts as Other.
    if (DeviceFacts::instance().interfaceKind() == DeviceFacts::InterfaceKind::Tablet)
        return DeviceClass::Other;
    const int longer = portraitSize().height();
    if (longer == 667)
        return DeviceClass::Longer667;
    if (longer == 736)
        return DeviceClass::Longer736;
    return DeviceClass::Other;
}

qreal Screen::byDeviceClass(qreal at667, qreal at736, qreal other)
{
    switch (deviceClass()) {
    case DeviceClass::Longer667:
        return at667;
    case DeviceClass::Longer736:
        return at736;
    case DeviceClass::Other:
        break;
    }
    return other;
}

bool Screen::isLandscape()
{
    return g_landscape;
}

void Screen::setLandscape(bool landscape)
{
    g_landscape = landscape;
}

} // namespace platform
