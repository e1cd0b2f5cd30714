/*
 * Paints a picture, a cross-dissolve between two pictures or a running list of frames into a
 * widget, each placed by targetRect() according to the content mode. The setters change fields and
 * ask for a repaint; paintEvent() then picks what to draw from those fields. A still picture that
 * needs clipping comes from a cached copy made by clippedPicture(), while anything fading, turning
 * or playing is drawn afresh. Both setImage() forms drop the pending load and the running fade
 * before they store the new picture.
 */
#include "ImageView.h"

#include "Animation.h"
#include "RoundClip.h"
#include "platform/core/Clock.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace platform {

ImageView::ImageView(QWidget *parent)
    : View(parent)
{
    ViewHelpers::setUserInteractionEnabled(this, false);
}

ImageView::ImageView(const QImage &image, QWidget *parent)
    : ImageView(parent)
{
    m_image = image;
    if (!image.isNull())
        resize(pointSize(image).toSize());
}

QSizeF ImageView::pointSize(const QImage &image)
{
    if (image.isNull())
        return {};
    return image.deviceIndependentSize();
}

QSize ImageView::sizeHint() const
{
    return m_image.isNull() ? QSize(0, 0) : pointSize(m_image).toSize();
}

quint64 ImageView::beginPendingLoad()
{
    // Tokens count up from 1, so 0 can stand for no load, and a token given out earlier stops
    // matching once a newer load begins.
    m_pendingLoad = ++m_lastLoad;
    return m_pendingLoad;
}

void ImageView::setImage(const QImage &image)
{
    cancelPendingLoad();
    // Cancelled before the fields are set, so the old fade can't go on writing m_fade over the
    // values below.
    if (m_fadeAnimation)
        m_fadeAnimation->cancel();
    m_previous = QImage();
    m_fade = 1.0;
    m_image = image;
    update();
}

void ImageView::setImage(const QImage &image, int durationMs)
{
    cancelPendingLoad();
    if (m_fadeAnimation)
        m_fadeAnimation->cancel();
    // An interrupted fade is not continued from its mix: the new one starts from the picture the
    // old one was heading for.
    m_previous = m_image;
    m_image = image;
    m_fade = 0.0;
    QPointer<ImageView> self(this);
    m_fadeAnimation = Animation::start(
        this, durationMs,
        [self](qreal t) {
            if (!self)
                return;
            self->m_fade = t;
            self->update();
        },
        [self] {
            if (!self)
                return;
            self->m_previous = QImage();
            self->m_fade = 1.0;
            self->update();
        },
        Animation::Curve::Linear);
}

bool ImageView::isTransitioning() const
{
    return m_fadeAnimation && m_fadeAnimation->isRunning();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setRotation(qreal radians)
{
    m_rotation = radians;
    update();
}

void ImageView::setAnimationImages(const QList<QImage> &images)
{
    m_frames = images;
    m_frameIndex = 0;
}

void ImageView::startAnimating()
{
    if (m_frames.isEmpty())
        return;
    if (!m_frameTimer) {
        m_frameTimer = new Timer(this);
        connect(m_frameTimer, &Timer::timeout, this, [this] {
            // The list may have been emptied while the timer runs, and the modulo below would then
            // divide by zero.
            if (m_frames.isEmpty())
                return;
            m_frameIndex = (m_frameIndex + 1) % m_frames.size();
            update();
        });
    }
    // With no duration set, frames run at about 30 a second: 15 frames give 500 ms, so an interval
    // of 33 ms. The lower bound of 1 covers durations shorter than the count.
    const int duration = m_frameDuration > 0 ? m_frameDuration : int(m_frames.size() * 1000 / 30);
    m_frameTimer->setInterval(qMax(1, duration / int(m_frames.size())));
    m_frameIndex = 0;
    m_frameTimer->start();
    update();
}

void ImageView::stopAnimating()
{
    if (m_frameTimer)
        m_frameTimer->stop();
    update();
}

bool ImageView::isAnimating() const
{
    return m_frameTimer && m_frameTimer->isActive();
}

QRectF ImageView::targetRect(const QSizeF &size, const QRectF &bounds, ContentMode mode)
{
    if (size.isEmpty())
        return bounds;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::Center:
        return QRectF(bounds.center().x() - size.width() / 2,
                      bounds.center().y() - size.height() / 2, size.width(), size.height());
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const qreal fx = bounds.width() / size.width();
        const qreal fy = bounds.height() / size.height();
        // A 200 × 100 picture in 100 × 100 bounds has factors 0.5 and 1: fit takes 0.5 and gives
        // 100 × 50 with bands above and below, fill takes 1 and overhangs 50 on the left and
        // right.
        const qreal f = mode == ContentMode::ScaleAspectFit ? qMin(fx, fy) : qMax(fx, fy);
        const QSizeF scaled = size * f;
        return QRectF(bounds.center().x() - scaled.width() / 2,
                      bounds.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    }
    }
    return bounds;
}

void ImageView::drawImage(QPainter &painter, const QImage &image, qreal opacity)
{
    if (image.isNull() || opacity <= 0)
        return;
    painter.setOpacity(opacity);
    painter.drawImage(targetRect(pointSize(image), QRectF(rect()), m_mode), image);
}

const QImage &ImageView::clippedPicture(qreal pixelRatio)
{
    const QSize pixels = (QSizeF(size()) * pixelRatio).toSize();
    // The size in points and the ratio each on its own, not only the pixels they give.
    if (m_clipped.isNull() || m_clippedSource != m_image.cacheKey() || m_clippedSize != size()
        || m_clipped.devicePixelRatio() != pixelRatio || m_clippedMode != m_mode
        || m_clippedRadius != cornerRadius()) {
        m_clipped = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_clipped.setDevicePixelRatio(pixelRatio);
        // A new QImage holds undefined pixels, and those outside the rounded shape are never
        // painted.
        m_clipped.fill(Qt::transparent);
        QPainter painter(&m_clipped);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        RoundClip::clip(painter, shape());
        drawImage(painter, m_image, 1.0);
        m_clippedSource = m_image.cacheKey();
        m_clippedSize = size();
        m_clippedMode = m_mode;
        m_clippedRadius = cornerRadius();
    }
    return m_clipped;
}

void ImageView::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter painter(this);
    const bool clips = m_mode != ContentMode::ScaleToFill || cornerRadius() > 0;
    const bool still = !isAnimating() && m_fade >= 1.0 && m_rotation == 0;
    if (clips && still) {
        if (!m_image.isNull() && !rect().isEmpty())
            painter.drawImage(QPointF(0, 0), clippedPicture(devicePixelRatioF()));
        return;
    }
    m_clipped = QImage();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipped before the painter is turned, so the view's shape stays upright while the picture
    // rotates inside it.
    if (clips)
        RoundClip::clip(painter, shape());
    if (m_rotation != 0) {
        const QPointF c = QRectF(rect()).center();
        painter.translate(c);
        painter.rotate(qRadiansToDegrees(m_rotation));
        painter.translate(-c);
    }
    if (isAnimating() && !m_frames.isEmpty()) {
        drawImage(painter, m_frames.at(m_frameIndex % m_frames.size()), 1.0);
        return;
    }
    // At m_fade 0.25 the old picture is drawn at 0.75 and the new one over it at 0.25.
    if (!m_previous.isNull() && m_fade < 1.0)
        drawImage(painter, m_previous, 1.0 - m_fade);
    drawImage(painter, m_image, m_fade);
}

} // namespace platform
