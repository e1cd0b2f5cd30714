/*
 * Draws a horizontal slider and turns mouse presses into value changes, taps and touch-style
 * release signals. Geometry is worked out in the coordinates of the frame given to setFrame(),
 * while the widget itself is taller so that the thumb is not clipped; painting and mouse input
 * both shift by margin() to get back to the frame. A press records whether the thumb was grabbed,
 * moves then change the value, and the release or a hide ends the gesture. Setting the value from
 * code emits no signal; only a drag emits valueChanged().
 */
#include "MySlider.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {
// The thumb drawn when no picture is set, in points.
constexpr qreal kDefaultThumb = 16;
// How far from the thumb a press still grabs it, and how far out a release counts as inside.
constexpr qreal kGrabSlack = 10;
constexpr qreal kInsideSlack = 30;
// Movement that turns a press into a drag.
constexpr qreal kDragDistance = 3;
} // namespace

MySlider::MySlider(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void MySlider::setValue(float value)
{
    // NaN must be dropped before clamping, because its comparisons are all false and qBound()
    // could not bring it into range.
    if (qIsNaN(value))
        return;
    value = qBound(m_min, value, m_max);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void MySlider::setMinimumValue(float value)
{
    m_min = value;
    // The newest limit wins: with a range of 0 to 1, a minimum of 5 makes the range 5 to 5 and
    // lifts the value to 5.
    if (m_max < m_min)
        m_max = m_min;
    setValue(qMax(m_value, m_min));
}

void MySlider::setMaximumValue(float value)
{
    m_max = value;
    if (m_min > m_max)
        m_min = m_max;
    setValue(qMin(m_value, m_max));
}

void MySlider::setMinimumTrackTintColor(const QColor &color)
{
    m_minColor = color;
    update();
}

void MySlider::setMaximumTrackTintColor(const QColor &color)
{
    m_maxColor = color;
    update();
}

void MySlider::setThumbImage(const QImage &image)
{
    m_thumb = image;
    // The margin depends on the thumb's height, so a new picture can change the widget's size.
    applyGeometry();
    update();
}

void MySlider::setFrame(const QRect &frame)
{
    m_frame = frame;
    applyGeometry();
}

int MySlider::margin() const
{
    const QSizeF thumb = m_thumb.isNull() ? QSizeF(kDefaultThumb, kDefaultThumb)
                                          : platform::ImageView::pointSize(m_thumb);
    // Half the thumb's height, rounded up, plus one spare point: the default 16-point thumb gives
    // 9.
    return int(qCeil(thumb.height() / 2.0)) + 1;
}

void MySlider::applyGeometry()
{
    // Until a frame is set, the widget keeps the geometry it has and the margin shift is zero.
    if (m_frame.isNull())
        return;
    const int m = margin();
    setGeometry(m_frame.adjusted(0, -m, 0, m));
}

QRectF MySlider::bounds() const
{
    return QRectF(0, 0, m_frame.width(), m_frame.height());
}

QPointF MySlider::toFrame(const QPointF &widgetPoint) const
{
    return widgetPoint - QPointF(0, m_frame.isNull() ? 0 : margin());
}

QRectF MySlider::trackRectForBounds(const QRectF &bounds) const
{
    // The track lies along the top of the frame, not its middle, and its thickness follows the
    // screen width: 3 points at a width of 320.
    return QRectF(0, 0, bounds.width(), platform::Screen::bounds().width() * 3.0 / 320.0);
}

QRectF MySlider::thumbRectForBounds(const QRectF &, const QRectF &track, float value) const
{
    const QSizeF size = m_thumb.isNull() ? QSizeF(kDefaultThumb, kDefaultThumb)
                                         : platform::ImageView::pointSize(m_thumb);
    const qreal span = m_max > m_min ? (value - m_min) / (m_max - m_min) : 0.0;
    // The thumb's left edge travels the track width less the thumb width, so the thumb never
    // passes either end. On a 216-point track with a 16-point thumb, a quarter of the range puts
    // it at 50.
    const qreal x = track.left() + qBound(0.0, span, 1.0) * (track.width() - size.width());
    return QRectF(QPointF(x, track.center().y() - size.height() / 2.0), size);
}

// Inverse of thumbRectForBounds(): `x` is the thumb's left edge, not the pointer, so 50 of 200
// usable points gives a quarter of the range. Results are clamped to the range, and a track no
// wider than the thumb yields the minimum.
float MySlider::valueAt(qreal x) const
{
    const QRectF track = trackRectForBounds(bounds());
    const QRectF thumb = thumbRectForBounds(bounds(), track, m_min);
    const qreal usable = track.width() - thumb.width();
    if (usable <= 0)
        return m_min;
    const qreal span = qBound(0.0, (x - track.left()) / usable, 1.0);
    return float(m_min + span * (m_max - m_min));
}

void MySlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, m_frame.isNull() ? 0 : margin());
    const QRectF track = trackRectForBounds(bounds());
    const QRectF thumb = thumbRectForBounds(bounds(), track, m_value);
    const qreal split = thumb.center().x();
    const qreal r = track.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(m_maxColor);
    p.drawRoundedRect(track, r, r);
    p.setBrush(m_minColor);
    // Painted over the full-length track up to the thumb's centre, so the thumb hides the seam.
    p.drawRoundedRect(QRectF(track.left(), track.top(), split - track.left(), track.height()), r,
                      r);
    if (m_thumb.isNull()) {
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
        p.drawEllipse(thumb);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(thumb, m_thumb);
    }
}

void MySlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = toFrame(event->position());
    const QRectF track = trackRectForBounds(bounds());
    const QRectF thumb = thumbRectForBounds(bounds(), track, m_value);
    m_pressed = true;
    m_moved = false;
    m_pressPoint = point;
    m_tracking = thumb.adjusted(-kGrabSlack, -kGrabSlack, kGrabSlack, kGrabSlack).contains(point);
    // Keeping the distance from the thumb's edge to the pointer stops the thumb from jumping when
    // the drag starts.
    m_grabOffset = point.x() - thumb.left();
    event->accept();
}

void MySlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF point = toFrame(event->position());
    if (!m_moved && QLineF(point, m_pressPoint).length() < kDragDistance)
        return;
    // Set even when the thumb was not grabbed, so a drag that began elsewhere on the slider does
    // not end as a tap.
    m_moved = true;
    if (!m_tracking)
        return;
    const float v = valueAt(point.x() - m_grabOffset);
    m_value = v;
    update();
    Q_EMIT valueChanged(v);
}

void MySlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    // The gesture state is cleared before any signal goes out, so a handler that hides the slider
    // does not also trigger touchCancel().
    m_pressed = false;
    const QPointF point = toFrame(event->position());
    const bool tracking = m_tracking;
    m_tracking = false;
    if (!m_moved)
        Q_EMIT tapped(point);
    // A still press on the thumb emits tapped() and then a touch-up signal. Inside is measured
    // from the whole frame, not from the thumb.
    if (tracking) {
        const bool inside = bounds()
                                .adjusted(-kInsideSlack, -kInsideSlack, kInsideSlack, kInsideSlack)
                                .contains(point);
        if (inside)
            Q_EMIT touchUpInside();
        else
            Q_EMIT touchUpOutside();
    }
}

void MySlider::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_pressed)
        return;
    // The touch is taken away from a slider that leaves the screen.
    m_pressed = false;
    const bool tracking = m_tracking;
    m_tracking = false;
    if (tracking)
        Q_EMIT touchCancel();
}
