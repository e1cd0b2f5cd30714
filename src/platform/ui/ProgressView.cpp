#include "ProgressView.h"

#include "RoundClip.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform {

ProgressView::ProgressView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressView::setProgress(float progress)
{
    // A progress of a size not known yet arrives as NaN: nothing is shown for it.
    const float kept = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    if (kept == m_progress)
        return;
    m_progress = kept;
    update();
}

void ProgressView::setProgressTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void ProgressView::setTrackTintColor(const QColor &color)
{
    m_track = color;
    update();
}

void ProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The bar is 2 points high, centred in its frame, as the phone draws the default style.
    const qreal barHeight = std::min<qreal>(2.0, height());
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    QPainterPath shape;
    shape.addRoundedRect(track, barHeight / 2.0, barHeight / 2.0);
    RoundClip::clip(painter, shape);
    painter.fillRect(track, m_track);
    painter.fillRect(QRectF(track.left(), track.top(), track.width() * m_progress, barHeight),
                     m_tint);
}

} // namespace platform
