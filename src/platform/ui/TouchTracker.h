#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QMouseEvent;

namespace platform {

class ScrollView;

// Gives mouse presses the phone's touch rules, application-wide: a press inside a table,
// scroll or text view first reaches the screen's touchesBegan; a press that moves far
// enough inside a scroll view becomes a drag of that view (or a sideways swipe of a row),
// and the widget first pressed gets its press taken back, so it never clicks.
class TouchTracker : public QObject
{
    Q_OBJECT
public:
    // Installs the one tracker on the application (once).
    static void install();

    // Distance a press must move before it counts as a drag.
    static constexpr int dragThreshold = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TouchTracker() = default;
    bool press(QWidget *receiver, QMouseEvent *event);
    bool move(QMouseEvent *event);
    bool release(QMouseEvent *event);
    void forwardTouchesBegan(QWidget *receiver, QMouseEvent *event);

    enum class Mode { Idle, Pressed, Dragging, Swiping };
    Mode m_mode = Mode::Idle;
    QPointer<ScrollView> m_scroll;
    QPointer<QWidget> m_receiver;
    QPointF m_startGlobal;
    QPointF m_lastGlobal;
    quint64 m_lastPressStamp = 0;
    QPointF m_lastPressGlobal;
    bool m_cancelling = false;
};

} // namespace platform
