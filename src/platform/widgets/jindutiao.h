#pragma once

#include <QColor>
#include <QWidget>

// A gauge of discs centred on the middle of the bottom edge: a background disc, a progress
// sector, a centre disc that leaves a rim, and the percent as text.
//
// width() here is the gauge's rim thickness, as every caller of this gauge means it; the
// widget's own width stays reachable as QWidget::width() and through any QWidget pointer,
// which is what layouts, styles and the property system use.
class jindutiao : public QWidget
{
    Q_OBJECT
public:
    explicit jindutiao(QWidget *parent = nullptr);
    explicit jindutiao(const QRect &frame, QWidget *parent = nullptr);

    // Progress from 0 to 1; setting it redraws.
    float percent() const { return m_percent; }
    void setPercent(float percent);

    // Rim thickness; 0 is read as 5. Like the colours, it shows at the next redraw.
    float width() const { return m_width; }
    void setWidth(float width) { m_width = width; }

    QColor centerColor() const { return m_centerColor; }
    void setCenterColor(const QColor &color) { m_centerColor = color; }
    QColor arcBackColor() const { return m_arcBackColor; }
    void setArcBackColor(const QColor &color) { m_arcBackColor = color; }
    QColor arcFinishColor() const { return m_arcFinishColor; }
    void setArcFinishColor(const QColor &color) { m_arcFinishColor = color; }
    QColor arcUnfinishColor() const { return m_arcUnfinishColor; }
    void setArcUnfinishColor(const QColor &color) { m_arcUnfinishColor = color; }

    // The text under the gauge for the current percent, with its colour and font size.
    QString labelText() const;
    QColor labelColor() const;
    int labelFontSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addArcBackColor(QPainter &painter);
    void drawArc(QPainter &painter);
    void addCenterBack(QPainter &painter);
    void addCenterLabel(QPainter &painter);
    void disc(QPainter &painter, qreal radius, const QColor &color);
    bool inRange() const;

    float m_percent = 0;
    float m_width = 0;
    QColor m_centerColor = QColor::fromRgbF(0.18f, 0.18f, 0.18f, 1);
    QColor m_arcBackColor = QColor(170, 170, 170);
    QColor m_arcFinishColor = QColor(0, 255, 0);
    QColor m_arcUnfinishColor = QColor(0, 0, 255);
};
