#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// The progress slider of the player's overlay: the phone's slider with a thin track drawn
// along the top of its bounds. Values run from minimumValue to maximumValue; only a press
// on the thumb drags it. The thumb sits centred on the track and may stand out of the
// slider's frame, so the widget reaches a little beyond the frame it is given: place it
// with setFrame() and read frame() back.
class MySlider : public QWidget
{
    Q_OBJECT
public:
    explicit MySlider(QWidget *parent = nullptr);

    float value() const { return m_value; }
    void setValue(float value);
    float minimumValue() const { return m_min; }
    void setMinimumValue(float value);
    float maximumValue() const { return m_max; }
    void setMaximumValue(float value);

    void setMinimumTrackTintColor(const QColor &color);
    QColor minimumTrackTintColor() const { return m_minColor; }
    void setMaximumTrackTintColor(const QColor &color);
    QColor maximumTrackTintColor() const { return m_maxColor; }
    void setThumbImage(const QImage &image);
    QImage thumbImage() const { return m_thumb; }

    // The slider's frame in its parent, in points, without the room kept for the thumb.
    void setFrame(const QRect &frame);
    QRect frame() const { return m_frame; }

    // Both in the frame's own coordinates (0, 0 at the frame's top left).
    QRectF trackRectForBounds(const QRectF &bounds) const;
    QRectF thumbRectForBounds(const QRectF &bounds, const QRectF &track, float value) const;

    bool isTracking() const { return m_tracking; }

Q_SIGNALS:
    // The user moved the thumb (the phone's value-changed event while dragging).
    void valueChanged(float value);
    // The touch that held the thumb ended inside the slider, outside it, or was taken away.
    void touchUpInside();
    void touchUpOutside();
    void touchCancel();
    // A press and release without a drag, at a point in the frame's coordinates.
    void tapped(const QPointF &point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRectF bounds() const;
    QPointF toFrame(const QPointF &widgetPoint) const;
    int margin() const;
    void applyGeometry();
    float valueAt(qreal x) const;

    float m_value = 0;
    float m_min = 0;
    float m_max = 1;
    QColor m_minColor = QColor(0, 122, 255);
    QColor m_maxColor = QColor(183, 183, 183);
    QImage m_thumb;
    QRect m_frame;
    bool m_pressed = false;
    bool m_tracking = false;
    bool m_moved = false;
    QPointF m_pressPoint;
    qreal m_grabOffset = 0;
};
