#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A pill-shaped bar filled with a two-colour gradient whose middle sits at the progress.
class KWProgram : public QWidget
{
    Q_OBJECT
public:
    explicit KWProgram(QWidget *parent = nullptr);

    // The set-up call: colours, frame and the pill shape; the gradient then fills the bar.
    void setFrame(const QRect &frame, const QColor &startColor, const QColor &endColor);
    // `value` in percent; values outside 0..100 pin the bar to one colour.
    void setProValue(float value);

    // Draws the gradient along (0, -10) to (60, 0) in `context`.
    void drawView(QPainter &context) const;

    QColor startColor() const { return m_startColor; }
    QColor endColor() const { return m_endColor; }
    QColor backgroundColor() const { return m_background; }
    int startx() const { return m_startx; }
    int endx() const { return m_endx; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_startColor;
    QColor m_endColor;
    QColor m_background = Qt::transparent;
    int m_startx = 0;
    int m_endx = 0;
};
