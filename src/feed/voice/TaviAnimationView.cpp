/*
 * Steps through a list of pictures on a timer and paints the current one stretched over the
 * widget. Starting resets the counters and the pace, each tick advances and repaints, and reaching
 * the repeat limit stops it just as a caller would.
 */
#include "TaviAnimationView.h"

#include "platform/core/Clock.h"

#include <QPainter>

TaviAnimationView::TaviAnimationView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer = new platform::Timer(this);
    connect(m_timer, &platform::Timer::timeout, this, &TaviAnimationView::advance);
}

void TaviAnimationView::setAnimationImages(const QList<QImage> &images)
{
    m_images = images;
    // The old index could lie past the end of a shorter list.
    m_frame = 0;
    update();
}

void TaviAnimationView::startAnimating()
{
    if (m_images.isEmpty())
        return;
    m_animating = true;
    m_frame = 0;
    m_cycles = 0;
    const int perFrame = m_durationMs > 0 ? m_durationMs / int(m_images.size())
                                          : 1000 / 30; // a phone's default pace
    m_timer->start(std::max(1, perFrame));
    update();
}

void TaviAnimationView::stopAnimating()
{
    m_animating = false;
    m_timer->stop();
    update();
}

void TaviAnimationView::advance()
{
    if (!m_animating || m_images.isEmpty())
        return;
    if (++m_frame >= m_images.size()) {
        m_frame = 0;
        // Cycles count only at the wrap: with 3 pictures and a repeat count of 2, the sixth tick
        // stops the run.
        if (m_repeatCount > 0 && ++m_cycles >= m_repeatCount) {
            stopAnimating();
            return;
        }
    }
    update();
}

void TaviAnimationView::paintEvent(QPaintEvent *)
{
    if (!m_animating || m_images.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_images.at(m_frame));
}
