/*
 * Paints a ring as two sectors that both start at twelve o'clock and run in opposite directions
 * until they meet. At a fraction of 0.25 the white one covers 90 degrees anticlockwise and the
 * other 270 degrees clockwise, both ending at nine o'clock.
 */
#include "QuanBarPercentLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

QuanBarPercentLayer::QuanBarPercentLayer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("percentLayer");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPainterPath QuanBarPercentLayer::sector(qreal startDegrees, qreal sweepDegrees) const
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    const auto box = [&centre](qreal r) {
        return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    };
    const auto at = [&centre](qreal r, qreal degrees) {
        const qreal a = qDegreesToRadians(degrees);
        return QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    };
    // Qt counts angles counter-clockwise on screen, so the screen angles are negated.
    QPainterPath path;
    // Runs along the inner arc, out to the outer radius, then back along the outer arc with the
    // opposite sweep.
    path.moveTo(at(innerRadius, startDegrees));
    path.arcTo(box(innerRadius), -startDegrees, -sweepDegrees);
    path.lineTo(at(outerRadius, startDegrees + sweepDegrees));
    path.arcTo(box(outerRadius), -(startDegrees + sweepDegrees), sweepDegrees);
    // This is the inner starting point only for a start of -90 degrees, which both callers pass.
    path.lineTo(centre.x(), centre.y() - innerRadius);
    path.closeSubpath();
    return path;
}

void QuanBarPercentLayer::DrawRight(QPainter &context)
{
    context.fillPath(sector(-90, -m_percent1 * 360), Qt::white);
}

void QuanBarPercentLayer::DrawLeft(QPainter &context)
{
    // At 0 this sector is the full ring and is white, not red.
    context.fillPath(sector(-90, (1 - m_percent1) * 360),
                     m_percent1 != 0 ? QColor(Qt::red) : QColor(Qt::white));
}

void QuanBarPercentLayer::drawInContext(QPainter &context)
{
    context.setRenderHint(QPainter::Antialiasing);
    DrawRight(context);
    DrawLeft(context);
}

void QuanBarPercentLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawInContext(painter);
}
