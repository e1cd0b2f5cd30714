/*
 * Draws a wheel of twelve fading spokes and turns it with a timer that moves the phase on by one
 * spoke per tick. Starting, stopping, showing and hiding all pass through syncTimer(), the one
 * place where the timer is switched. Painting reads only the phase, the colour and the animating
 * flag.
 */
#include "PlayerSpinner.h"

#include "platform/core/Clock.h"

#include <QPainter>
#include <QtMath>

PlayerSpinner::PlayerSpinner(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer = new platform::Timer(this);
    m_timer->setInterval(tickMs);
    connect(m_timer, &platform::Timer::timeout, this, [this] {
        m_phase = (m_phase + 1) % 12;
        update();
    });
}

void PlayerSpinner::startAnimating()
{
    m_animating = true;
    syncTimer();
    update();
}

void PlayerSpinner::stopAnimating()
{
    m_animating = false;
    syncTimer();
    update();
}

void PlayerSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

// The timer runs only while the wheel is both animating and visible; the isActive() checks keep a
// repeated call from restarting a running interval.
void PlayerSpinner::syncTimer()
{
    const bool run = m_animating && isVisible();
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run && m_timer->isActive())
        m_timer->stop();
}

void PlayerSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncTimer();
}

void PlayerSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    syncTimer();
}

void PlayerSpinner::paintEvent(QPaintEvent *)
{
    // A stopped wheel shows nothing, as the phone's does.
    if (!m_animating)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    // Sized the way the phone's wheels are: the spokes take the middle third of a large view.
    const qreal radius = side <= 24 ? side / 2.0 : side / 3.0;
    const qreal inner = radius * 0.45;
    const qreal thickness = qMax<qreal>(1.5, radius * 0.2);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        // Steps since this spoke was the brightest: at phase 2, spoke 11 gives (2 - 11 + 12) % 12
        // = 3, so its alpha is 0.75.
        const int age = (m_phase - i + 12) % 12;
        QColor c = m_color;
        c.setAlphaF(qMax(0.15, 1.0 - age / 12.0));
        p.setPen(QPen(c, thickness, Qt::SolidLine, Qt::RoundCap));
        // Minus 90 degrees puts spoke 0 at the top; y grows downwards, so the wheel turns
        // clockwise.
        const qreal a = qDegreesToRadians(i * 30.0 - 90.0);
        p.drawLine(QPointF(qCos(a) * inner, qSin(a) * inner),
                   QPointF(qCos(a) * (radius - thickness / 2), qSin(a) * (radius - thickness / 2)));
    }
}
