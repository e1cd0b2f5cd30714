#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QuanBarPercentLayer;

// A ring that shows a whole percent: finished part white, the rest red, with a percent
// label that the owner supplies and places. The ring keeps the size the bar had when it
// was made.
class QuanBar : public QWidget
{
    Q_OBJECT
public:
    // Distance of the (hidden) thumb's centre from the bar's centre.
    static constexpr qreal thumbRadius = 75;

    explicit QuanBar(QWidget *parent = nullptr);
    explicit QuanBar(const QRect &frame, QWidget *parent = nullptr);

    void setup();
    // Writes the label text, centres the label on the bar.
    void layoutSubviews();

    // `percent` is clamped to 0..100; `animated` changes nothing.
    void setPercent(int percent, bool animated);
    int percent() const { return m_percent; }
    void moveThumbToPosition(double angle);

    // The owner's label; setting it does not put it into the view tree.
    QLabel *percentLabel() const { return m_percentLabel; }
    void setPercentLabel(QLabel *label) { m_percentLabel = label; }

    QImage thumb() const { return m_thumb; }
    QuanBarPercentLayer *percentLayer() const { return m_percentLayer; }
    QWidget *thumbLayer() const { return m_thumbLayer; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_thumb;
    QuanBarPercentLayer *m_percentLayer = nullptr;
    QWidget *m_thumbLayer = nullptr;
    QPointer<QLabel> m_percentLabel;
    int m_percent = 0;
};
