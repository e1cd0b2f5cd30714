#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace platform {
class Timer;
}

// A one-line marquee. A text that fits stands still; a wider text moves left a quarter of
// its mean character width every tenth of a second, and once its end has passed the middle
// of the view a second copy follows it in from the right edge, so the text runs on without
// a break.
//
// The Part's `font` is the widget's own font: setFont() through this class or through any
// QWidget pointer sets it, font() reads it, and until one is set the label draws in the bold
// system font of size 13.
class PaomaLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int tickMs = 100;

    explicit PaomaLabel(QWidget *parent = nullptr);
    explicit PaomaLabel(const QRect &frame, QWidget *parent = nullptr);

    // Restarts the scroll from the left edge at the next tick.
    QString text() const { return m_text; }
    void setText(const QString &text);

    // Shows at the next tick. Until set: red, green and blue 32/255.
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }

    // One tick: moves the text and redraws.
    void timerAction();

    // Stops the tick and takes the label out of its parent; it is deleted once control
    // returns to the event loop.
    void removeFromSuperview();

    // Where the last tick put the text, in the label's coordinates.
    struct Placement
    {
        bool fits = true;
        qreal textWidth = 0;
        qreal x = 0;
        // The trailing copy: its first `trailingLength` characters, drawn from `trailingX`.
        int trailingLength = 0;
        qreal trailingX = 0;
    };
    Placement placement() const { return m_placement; }
    qint64 times() const { return m_times; }
    qint64 anotherTimers() const { return m_anotherTimers; }
    bool isTicking() const;
    QFont drawingFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place(bool advance);

    QString m_text;
    QColor m_textColor = QColor(32, 32, 32);
    qint64 m_times = -1;
    qint64 m_anotherTimers = 0;
    Placement m_placement;
    platform::Timer *m_timer = nullptr;
};
