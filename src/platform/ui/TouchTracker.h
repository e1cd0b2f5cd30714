#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <memory>

class QMouseEvent;

namespace platform {

class ScrollView;

// Gives mouse presses the phone's touch rules, application-wide: a press inside a table,
// scroll or text view first reaches the screen's touchesBegan; a press that moves far
// enough inside a scroll view becomes a drag of that view (or a sideways swipe of a row),
// and the widget first pressed gets its press taken back, so it never clicks. A press that
// may still become such a drag reaches touchesBegan when it is let go without one, before the
// pressed widget hears of the release; a drag never reaches it.
class TouchTracker : public QObject
{
    Q_OBJECT
public:
    // Installs the one tracker on the application (once).
    static void install();
    ~TouchTracker() override;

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
    // The start of a press inside a scroll view, held back until it proves to be a tap.
    std::unique_ptr<QMouseEvent> m_pendingTouch;
    bool m_cancelling = false;
};

} // namespace platform
