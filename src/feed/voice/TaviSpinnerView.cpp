/*
 * Paints a ring of spokes whose fade moves on by one spoke at each timer tick. Starting and
 * stopping switch the timer and then call syncVisibility(), so turning and showing go together.
 */
#include "TaviSpinnerView.h"

#include "platform/core/Clock.h"

#include <QPainter>

namespace {
constexpr int spokes = 12;
// Integer division gives 83 ms, so a full turn takes 996 ms.
constexpr int stepMs = 1000 / spokes;
} // namespace

TaviSpinnerView::TaviSpinnerView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer = new platform::Timer(this);
    m_timer->setInterval(stepMs);
    connect(m_timer, &platform::Timer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
    hide();
}

void TaviSpinnerView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    m_timer->start();
    syncVisibility();
}

void TaviSpinnerView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    m_timer->stop();
    syncVisibility();
}

void TaviSpinnerView::syncVisibility()
{
    // A shown widget without a parent would open as a window of its own; setParent() also hides a
    // widget, so a move needs this call again.
    setVisible(m_animating && parentWidget());
}

void TaviSpinnerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QPen pen(QColor(128, 128, 128));
    pen.setWidthF(std::max(1.0, side / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is darkest; older ones fade.
        const int age = (m_step - i + spokes) % spokes;
        // With m_step at 2, spoke 2 has age 0 and alpha 1, while spoke 5 has age 9 and alpha 0.25.
        QColor c = pen.color();
        c.setAlphaF(1.0 - age / double(spokes));
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(i * 360.0 / spokes);
        p.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        p.restore();
    }
}
