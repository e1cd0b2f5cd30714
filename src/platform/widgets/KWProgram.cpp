#include "KWProgram.h"

#include "platform/ui/RoundClip.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Gradient stops are read as red, green, blue and alpha, so any other colour model (and the
// invalid colour) is turned into RGB first.
QColor rgba(const QColor &color)
{
    return color.isValid() ? color.toRgb() : QColor(0, 0, 0, 0);
}

QLinearGradient gradient(QPointF from, QPointF to, const QColor &start, const QColor &end)
{
    QLinearGradient g(from, to);
    g.setColorAt(0, rgba(start));
    g.setColorAt(1, rgba(end));
    return g;
}

} // namespace

KWProgram::KWProgram(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("KWProgram");
    setGeometry(0, 0, 0, 0);
}

void KWProgram::setFrame(const QRect &frame, const QColor &startColor, const QColor &endColor)
{
    m_startColor = rgba(startColor);
    m_endColor = rgba(endColor);
    setGeometry(frame);
    m_background = m_startColor;
    m_startx = 0;
    m_endx = frame.width();
    update();
}

void KWProgram::setProValue(float value)
{
    const int w = rect().width();
    // The middle of the gradient sits at `value` percent of the width; the ends pin it, and
    // a value that is not a number counts as 0.
    if (std::isnan(value))
        value = 0;
    if (value >= 50) {
        m_background = m_startColor;
        m_startx = value >= 100 ? w : int(std::trunc(w * (double(value) / 100 - 0.5)));
    } else {
        m_background = m_endColor;
        m_startx = value <= 0 ? -w : int(std::trunc(w * (double(value) / 100 - 0.5)));
    }
    update();
}

void KWProgram::drawView(QPainter &context) const
{
    context.fillRect(QRectF(0, -10, 60, 10),
                     gradient(QPointF(0, -10), QPointF(60, 0), m_startColor, m_endColor));
}

void KWProgram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath pill;
    pill.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    platform::RoundClip::clip(painter, pill);
    painter.fillRect(bounds, m_background);
    // The gradient covers only its own span; the background shows on the side inside the bar.
    const QRectF span(m_startx, 0, bounds.width(), bounds.height());
    painter.fillRect(span.intersected(bounds),
                     gradient(span.topLeft(), span.topRight(), m_startColor, m_endColor));
}
