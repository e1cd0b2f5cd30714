#pragma once

#include <QWidget>

class QPainter;

// The ring of QuanBar: an 8-point band between radii 62.5 and 70.5 around the layer's
// centre, split at 12 o'clock into a finished part (white, counter-clockwise) and an
// unfinished part (red, clockwise). The radii are fixed, whatever the layer's size.
class QuanBarPercentLayer : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal innerRadius = 62.5;
    static constexpr qreal outerRadius = 70.5;

    explicit QuanBarPercentLayer(QWidget *parent = nullptr);

    // The finished fraction, 0 to 1. Setting it does not redraw; the bar asks for that.
    double percent1() const { return m_percent1; }
    void setPercent1(double percent) { m_percent1 = percent; }

    void drawInContext(QPainter &context);
    void DrawRight(QPainter &context);
    void DrawLeft(QPainter &context);

    // One part of the ring from `startDegrees`, sweeping `sweepDegrees` clockwise on screen
    // (negative: counter-clockwise); 0 degrees points right, -90 straight up.
    QPainterPath sector(qreal startDegrees, qreal sweepDegrees) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_percent1 = 0;
};
