#include "Screen.h"

#include <QtMath>

namespace platform {

namespace {
QSize g_portrait(375, 667);
bool g_landscape = false;
} // namespace

QSize Screen::portraitSize()
{
    return g_portrait;
}

void Screen::setPortraitSize(const QSize &size)
{
    if (size.isValid())
        g_portrait = size;
}

QRect Screen::bounds()
{
    return g_landscape ? QRect(0, 0, g_portrait.height(), g_portrait.width())
                       : QRect(QPoint(0, 0), g_portrait);
}

qreal Screen::scale()
{
    return 2.0;
}

qreal Screen::designScale()
{
    return g_portrait.width() / 320.0;
}

QRect Screen::rect(qreal x, qreal y, qreal width, qreal height)
{
    const qreal k = designScale();
    return QRect(qRound(x * k), qRound(y * k), qRound(width * k), qRound(height * k));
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
