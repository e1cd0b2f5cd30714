#pragma once

#include <QWidget>

class QAbstractScrollArea;

namespace platform {

class Timer;

// Gives a Qt scroll area (a text view, a web page) the phone's look: no desktop scroll bars
// with arrows, but a thin dark indicator at the right edge that shows while the content moves
// and goes a moment after it stops. The wheel, dragging and the keys still scroll.
class ScrollAreaIndicator : public QWidget
{
    Q_OBJECT
public:
    // Puts an indicator on `area` (once) and turns its scroll bars off.
    static ScrollAreaIndicator *attach(QAbstractScrollArea *area);
    static ScrollAreaIndicator *of(const QAbstractScrollArea *area);

    // How long the indicator stays after the last move.
    static constexpr int lingerMs = 500;

    // showsVerticalScrollIndicator: off, nothing shows however the content moves.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // Paints the bar over the whole of `indicator`: a dark translucent rod with round ends.
    // The scroll view's own indicator looks the same.
    static void paintBar(QWidget *indicator);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScrollAreaIndicator(QAbstractScrollArea *area);
    void moved();
    void place();

    QAbstractScrollArea *m_area;
    Timer *m_linger;
    bool m_shown = true;
};

} // namespace platform
