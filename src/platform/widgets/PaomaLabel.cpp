#include "PaomaLabel.h"

#include "platform/core/Clock.h"
#include "platform/ui/View.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

PaomaLabel::PaomaLabel(QWidget *parent)
    : PaomaLabel(QRect(), parent)
{ }

PaomaLabel::PaomaLabel(const QRect &frame, QWidget *parent)
    : QWidget(parent)
    , m_timer(new platform::Timer(this))
{
    setObjectName("PaomaLabel");
    setGeometry(frame.isValid() ? frame : QRect(frame.topLeft(), QSize(0, 0)));
    m_timer->setInterval(tickMs);
    connect(m_timer, &platform::Timer::timeout, this, &PaomaLabel::timerAction);
}

QFont PaomaLabel::drawingFont() const
{
    return testAttribute(Qt::WA_SetFont) ? font() : platform::ViewHelpers::systemFont(13, true);
}

bool PaomaLabel::isTicking() const
{
    return m_timer->isActive();
}

void PaomaLabel::setText(const QString &text)
{
    m_text = text;
    m_times = -1;
    m_anotherTimers = 0;
    m_timer->start();
    place(false);
}

void PaomaLabel::timerAction()
{
    ++m_times;
    place(true);
    update();
}

// The scroll moves with the ticks only: a repaint in between (an expose, a resize) draws
// the same placement again instead of pushing the text on.
void PaomaLabel::place(bool advance)
{
    Placement p;
    const QFontMetricsF metrics(drawingFont());
    const qreal tw = metrics.horizontalAdvance(m_text);
    const qreal w = rect().width();
    const qsizetype length = m_text.size();
    p.textWidth = tw;
    if (tw <= w || length == 0) {
        m_placement = p;
        return;
    }
    p.fits = false;
    // A quarter of the mean character width per tick.
    const qreal step = tw / length * 0.25;
    qreal x = -(step * m_times);
    if (std::trunc(std::abs(x)) >= tw) {
        // The leading copy has left: the trailing copy leads from where it stood.
        x = w - step * m_anotherTimers;
        if (advance) {
            m_times = -m_anotherTimers - 1;
            m_anotherTimers = 0;
        }
    }
    p.x = x;
    if (x < 0 && x + tw < w / 2) {
        if (advance)
            ++m_anotherTimers;
        const qreal gap = w / 2 - (x + tw);
        int count = int(std::min<qreal>(gap / step, qreal(length - 1)));
        // Never cut a character in half.
        if (count > 0 && m_text.at(count - 1).isHighSurrogate())
            --count;
        p.trailingLength = count;
        p.trailingX = w - gap;
    }
    m_placement = p;
}

void PaomaLabel::paintEvent(QPaintEvent *)
{
    // A label put back into a view tree picks its tick up again.
    if (!m_timer->isActive())
        m_timer->start();
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(drawingFont());
    painter.setPen(m_textColor);
    if (m_placement.fits) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
        return;
    }
    const qreal baseline = QFontMetricsF(painter.font()).ascent();
    painter.drawText(QPointF(m_placement.x, baseline), m_text);
    if (m_placement.trailingLength > 0)
        painter.drawText(QPointF(m_placement.trailingX, baseline),
                         m_text.left(m_placement.trailingLength));
}

void PaomaLabel::removeFromSuperview()
{
    m_timer->stop();
    platform::ViewHelpers::removeFromSuperview(this);
}
